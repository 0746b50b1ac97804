// How GoogleTest shows the editor's settings and key schemes in a failure: by name, not as a
// dump of bytes or a number.
#pragma once

#include <ostream>

#include "editor/ui/settings.h"

namespace editor {

inline const char* colorName(screen::Color c) {
  const auto i = static_cast<std::size_t>(c);
  return i < colorNames.size() ? colorNames[i] : "?";
}

inline void PrintTo(KeyMode k, std::ostream* os) {
  *os << String(k);
}

inline void PrintTo(const settings& s, std::ostream* os) {
  *os << "{" << colorName(s.text) << " on " << colorName(s.back) << ", scroll bars "
      << (s.scrollBars ? "on" : "off") << ", tab stops " << s.tabStops << ", keys "
      << String(s.keys) << "}";
}

}  // namespace editor
