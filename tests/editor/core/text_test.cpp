/*
 * Checks how characters map to screen columns and which characters make up words. An index counts
 * code points and a column counts screen cells; they drift apart at tabs, which reach to the next
 * stop, and at wide characters, which take two cells. The widths of single characters are tested
 * first, then the line functions that add them up.
 */
#include "editor/core/text.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

TEST(Text, RuneWidth) {
  struct Case {
    char32_t r;
    int w;
  };
  // Several values sit on both sides of an edge, such as 0x115F and 0x1160 or 0x3FFFD and 0x3FFFE.
  // A combining accent (0x0301) still counts as one cell, and so does a tab, since runeWidth knows
  // no column.
  const Case cases[] = {
      {U'a', 1},    {0, 1},       {U'\t', 1},   {0x10FF, 1},  {0x1100, 2},  {0x115F, 2},
      {0x1160, 1},  {0x23F0, 2},  {0x23F1, 1},  {0x3000, 2},  {0x303F, 1},  {0x65E5, 2},
      {0xAC00, 2},  {0xD7A4, 1},  {0xFF01, 2},  {0xFF61, 1},  {0x0301, 1},  {0x1F600, 2},
      {0x1F6FD, 1}, {0x20000, 2}, {0x2FFFE, 1}, {0x3FFFD, 2}, {0x3FFFE, 1}, {0x10FFFF, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(runeWidth(c.r), c.w) << std::hex << static_cast<int>(c.r);
}

TEST(Text, TabWidthCountsBadStopsAsEight) {
  EXPECT_EQ(tabWidth(0, 8), 8);
  EXPECT_EQ(tabWidth(5, 8), 3);
  // A tab that starts on a stop goes all the way to the next one, so the width is never 0. From
  // column 5 it takes 3 cells to reach 8.
  EXPECT_EQ(tabWidth(8, 8), 8);
  EXPECT_EQ(tabWidth(5, 0), 3);
  EXPECT_EQ(tabWidth(5, -4), 3);
  EXPECT_EQ(tabWidth(5, 4), 3);
  EXPECT_EQ(width(U'\t', 5, 8), 3);
  EXPECT_EQ(width(0x65E5, 5, 8), 2);
}

// Every case is run on the line as given and on a copy stored two or four bytes a code point, so
// that the one-byte fast path and the general walk must agree.
TEST(Text, ColumnMappings) {
  struct Case {
    std::u32string line;
    int tabStop;
    int width;
    std::vector<std::pair<int, std::pair<int, int>>> cols;  // col -> (index, start)
    std::vector<std::pair<int, int>> idx;                   // index -> col
  };
  // In the first case the tab covers columns 1 to 7, so column 4 maps to index 1, which starts at
  // column 1. Columns and indexes outside the line are clamped: column 20 gives the end, (3, 9),
  // and -3 gives (0, 0). The second half of a wide character maps back to its start.
  const Case cases[] = {
      {U"a\tb",
       8,
       9,
       {{0, {0, 0}},
        {1, {1, 1}},
        {4, {1, 1}},
        {7, {1, 1}},
        {8, {2, 8}},
        {9, {3, 9}},
        {20, {3, 9}},
        {-3, {0, 0}}},
       {{0, 0}, {1, 1}, {2, 8}, {3, 9}, {10, 9}, {-1, 0}}},
      {U"a\tb", 0, 9, {{7, {1, 1}}}, {{2, 8}}},
      {U"a\tb", -2, 9, {{7, {1, 1}}}, {{2, 8}}},
      {U"\t\t", 4, 8, {{3, {0, 0}}, {4, {1, 4}}, {8, {2, 8}}}, {{1, 4}}},
      {U"\u65E5\u672C", 8, 4, {{1, {0, 0}}, {2, {1, 2}}, {3, {1, 2}}, {4, {2, 4}}}, {{1, 2}}},
      {U"", 8, 0, {{0, {0, 0}}, {5, {0, 0}}}, {{3, 0}}},
  };
  for (const auto& c : cases) {
    const Line narrow(c.line);
    // The emoji needs more than two bytes, which forces wide storage on the joined line. Slicing
    // it off must keep that storage, or both rounds would take the same path.
    const Line wide = Line::concat({narrow, Line(U"\U0001F600")}).slice(0, c.line.size());
    for (const Line& l : {narrow, wide}) {
      SCOPED_TRACE(testing::Message() << "elem " << l.elem() << " stop " << c.tabStop);
      EXPECT_EQ(lineWidth(l, c.tabStop), c.width);
      for (const auto& [col, want] : c.cols)
        EXPECT_EQ(colIndex(l, col, c.tabStop), want) << col;
      for (const auto& [i, col] : c.idx)
        EXPECT_EQ(indexCol(l, i, c.tabStop), col) << i;
    }
  }
}

TEST(Text, WordCharacters) {
  for (char32_t r : std::u32string(U"_xZ09\u00E9\u0436\u65E5\u0663"))
    EXPECT_TRUE(isWord(r)) << static_cast<int>(r);
  // A superscript two (0x00B2) is no word character although the digits are, and neither is a
  // combining accent on its own.
  for (char32_t r : std::u32string(U" -.,\t\u00A0\u00B2\u0301\u2014")) {
    EXPECT_FALSE(isWord(r)) << static_cast<int>(r);
  }
}

}  // namespace
}  // namespace editor
