#include "wincheck/wineconsole.h"

#include <gtest/gtest.h>

namespace wincheck {
namespace {

// What Wine's console host sends for a buffer 8 cells wide, against what the program wrote.
TEST(UndoWineConsole, GivesBackTheProgramsBytes) {
  const std::string start = "\33[2J\33[m\33[H\33[?25l";
  struct Case {
    const char* name;
    std::string raw, want;
  };
  const Case cases[] = {
      {"row ends cut a run of text and a sequence", start + "\33[1;1Hab\r\ncdefgh\33[\r\n2;1Hx",
       "\33[1;1Habcdefgh\33[2;1Hx"},
      {"blanks that end a row", start + "ab\33[K\r\n\33[2;1Hy", "ab      \33[2;1Hy"},
      {"the host's cursor between writes", start + "\33[?25lab\33[?25h\33[?25h\33[?25l\33[?25lc",
       "\33[?25lab\33[?25h\33[?25lc"},
      {"a row drawn again", start + "abc\33[?25h\33[?25l\rabcdef", "abcdef"},
      {"a wide character is one cell, one outside the plane two", start + "中ab😀cd\r\ne",
       "中ab😀cde"},
      {"a recording without the host's start", "ab", "ab"},
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> offsets;
    EXPECT_EQ(undoWineConsole(c.raw, {{0, 8}}, offsets), c.want) << c.name;
  }
}

TEST(UndoWineConsole, MovesOffsetsAndDropsTheHostsCursorAtTheEndOfAWrite) {
  const std::string write1 = "\33[?25lab\33[?25h", write2 = "\33[?25lcd";
  const std::string raw =
      "\33[2J\33[m\33[H\33[?25l" + write1 + "\33[?25h" + "\33[?25l" + write2 + "\33[?25h";
  std::vector<std::size_t> offsets{raw.size() - write2.size() - 12, raw.size()};
  EXPECT_EQ(undoWineConsole(raw, {{0, 80}}, offsets), write1 + write2);
  EXPECT_EQ(offsets, (std::vector<std::size_t>{write1.size(), write1.size() + write2.size()}));
}

TEST(UndoWineConsole, FollowsTheBuffersWidth) {
  // Six cells in a row 8 wide, then the buffer becomes 10 wide: the blanks that end the row
  // are counted at the new width.
  const std::string raw =
      "abcdef"
      "gh\33[K\r\nij";
  std::vector<std::size_t> offsets;
  EXPECT_EQ(undoWineConsole(raw, {{0, 8}, {6, 10}}, offsets), "abcdefgh  ij");
}

}  // namespace
}  // namespace wincheck
