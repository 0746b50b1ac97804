// The user's settings: the record, its file text and the tolerant reader of it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "editor/core/keys.h"
#include "screen/screen.h"

namespace editor {

struct settings {
  screen::Color text = screen::ColorWhite;
  screen::Color back = screen::ColorBlue;
  bool scrollBars = true;
  int tabStops = 8;  // 1..99
  KeyMode keys = KeysModern;

  friend bool operator==(const settings&, const settings&) = default;
};

// defaultSettings: White on Blue, scroll bars on, tab stops 8, the modern keys.
settings defaultSettings();
// encode gives the settings file's text: the section header and five name=value lines.
std::string encode(const settings& s);
// parseSettings reads a settings text of any bytes; whatever it does not set validly keeps its
// default. It never fails.
settings parseSettings(std::string_view bytes);
// The colour names of the Display dialog, in Color order.
extern const std::array<const char*, 16> colorNames;

}  // namespace editor
