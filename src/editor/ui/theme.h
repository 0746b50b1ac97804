// Colour roles and the palette. Every place that draws names a role, never a colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/screen.h"

namespace editor {

enum role : std::uint8_t {
  roleText,
  roleSelection,
  roleFrame,
  roleTitle,
  roleScrollBar,
  roleThumb,
  roleMenu,
  roleMenuHot,
  roleMenuSel,
  roleMenuSelHot,
  roleMenuOff,
  roleMenuSelOff,
  roleStatus,
  roleDialog,
  roleDialogHot,
  roleField,
  roleFieldSel,
  roleButton,
  roleButtonFocus,
  roleShadow,
  roleHelp,
  roleLink,
  roleLinkSel,
  roleCount,
};

struct colorPair {
  screen::Color fg = 0;
  screen::Color bg = 0;
  friend bool operator==(const colorPair&, const colorPair&) = default;
};

using palette = std::array<colorPair, roleCount>;

// theme: the palette in use and how the terminal shows colour. colors: 0 monochrome, 1..15 eight
// colours, 16..255 the sixteen of the user's palette, screen::Colors256 and more the sixteen as
// their classic values.
struct theme {
  int colors = 0;
  palette pal{};

  // cell gives the colours and attributes that stand for role r on this terminal; the character
  // is left 0 for the caller to fill in.
  screen::Cell cell(role r) const;
};

// monoAttrs tells the roles apart on a terminal without colours, by attributes alone.
extern const std::array<screen::Attr, roleCount> monoAttrs;

// ui: the screen size used for this frame and the one-event status message.
struct ui {
  editor::theme theme;
  int cols = 0;
  int rows = 0;
  std::string message;
};

}  // namespace editor
