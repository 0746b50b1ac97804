// The drawing primitives, the palette in its three colour modes and the status line.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/files/fileformat.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using namespace screen;
using testsupport::ScriptedScreen;

// An editor on a scripted screen, laid out as the first frame would be.
struct Drawn {
  // The screen must come before the editor, as members are built in this order and the editor is
  // given the screen's address.
  ScriptedScreen scr;
  std::unique_ptr<Editor> e;
  explicit Drawn(int w = 80, int h = 25, int colors = 16, Options o = {})
      : scr(w, h, {colors, false, false}), e(Editor::New(&scr, nullptr, o)) {
    // The tests draw without running the editor's loop, so the layout has to be asked for here.
    e->layout();
  }
};

TEST(Theme, RolesInTheThreeColourModes) {
  constexpr Color D = screen::ColorDefault;
  struct Case {
    const char* what;
    int colors;
    role r;
    Color fg, bg;
    Attr attr;
  };
  const Case cases[] = {
      {"text, full colour", 16, roleText, ColorWhite, ColorBlue, 0},
      {"shadow, full colour", 16, roleShadow, ColorGrey, ColorBlack, 0},
      {"text, eight colours", 8, roleText, ColorWhite, ColorBlue, 0},
      {"Gray on White turns Black", 8, roleMenuOff, ColorBlack, ColorWhite, 0},
      {"Gray on Black turns bold White", 1, roleShadow, ColorWhite, ColorBlack, AttrBold},
      {"help link looks like help text", 15, roleLink, ColorWhite, ColorBlue, 0},
      // The classic palette shows its own bright white on grey: Colors256 and direct colour.
      {"menu hot letter, 256 colours", 256, roleMenuHot, ColorBrightWhite, ColorWhite, 0},
      {"dialog hot letter, direct colour", ColorsDirect, roleDialogHot, ColorBrightWhite,
       ColorWhite, 0},
      {"focused button, 256 colours", 256, roleButtonFocus, ColorBrightWhite, ColorWhite, 0},
      {"selected hot letter, 256 colours", 256, roleMenuSelHot, ColorBrightWhite, ColorBlack, 0},
      // The user's colour 7 may be near white: a mark stays in its text's colours, with the
      // attributes that mark it without colour (but for reverse).
      {"menu hot letter, the user's sixteen", 16, roleMenuHot, ColorBlack, ColorWhite,
       AttrBold | AttrUnderline},
      {"menu hot letter, 255 colours", 255, roleMenuHot, ColorBlack, ColorWhite,
       AttrBold | AttrUnderline},
      {"selected hot letter, the user's sixteen", 16, roleMenuSelHot, ColorWhite, ColorBlack,
       AttrBold | AttrUnderline},
      {"dialog hot letter, the user's sixteen", 16, roleDialogHot, ColorBlack, ColorWhite,
       AttrBold | AttrUnderline},
      {"focused button, the user's sixteen", 16, roleButtonFocus, ColorBlack, ColorWhite, AttrBold},
      {"menu hot letter, eight colours", 8, roleMenuHot, ColorBlack, ColorWhite,
       AttrBold | AttrUnderline},
      {"selected hot letter, eight colours", 8, roleMenuSelHot, ColorWhite, ColorBlack,
       AttrBold | AttrUnderline},
      {"focused button, eight colours", 8, roleButtonFocus, ColorBlack, ColorWhite, AttrBold},
      // Monochrome leaves both colours to the terminal (D, its default): never black on black.
      {"mono text", 0, roleText, D, D, 0},
      {"mono selection", 0, roleSelection, D, D, AttrReverse},
      {"mono menu hot", 0, roleMenuHot, D, D, AttrReverse | AttrBold | AttrUnderline},
      {"mono menu selected hot", 0, roleMenuSelHot, D, D, AttrBold | AttrUnderline},
      {"mono focused button", 0, roleButtonFocus, D, D, AttrReverse | AttrBold},
      {"mono link", 0, roleLink, D, D, AttrBold},
      {"mono thumb", 0, roleThumb, D, D, 0},
  };
  for (const Case& c : cases) {
    theme t{c.colors, editPalette(ColorWhite, ColorBlue)};
    const Cell got = t.cell(c.r);
    EXPECT_EQ(got, (Cell{0, c.fg, c.bg, c.attr})) << c.what;
  }
}

// Only the brightness is dropped: bright blue becomes blue, not black. The selection is the text's
// pair swapped, so the same rule turns its bright white background into white.
TEST(Theme, EightColoursKeepABrightBackgroundsHue) {
  theme t{8, editPalette(ColorBrightWhite, ColorBrightBlue)};
  EXPECT_EQ(t.cell(roleText), (Cell{0, ColorWhite, ColorBlue, 0}));
  EXPECT_EQ(t.cell(roleSelection), (Cell{0, ColorBlue, ColorWhite, 0}));
}

