// The palette and how a role becomes a cell's colours on a terminal that shows the classic
// colours, on one of the user's sixteen colours, of eight, or of none.
#include "editor/ui/theme.h"

namespace editor {

using namespace screen;

namespace {

constexpr Attr R = AttrReverse;
constexpr Attr B = AttrBold;
constexpr Attr U = AttrUnderline;

// The roles that do not follow the user's colours; the others are filled in by editPalette.
constexpr palette fixedPairs = [] {
  palette p{};
  p[roleScrollBar] = {ColorBlack, ColorWhite};
  p[roleThumb] = {ColorBlack, ColorWhite};
  p[roleMenu] = {ColorBlack, ColorWhite};
  p[roleMenuHot] = {ColorBrightWhite, ColorWhite};
  p[roleMenuSel] = {ColorWhite, ColorBlack};
  p[roleMenuSelHot] = {ColorBrightWhite, ColorBlack};
  p[roleMenuOff] = {ColorGrey, ColorWhite};
  p[roleMenuSelOff] = {ColorGrey, ColorBlack};
  p[roleStatus] = {ColorBlack, ColorCyan};
  p[roleDialog] = {ColorBlack, ColorWhite};
  p[roleDialogHot] = {ColorBrightWhite, ColorWhite};
  p[roleField] = {ColorBlack, ColorWhite};
  p[roleFieldSel] = {ColorWhite, ColorBlack};
  p[roleButton] = {ColorBlack, ColorWhite};
  p[roleButtonFocus] = {ColorBrightWhite, ColorWhite};
  p[roleShadow] = {ColorGrey, ColorBlack};
  return p;
}();

// The classic palette marks hot letters and the focused button's brackets bright white on colour
// 7, its grey. Where colour 7 is the user's own, often near white (xterm's #E5E5E5), that mark
// vanishes: there each of these roles takes the colours of the text it stands in and marks itself
// with the attributes it has without colour, but for reverse.
struct marked {
  role r;
  role in;
};
constexpr marked marks[] = {
    {roleMenuHot, roleMenu},
    {roleMenuSelHot, roleMenuSel},
    {roleDialogHot, roleDialog},
    {roleButtonFocus, roleButton},
};

}  // namespace

const std::array<Attr, roleCount> monoAttrs = {
    0,          // roleText
    R,          // roleSelection
    0,          // roleFrame
    R,          // roleTitle
    R,          // roleScrollBar
    0,          // roleThumb
    R,          // roleMenu
    R | B | U,  // roleMenuHot
    0,          // roleMenuSel
    B | U,      // roleMenuSelHot
    R,          // roleMenuOff
    0,          // roleMenuSelOff
    R,          // roleStatus
    R,          // roleDialog
    R | B | U,  // roleDialogHot
    0,          // roleField
    R,          // roleFieldSel
    R,          // roleButton
    R | B,      // roleButtonFocus
    0,          // roleShadow
    0,          // roleHelp
    B,          // roleLink
    R,          // roleLinkSel
};

palette editPalette(Color text, Color back) {
  palette p = fixedPairs;
  p[roleText] = p[roleFrame] = p[roleHelp] = {text, back};
  p[roleSelection] = p[roleTitle] = p[roleLinkSel] = {back, text};
  p[roleLink] = {ColorBrightWhite, back};
  return p;
}

Cell theme::cell(role r) const {
  Cell c;
  if (colors <= 0) {
    // The terminal's own colours, not black on black: /B on a colour terminal must be readable.
    c.Fg = c.Bg = screen::ColorDefault;
    c.Attr = monoAttrs[r];
    return c;
  }
  if (colors < Colors256) {
    for (const marked& m : marks) {
      if (m.r != r) continue;
      c = cell(m.in);
      c.Attr |= monoAttrs[r] & ~AttrReverse;
      return c;
    }
  }
  const colorPair p = pal[r];
  c.Fg = p.fg;
  c.Bg = p.bg;
  if (colors >= 16) return c;
  // Eight colours: a bright foreground loses its brightness, except that one which would vanish
  // into its own background is kept apart by bold.
  if (p.fg >= 8) {
    c.Fg = p.fg - 8;
    if (p.bg <= 7 && p.fg == p.bg + 8) {
      c.Attr = AttrBold;
      if (p.fg == ColorGrey) c.Fg = ColorWhite;
    }
  }
  c.Bg = p.bg & 7;
  return c;
}

}  // namespace editor
