// The user's settings: the record, and the table that gives each setting its line in the settings
// file, its default and its range, and the control that shows it in the Display or Keys dialog.
// The file's writer and reader, the defaults, the two dialogs and the tests' printer all walk the
// table, so a new setting is a member, a row, and the code that uses it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "editor/commands/keys.h"
#include "screen/screen.h"

namespace editor {

// The members start at zero, which is not the defaults: defaultSettings() gives those.
struct settings {
  screen::Color text{};
  screen::Color back{};
  bool scrollBars{};
  int tabStops{};
  KeyMode keys{};
  bool wrapLines{};  // long lines continue on the rows below rather than past the window's edge

  friend bool operator==(const settings&, const settings&) = default;
};

// The colour names of the Display dialog, in Color order.
inline constexpr std::array<const char*, 16> colorNames = {
    "Black", "Blue",   "Green",   "Cyan",   "Red",   "Magenta", "Brown",  "White",
    "Gray",  "BrBlue", "BrGreen", "BrCyan", "BrRed", "Pink",    "Yellow", "BrWhite",
};

// What a setting is, and so how the file writes it: a colour and a number in decimal, a flag as
// 1 or 0, a key scheme by its name (String of KeyMode).
enum settingKind : std::uint8_t {
  colourSetting,
  flagSetting,
  numberSetting,
  schemeSetting,
};

// The member a row stands for; its type is the row's kind, in settingKind's order.
using settingMember =
    std::variant<screen::Color settings::*, bool settings::*, int settings::*, KeyMode settings::*>;

// A dialog of the Options menu that shows settings; its help topic is its title.
struct settingsPage {
  const char* title;
  int w, h;
};
inline constexpr settingsPage displayPage{"Display", 60, 19};
inline constexpr settingsPage keysPage{"Keys", 70, 12};  // the longer option label whole, with room

// A text that a dialog shows at (x, y), as its label items place it.
struct placedText {
  int x = 0, y = 0;
  const char* text = nullptr;  // none
};

// The control that shows a setting, by the row's kind: a list of the colour names, a check box,
// a text field, or an option group. Places are the dialog's, as its items take them; the items of
// a dialog come in the order of the rows, which is also the order that Tab walks.
struct settingControl {
  const settingsPage* in;
  placedText headings[2] = {};  // texts shown before the control, the first first
  placedText caption = {};      // a list's or a field's label; its hot letter focuses the control
  const char* id;
  int x, y;
  int w = 0, h = 0;             // a list's or a field's
  int maxLen = 0;               // a field's
  const char* label = nullptr;  // a check box's
  const char* options[2] = {};  // an option group's, for the values from lo up
};

struct settingRow {
  const char* name;  // in the file, "name=value"; compared exactly
  settingMember member;
  int def;  // the default
  // The values it takes; a line with a value outside them is ignored. A flag reads any number,
  // 0 as off and the others as on.
  int lo, hi;
  settingControl control;
};

// The file's lines, and the controls of each dialog, in their order.
// clang-format off
inline constexpr settingRow settingRows[] = {
    {"TextColor",  &settings::text,       screen::ColorWhite, 0, 15,
     {.in = &displayPage, .headings = {{2, 1, "Colors"}, {4, 3, "Normal Text"}},
      .caption = {24, 2, "&Foreground"}, .id = "fg", .x = 24, .y = 4, .w = 10, .h = 5}},
    {"BackColor",  &settings::back,       screen::ColorBlue,  0, 15,
     {.in = &displayPage,
      .caption = {40, 2, "&Background"}, .id = "bg", .x = 40, .y = 4, .w = 10, .h = 5}},
    {"ScrollBars", &settings::scrollBars, true,               0, 1,
     {.in = &displayPage, .headings = {{2, 10, "Display Options"}},
      .id = "scroll", .x = 4, .y = 12, .label = "&Scroll Bars"}},
    {"TabStops",   &settings::tabStops,   8,                  1, 99,
     {.in = &displayPage,
      .caption = {28, 12, "&Tab Stops:"}, .id = "tabs", .x = 40, .y = 12, .w = 3, .maxLen = 2}},
    {"Keys",       &settings::keys,       KeysModern,         KeysModern, KeysWordStar,
     {.in = &keysPage, .headings = {{2, 1, "Shortcut keys"}},
      .id = "keys", .x = 4, .y = 3,
      .options = {"&Modern: Ctrl+N, Ctrl+S, Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V",
                  "&WordStar: the Kestrel Editor's own, Ctrl+Q,F and Ctrl+Y"}}},
    {"WrapLines",  &settings::wrapLines,  false,              0, 1,
     {.in = &displayPage, .id = "wrap", .x = 4, .y = 13, .label = "&Wrap long lines"}},
};
// clang-format on

inline constexpr std::string_view settingsSection = "[Scribbly]";

// The kind of a row, told by the type of its member.
constexpr settingKind kindOf(const settingRow& r) {
  return static_cast<settingKind>(r.member.index());
}

// A setting's value as a number, whatever the type of its member.
constexpr int valueOf(const settingRow& r, const settings& s) {
  return std::visit([&](auto m) { return static_cast<int>(s.*m); }, r.member);
}

constexpr void setValue(const settingRow& r, settings& s, int v) {
  std::visit([&](auto m) { s.*m = static_cast<std::remove_reference_t<decltype(s.*m)>>(v); },
             r.member);
}

// defaultSettings: every row at its default (White on Blue, scroll bars on, tab stops 8, the
// modern keys, long lines not wrapped).
settings defaultSettings();
// encode gives the settings file's text: the section header and a name=value line per row.
std::string encode(const settings& s);
// keptLines: the lines of a stored settings text that no row writes (the printer named by hand
// for the program shell, a setting of a later release), which a save writes again after encode's.
std::string keptLines(std::string_view stored);
// valueText: the value of one row as encode writes it.
std::string valueText(const settingRow& r, const settings& s);
// parseSettings reads a settings text of any bytes; whatever it does not set validly keeps its
// default. It never fails.
settings parseSettings(std::string_view bytes);

}  // namespace editor
