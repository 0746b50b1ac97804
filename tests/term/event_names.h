// Readable names for events, so that a failing case reads "Ctrl+Up", not a struct of numbers.
#pragma once

#include <string>
#include <vector>

#include "screen/screen.h"

namespace termtest {

inline std::string name(const screen::Event& e) {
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
    if (e.Rune >= 32 && e.Rune < 127) return s + char(e.Rune);
    return s + "U+" + std::to_string(e.Rune);
  }
  if (e.Key == screen::KeyPaste) return s + "Paste[" + e.Text + "]";
  if (e.Key == screen::KeyMouse) {
    static const char* kinds[] = {"Press", "Drag", "Release", "WheelUp", "WheelDown"};
    return s + kinds[e.Mouse] + "@" + std::to_string(e.X) + "," + std::to_string(e.Y);
  }
  if (e.Key >= 0 && e.Key <= screen::KeyMouse) return s + keys[e.Key];
  return s + "Key" + std::to_string(e.Key);
}

inline std::vector<std::string> names(const std::vector<screen::Event>& evs) {
  std::vector<std::string> out;
  for (const auto& e : evs)
    out.push_back(name(e));
  return out;
}

}  // namespace termtest