TEST(Theme, UserColoursReachOnlyTheirRoles) {
  const palette def = editPalette(ColorWhite, ColorBlue);
  const palette mine = editPalette(ColorYellow, ColorBlack);
  for (int r = 0; r < roleCount; ++r) {
    // Relies on the order of the roles: those after roleTitle and before roleHelp are the same in
    // both palettes. A new role has to be placed in the group whose behaviour it shares.
    const bool follows = r <= roleTitle || r >= roleHelp;
    EXPECT_EQ(def[r] != mine[r], follows) << "role " << r;
  }
  EXPECT_EQ(mine[roleText], (colorPair{ColorYellow, ColorBlack}));
  // The title is the user's pair swapped, while the link below takes only the background and keeps
  // its own bright white.
  EXPECT_EQ(mine[roleTitle], (colorPair{ColorBlack, ColorYellow}));
  EXPECT_EQ(mine[roleLink], (colorPair{ColorBrightWhite, ColorBlack}));
  // Without colours the user's choice makes no difference.
  for (int r = 0; r < roleCount; ++r) {
    EXPECT_EQ((theme{0, def}.cell(role(r))), (theme{0, mine}.cell(role(r))));
  }
}

TEST(Draw, BoxWithTitleAndShadowOverText) {
  Drawn d(20, 8);
  d.e->SetText("abcdefghijklmnopqr\nstuvwxyz0123456789\nABCDEFGHIJKLMNOPQR\nSTUVWXYZ!?");
  // The dots show what each later step leaves alone: the box draws its frame but not its inside,
  // and the shadow replaces the dots with document text.
  d.e->fill(0, 0, 20, 8, '.', roleDialog);
  d.e->box(2, 1, 9, 4, "Hi", roleDialog, roleTitle);
  d.e->shadow(2, 1, 9, 4);
  // The shadow shows the document's characters under it: window column x is text column x-1 on
  // screen rows 2.. (the menu bar and the frame rows show blanks).
  EXPECT_EQ(d.scr.row(0), "....................");
  EXPECT_EQ(d.scr.row(1), "..┌─ Hi ──┐.........");
  EXPECT_EQ(d.scr.row(2), "..│.......│kl.......");
  EXPECT_EQ(d.scr.row(3), "..│.......│23.......");
  EXPECT_EQ(d.scr.row(4), "..└───────┘KL.......");
  EXPECT_EQ(d.scr.row(5), "....VWXYZ!?  .......");
  EXPECT_EQ(d.scr.cell(11, 2), d.e->styled('k', roleShadow));
  // The blanks around the title belong to it and take its role. " Hi " fills 4 of the 7 inner
  // columns, leaving one line cell on the left and two on the right.
  EXPECT_EQ(d.scr.cell(4, 1), d.e->styled(' ', roleTitle));
  EXPECT_EQ(d.scr.cell(5, 1), d.e->styled('H', roleTitle));
}

