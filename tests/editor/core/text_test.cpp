/*
 * Pins down how text turns into screen columns: the width of a code point, the mapping between
 * indexes and columns in both directions, the bounds of character clusters, and which code points
 * make up words. The tests are tables of cases with the expected numbers written out, run in a
 * loop. The column and cluster tables run on two copies of each line that differ in storage, so a
 * result may not depend on it. The cluster layout is state shared by the whole process, so the
 * test that changes it puts the default back at its end.
 */
#include "editor/core/text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace editor {
namespace {

// Many values sit in pairs on either side of a range's edge: 0x115F is wide and 0x1160 is not. A
// tab counts as 1 here, since its real width needs a column.
TEST(Text, RuneWidth) {
  struct Case {
    char32_t r;
    int w;
  };
  const Case cases[] = {
      {U'a', 1},    {0, 1},       {U'\t', 1},   {0x10FF, 1},  {0x1100, 2},  {0x115F, 2},
      {0x1160, 1},  {0x23F0, 2},  {0x23F1, 1},  {0x3000, 2},  {0x303F, 1},  {0x65E5, 2},
      {0xAC00, 2},  {0xD7A4, 1},  {0xFF01, 2},  {0xFF61, 1},  {0x0301, 1},  {0x1F600, 2},
      {0x1F6FD, 1}, {0x20000, 2}, {0x2FFFE, 1}, {0x3FFFD, 2}, {0x3FFFE, 1}, {0x10FFFF, 1},
  };
  // The cast to int is needed because C++20 streams refuse a char32_t.
  for (const auto& c : cases)
    EXPECT_EQ(runeWidth(c.r), c.w) << std::hex << static_cast<int>(c.r);
}

// A tab reaches to the next multiple of the stop: from column 5 with stop 8 that is 3 columns,
// from column 8 a full 8. Stops of 0 and -4 give the same 3.
TEST(Text, TabWidthCountsBadStopsAsEight) {
  EXPECT_EQ(tabWidth(0, 8), 8);
  EXPECT_EQ(tabWidth(5, 8), 3);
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
      // Characters of several code points: a column inside one maps to its start, an index
      // inside one to the column after it.
      {U"e\u0301x", 8, 2, {{0, {0, 0}}, {1, {2, 1}}, {2, {3, 2}}}, {{1, 1}, {2, 1}, {3, 2}}},
      {U"\u0915\u093Fx", 8, 3, {{1, {0, 0}}, {2, {2, 2}}}, {{1, 2}, {2, 2}}},
      {U"\U0001F468\u200D\U0001F469\u200D\U0001F467a",
       8,
       7,
       {{3, {0, 0}}, {5, {0, 0}}, {6, {5, 6}}},
       {{2, 6}, {5, 6}}},
      {U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
       8,
       4,
       {{1, {0, 0}}, {2, {2, 2}}, {3, {2, 2}}},
       {{1, 2}, {3, 4}}},
      {U"\t\u0301\u0302a", 8, 10, {{8, {1, 8}}, {9, {3, 9}}}, {{2, 9}, {3, 9}}},
      {U"\u1112\u1161\u11ABx", 4, 3, {{1, {0, 0}}, {2, {3, 2}}}, {{1, 2}}},
  };
  for (const auto& c : cases) {
    const Line narrow(c.line);
    // Appending an emoji and slicing it off again leaves the same text, so both copies share one
    // set of expected values.
    const Line wide = Line::concat({narrow, Line(U"\U0001F600")}).slice(0, c.line.size());
    for (const Line& l : {narrow, wide}) {
      SCOPED_TRACE(testing::Message() << "elem " << l.elem() << " stop " << c.tabStop);
      EXPECT_EQ(lineWidth(l, c.tabStop), c.width);
      // Columns out of range are clamped: in "a\tb" column 20 gives index 3 at column 9, and -3
      // gives the start.
      for (const auto& [col, want] : c.cols)
        EXPECT_EQ(colIndex(l, col, c.tabStop), want) << col;
      for (const auto& [i, col] : c.idx)
        EXPECT_EQ(indexCol(l, i, c.tabStop), col) << i;
    }
  }
}

