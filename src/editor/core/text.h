// Display widths of code points and the two mappings between display columns and code point
// indexes in a line. Columns count from 0; a tab spans the columns up to the next tab stop and an
// East Asian wide character spans two. A tab stop of 0 or less counts as 8 everywhere.
#pragma once

#include <utility>

#include "editor/core/buffer.h"

namespace editor {

// 1 or 2. No code point is narrower than one column, combining marks included.
int runeWidth(char32_t r);
// Columns from col to the next tab stop: 1..tabStop.
int tabWidth(int col, int tabStop);
// The width of r standing at column col.
int width(char32_t r, int col, int tabStop);
int lineWidth(const Line& line, int tabStop);
// (index, start): the code point covering column col and the column where it starts; (length,
// width) at or beyond the end of the line; (0, 0) for a negative col.
std::pair<int, int> colIndex(const Line& line, int col, int tabStop);
// The column at which index i starts (i is clamped to the line's length).
int indexCol(const Line& line, int i, int tabStop);
// "_", Unicode letters and decimal digits.
bool isWord(char32_t r);

}  // namespace editor
