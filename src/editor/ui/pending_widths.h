// Stand-ins for the column functions of the text module while it is being built: every code point
// is one column wide, tabs excepted. Removed when the real ones arrive.
#pragma once

#include <utility>

#include "editor/core/buffer.h"

namespace editor::pending {

inline int runeWidth(char32_t) {
  return 1;
}
inline int tabWidth(int col, int tabStop) {
  const int t = tabStop <= 0 ? 8 : tabStop;
  return t - col % t;
}
inline int width(char32_t r, int col, int tabStop) {
  return r == '\t' ? tabWidth(col, tabStop) : runeWidth(r);
}
inline std::pair<int, int> colIndex(const Line& line, int col, int tabStop) {
  int s = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int w = width(line[i], s, tabStop);
    if (col < s + w) return {static_cast<int>(i), s};
    s += w;
  }
  return {static_cast<int>(line.size()), s};
}
inline int lineWidth(const Line& line, int tabStop) {
  return colIndex(line, 1 << 30, tabStop).second;
}

}  // namespace editor::pending
