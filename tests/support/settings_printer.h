// How GoogleTest shows the editor's settings and key schemes in a failure: by name, not as a
// dump of bytes or a number. Settings show as their file's lines do, colours by name.
#pragma once

#include <ostream>

#include "editor/ui/settings.h"

namespace editor {

inline const char* colorName(int c) {
  return c >= 0 && c < static_cast<int>(colorNames.size()) ? colorNames[c] : "?";
}

inline void PrintTo(KeyMode k, std::ostream* os) {
  *os << String(k);
}

inline void PrintTo(const settings& s, std::ostream* os) {
  const char* sep = "{";
  for (const settingRow& r : settingRows) {
    *os << sep << r.name << "=";
    if (kindOf(r) == colourSetting) {
      *os << colorName(valueOf(r, s));
    } else {
      *os << valueText(r, s);
    }
    sep = ", ";
  }
  *os << "}";
}

}  // namespace editor
