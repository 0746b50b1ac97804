#include "wincheck/vtscreen.h"

#include <gtest/gtest.h>

namespace wincheck {
namespace {

int width(char32_t r) {
  return r == U'中' ? 2 : 1;
}

TEST(VtScreen, PlacesCharactersAndColours) {
  vtScreen t(10, 3, width);
  // Bright blue on red (terminal colours 12 and 1) are 9 and 4 in the PC order; a wide
  // character leaves a right half; the last cell of the screen is written without a scroll.
  t.feed("\33[2;3H\33[94m\33[41m中x\33[m\33[3;10Hz");
  EXPECT_EQ(t.cell(2, 1), (screen::Cell{U'中', 9, 4, 0}));
  EXPECT_EQ(t.cell(3, 1).R, 0);
  EXPECT_EQ(t.cell(4, 1), (screen::Cell{'x', 9, 4, 0}));
  EXPECT_EQ(t.cell(9, 2), (screen::Cell{'z', screen::ColorDefault, screen::ColorDefault, 0}));
  EXPECT_EQ(t.cell(0, 0).R, ' ');
  EXPECT_EQ(t.cursorX(), 9);
  EXPECT_EQ(t.cursorY(), 2);
}

TEST(VtScreen, KeepsASequenceOrCharacterCutBetweenFeeds) {
  vtScreen t(10, 3, width);
  const std::string bytes = "\33[1;2H\33[7m\xC3\xA9";
  for (char b : bytes)
    t.feed(std::string_view(&b, 1));
  EXPECT_EQ(t.cell(1, 0),
            (screen::Cell{U'é', screen::ColorDefault, screen::ColorDefault, screen::AttrReverse}));
}

TEST(VtScreen, CursorVisibilityAndShape) {
  vtScreen t(10, 3, width);
  t.feed("\33[?25l");
  EXPECT_FALSE(t.cursorShown());
  t.feed("\33[3 q\33[?25h");
  EXPECT_TRUE(t.cursorShown());
  EXPECT_EQ(t.shape(), 3);
}

}  // namespace
}  // namespace wincheck
