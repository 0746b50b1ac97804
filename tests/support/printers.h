// How GoogleTest shows the screen's records in a failure: an event as its key's name ("Ctrl+Up",
// "U+00E9"), a cell as its code point in hex with its colours, not as a dump of bytes.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "screen/screen.h"

namespace testsupport {

inline std::string codePoint(std::int32_t r) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(r));
  return buf;
}

inline std::string eventName(const screen::Event& e) {
  static const char* keys[] = {"None", "Rune",  "Enter", "Tab", "Backspace", "Esc",  "Up",  "Down",
                               "Left", "Right", "Home",  "End", "PgUp",      "PgDn", "Ins", "Del",
                               "F1",   "F2",    "F3",    "F4",  "F5",        "F6",   "F7",  "F8",
                               "F9",   "F10",   "F11",   "F12", "AltTap",    "Mouse"};
  if (e.Resize) return "Resize";
  std::string s;
  if (e.Mod & screen::ModCtrl) s += "Ctrl+";
  if (e.Mod & screen::ModAlt) s += "Alt+";
  if (e.Mod & screen::ModShift) s += "Shift+";
  if (e.Key == screen::KeyRune) {
    if (e.Rune >= 32 && e.Rune < 127)
      s += char(e.Rune);
    else
      s += codePoint(e.Rune);
    if (e.Letter != 0) s += std::string(" on ") + char(e.Letter);
    return s;
  }
  if (e.Key == screen::KeyPaste) return s + "Paste[" + e.Text + "]";
  if (e.Key == screen::KeyMouse) {
    static const char* kinds[] = {"Press", "Drag", "Release", "WheelUp", "WheelDown", "Middle"};
    return s + kinds[e.Mouse] + "@" + std::to_string(e.X) + "," + std::to_string(e.Y);
  }
  if (e.Key >= 0 && e.Key <= screen::KeyMouse) return s + keys[e.Key];
  return s + "Key" + std::to_string(e.Key);
}

}  // namespace testsupport

namespace screen {

inline void PrintTo(const Event& e, std::ostream* os) {
  *os << testsupport::eventName(e);
}

inline void PrintTo(const Cell& c, std::ostream* os) {
  *os << testsupport::codePoint(c.R);
  if (c.R >= 32 && c.R < 127) *os << " '" << char(c.R) << "'";
  *os << " fg " << int(c.Fg) << " bg " << int(c.Bg) << " attr " << int(c.Attr);
}

}  // namespace screen