TEST(Draw, ShadowOffTheTextIsBlank) {
  Drawn d(30, 10);
  d.e->SetText("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  // The row below the box is -1 + 1 = 0 and starts two columns in, at 22, so it covers 22 to 29.
  // Column 21 is never drawn and still holds an empty cell.
  d.e->shadow(20, -1, 8, 1);  // its right columns lie on the frame, its bottom on the menu bar
  EXPECT_EQ(d.scr.row(0), std::string(30, ' '));
  EXPECT_EQ(d.scr.cell(28, 0), d.e->styled(' ', roleShadow));
  EXPECT_EQ(d.scr.cell(29, 0), d.e->styled(' ', roleShadow));
  EXPECT_EQ(d.scr.cell(22, 0), d.e->styled(' ', roleShadow));
  EXPECT_EQ(d.scr.cell(21, 0), Cell{});
}

// The result is the column after the text, cut at the screen's width. Characters left of column 0
// are skipped but still counted: from -2 four characters end at 2, and only "cd" shows. An empty
// text returns its own column.
TEST(Draw, PutStopsAtTheRightEdge) {
  Drawn d(20, 6);
  EXPECT_EQ(d.e->put(15, 0, "abcdefgh", roleMenu), 20);
  EXPECT_EQ(d.scr.row(0), "               abcde");
  EXPECT_EQ(d.e->put(-2, 1, "abcd", roleMenu), 2);
  EXPECT_EQ(d.scr.row(1).substr(0, 3), "cd ");
  EXPECT_EQ(d.e->put(3, 2, "", roleMenu), 3);
}

TEST(StatusLine, HintAndPosition) {
  struct Case {
    int cx, cy;
    std::string tail;
  };
  const Case cases[] = {
      {11, 6, "│ 00007:012 "},
      {0, 123455, "│ 123456:001 "},
      {1233, 0, "│ 00001:1234 "},
  };
  for (const Case& c : cases) {
    Drawn d(80, 25);
    d.e->view.place(c.cx, c.cy);
    d.e->drawRef(d.e->refText(), true);
    const std::string row = d.scr.row(24);
    EXPECT_EQ(row.substr(0, 50), " Scribbly  <F1=Help> Press ESC to activate menus  ");
    EXPECT_EQ(row.substr(row.size() - c.tail.size()), c.tail);
    EXPECT_EQ(d.scr.cell(0, 24), d.e->styled(' ', roleStatus));
    EXPECT_EQ(d.scr.cell(79, 24), d.e->styled(' ', roleStatus));
  }
}

TEST(StatusLine, Texts) {
  {
    // The second value of the screen's settings is true here, and the hint then names ALT instead
    // of ESC.
    ScriptedScreen scr(80, 25, {16, true, false});
    auto e = Editor::New(&scr, nullptr, {});
    EXPECT_EQ(e->refText(), "Scribbly  <F1=Help> Press ALT to activate menus");
    e->ui.message = "File is read-only";
    EXPECT_EQ(e->refText(), "File is read-only");
  }
  // A long text is overdrawn by the position, blanks around it included, so that no digit of the
  // text reads as part of it; without the position the text runs to the edge.
  Drawn d(20, 6);
  // The position takes 12 of the 20 columns, from 8 on. The text starts at column 1, which leaves
  // room for 7 characters; without the position 19 fit.
  d.e->drawRef("0123456789abcdefghijklmn", true);
  EXPECT_EQ(d.scr.row(5), " 0123456│ 00001:001 ");
  d.e->drawRef("0123456789abcdefghijklmn", false);
  EXPECT_EQ(d.scr.row(5), " 0123456789abcdefghi");
}

TEST(Title, NameAfterTheLastSeparatorInCapitals) {
  struct Case {
    std::string name;
    bool readOnly;
    std::string want;
    bool modified = false;
  };
  const Case cases[] = {
      {"", false, "Untitled"},
      {"", true, "Untitled (READ-ONLY)"},
      {"C:\\DOCS\\notes.txt", true, "NOTES.TXT (READ-ONLY)"},
      {"/home/ann/todo.md", false, "TODO.MD"},
      {"a:b.c", false, "B.C"},
      {"plain", false, "PLAIN"},
      {"/tmp/café.txt", false, "CAFÉ.TXT"},
      // Changes not saved yet are marked after the name.
      {"", false, "Untitled*", true},
      {"/home/ann/todo.md", false, "TODO.MD*", true},
      {"C:\\DOCS\\notes.txt", true, "NOTES.TXT* (READ-ONLY)", true},
  };
  for (const Case& c : cases) {
    Options o;
    o.ReadOnly = c.readOnly;
    auto e = Editor::New(nullptr, nullptr, o);
    e->doc.file.name = c.name;
    if (c.modified) e->doc.markChanged();
    EXPECT_EQ(e->title(), c.want) << c.name;
  }
}

TEST(Cursor, ShapeFollowsOvertypeAndPositionTheView) {
  Drawn d(80, 25);
  d.e->SetText("one\ntwo\nthree");
  d.e->view.place(4, 2);
  d.e->view.scrollTo(1, 2);
  d.e->placeCursor();
  EXPECT_EQ(d.scr.cursor().x, 3);
  EXPECT_EQ(d.scr.cursor().y, 3);
  EXPECT_EQ(d.scr.cursor().shape, CursorUnderline);
  d.e->over = true;
  d.e->placeCursor();
  EXPECT_EQ(d.scr.cursor().shape, CursorBlock);
}

TEST(Glyph, ControlCharactersShowTheirPcPictures) {
  EXPECT_EQ(glyph(1), U'☺');
  EXPECT_EQ(glyph(9), U'○');
  EXPECT_EQ(glyph(20), U'¶');
  EXPECT_EQ(glyph(31), U'▼');
  EXPECT_EQ(glyph(127), U'⌂');
  EXPECT_EQ(glyph('A'), U'A');
  // Zero has no picture and stays 0, so the comparison with the table starts at 1.
  EXPECT_EQ(glyph(0), 0u);
  // The same pictures as the code page 437 table of the file formats.
  for (char32_t r = 1; r < 32; ++r)
    EXPECT_EQ(glyph(r), cp437[r]) << int(r);
  EXPECT_EQ(glyph(127), cp437[127]);
}

}  // namespace
}  // namespace editor
