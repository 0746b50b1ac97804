// The user's settings: the record, and the table that gives each setting its line in the settings
// file, its default and its range. The file's writer and reader, the defaults and the tests'
// printer all walk the table, so a new setting is a member, a row, and the code that uses it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "editor/core/keys.h"
#include "screen/screen.h"

namespace editor {

// The members start at zero, which is not the defaults: defaultSettings() gives those.
struct settings {
  screen::Color text{};
  screen::Color back{};
  bool scrollBars{};
  int tabStops{};
  KeyMode keys{};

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

struct settingRow {
  const char* name;  // in the file, "name=value"; compared exactly
  settingMember member;
  int def;  // the default
  // The values it takes; a line with a value outside them is ignored. A flag reads any number,
  // 0 as off and the others as on.
  int lo, hi;
};

// The file's lines, in their order.
inline constexpr settingRow settingRows[] = {
    {"TextColor", &settings::text, screen::ColorWhite, 0, 15},
    {"BackColor", &settings::back, screen::ColorBlue, 0, 15},
    {"ScrollBars", &settings::scrollBars, true, 0, 1},
    {"TabStops", &settings::tabStops, 8, 1, 99},
    {"Keys", &settings::keys, KeysModern, KeysModern, KeysWordStar},
};

inline constexpr std::string_view settingsSection = "[Scribbly]";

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

// defaultSettings: White on Blue, scroll bars on, tab stops 8, the modern keys.
settings defaultSettings();
// encode gives the settings file's text: the section header and a name=value line per row.
std::string encode(const settings& s);
// valueText: the value of one row as encode writes it.
std::string valueText(const settingRow& r, const settings& s);
// parseSettings reads a settings text of any bytes; whatever it does not set validly keeps its
// default. It never fails.
settings parseSettings(std::string_view bytes);

}  // namespace editor
