// Display widths and the two mappings between display columns and code point indexes in a line.
// Columns count from 0; a tab spans the columns up to the next tab stop. The text is walked by
// characters as a reader sees them, grapheme clusters (a letter with its marks, an emoji
// sequence), each as wide as the terminal shows it: an East Asian wide character two columns,
// marks nothing of their own. The cursor stands only at the start of a cluster, never inside one.
// A tab stop of 0 or less counts as 8 everywhere.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "base/grapheme.h"
#include "editor/core/buffer.h"

namespace editor {

// The layout clusters are measured by: how the terminal lays them out, as it showed when the
// screen was opened (xterm's way, each code point's columns added up, until told otherwise). The
// editor sets it once, before it measures a line.
void setClusterLayout(const base::unicode::clusterLayout& how);
const base::unicode::clusterLayout& clusterLayout();

// The columns of r as a character on its own: 1 or 2 (a mark alone stands on a one-column
// stand-in).
int runeWidth(char32_t r);
// The columns of a cluster under the layout.
int clusterWidth(std::u32string_view cluster);
// Columns from col to the next tab stop: 1..tabStop.
int tabWidth(int col, int tabStop);
// The width of r standing alone at column col.
int width(char32_t r, int col, int tabStop);
int lineWidth(const Line& line, int tabStop);
// (index, start): the cluster covering column col, by the index of its first code point, and the
// column where it starts; (length, width) at or beyond the end of the line; (0, 0) for a negative
// col.
std::pair<int, int> colIndex(const Line& line, int col, int tabStop);
// The column at which index i stands: the width of the clusters that begin before it (so an
// index inside a cluster gives the column after that cluster). i is clamped to the line.
int indexCol(const Line& line, int i, int tabStop);

// Where clusters begin and end: atBoundary(i) is whether a cluster begins at i (true at 0 and at
// the end); clusterStart(i) the first code point of the cluster that holds i; clusterEnd(i) the
// index after it. Both give the length of the line for an i at or past its end.
bool atBoundary(const Line& line, std::size_t i);
std::size_t clusterStart(const Line& line, std::size_t i);
std::size_t clusterEnd(const Line& line, std::size_t i);

// A walk over the clusters of a line from one that begins at index `from`, standing at column
// `col`: each next() gives the following cluster (a tab on its own, as wide as its stop), until
// the line ends.
class clusterWalk {
 public:
  struct cluster {
    std::size_t from = 0, to = 0;  // its code points
    int col = 0, width = 0;
  };
  clusterWalk(const Line& line, std::size_t from, int col, int tabStop)
      : line_(line), i_(from), col_(col), tabStop_(tabStop) {}
  bool next(cluster& c);

 private:
  const Line& line_;
  std::size_t i_;
  int col_;
  int tabStop_;
  std::optional<char32_t> ahead_;  // the code point at i_, when already read
};

// "_", Unicode letters and decimal digits.
bool isWord(char32_t r);

}  // namespace editor