TEST(Text, WhereClustersBeginAndEnd) {
  struct Case {
    const char* name;
    std::u32string line;
    std::vector<std::size_t> starts;  // the index of each cluster's first code point
  };
  const Case cases[] = {
      {"letters and marks", U"e\u0301\u0302xy\u0301", {0, 3, 4}},
      {"flags taken in pairs", U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EB", {0, 2, 4}},
      {"an emoji sequence", U"a\U0001F469\u200D\U0001F469\u2764\uFE0F", {0, 1, 4}},
      {"a mark after a tab stands alone", U"\t\u0301", {0, 1}},
  };
  for (const auto& c : cases) {
    const Line narrow(c.line);
    const Line wide = Line::concat({narrow, Line(U"\U0001F600")}).slice(0, c.line.size());
    for (const Line& l : {narrow, wide}) {
      for (std::size_t i = 0; i <= l.size(); ++i) {
        // The first start beyond i ends the cluster holding i, and the entry before it begins that
        // cluster. With starts 0, 3, 4 and i = 2 that gives 0 and 3. Each list must begin with 0,
        // or stepping back from next would leave it.
        const auto next = std::upper_bound(c.starts.begin(), c.starts.end(), i);
        const std::size_t start = i == l.size() ? l.size() : *(next - 1);
        const std::size_t end = next == c.starts.end() ? l.size() : *next;
        const bool boundary = i == l.size() || start == i;
        EXPECT_EQ(atBoundary(l, i), boundary) << c.name << " at " << i;
        EXPECT_EQ(clusterStart(l, i), start) << c.name << " at " << i;
        EXPECT_EQ(clusterEnd(l, i), i == l.size() ? l.size() : end) << c.name << " at " << i;
      }
    }
  }
}

// The columns follow the terminal: under tmux's layout an emoji family is one wide character, in
// grapheme cluster mode a spacing vowel sign adds nothing to its consonant.
TEST(Text, ColumnsFollowTheLayout) {
  // Both lines are built before any layout is set, so their widths must follow the layout in force
  // when they are measured.
  const Line family(U"\U0001F468\u200D\U0001F469\u200D\U0001F467a");
  const Line ki(U"\u0915\u093Fa");
  struct Case {
    const char* name;
    base::unicode::clusterLayout how;
    int family, ki;
  } cases[] = {
      {"xterm", {}, 7, 3},
      {"tmux", {.zwjJoins = true}, 3, 3},
      {"grapheme cluster mode", {.vs16Wide = true, .firstOnly = true}, 3, 2},
  };
  for (const auto& c : cases) {
    setClusterLayout(c.how);
    EXPECT_EQ(lineWidth(family, 8), c.family) << c.name;
    // The last column belongs to the "a" at index 5 under every layout, whatever the family before
    // it takes.
    EXPECT_EQ(colIndex(family, c.family - 1, 8), std::pair(5, c.family - 1)) << c.name;
    EXPECT_EQ(lineWidth(ki, 8), c.ki) << c.name;
  }
  // The checks above are EXPECTs, which do not return on failure, so this reset is still reached.
  setClusterLayout({});
}

TEST(Text, WordCharacters) {
  // Going through a u32string leaves out the literal's closing null, which a loop over the bare
  // array would test too.
  for (char32_t r : std::u32string(U"_xZ09\u00E9\u0436\u65E5\u0663"))
    EXPECT_TRUE(isWord(r)) << static_cast<int>(r);
  for (char32_t r : std::u32string(U" -.,\t\u00A0\u00B2\u0301\u2014")) {
    EXPECT_FALSE(isWord(r)) << static_cast<int>(r);
  }
}

}  // namespace
}  // namespace editor
