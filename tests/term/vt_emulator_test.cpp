// The tests' terminal emulator, where it goes beyond drawing: colours at every depth, control
// strings, and the keyboard modes. Its drawing is checked through the flush tests.
#include "support/vt_emulator.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

TEST(VTEmulator, ColoursStandForThePaletteAtEveryDepth) {
  struct {
    const char* sgr;
    int fg, bg;
  } cases[] = {
      {"\33[91;44m", 9, 4},
      {"\33[38;5;203;48;5;19m", 9, 4},  // the nearest of the 256 to bright red and blue
      {"\33[38;2;255;85;85;48;2;0;0;170m", 9, 4},
      {"\33[38;5;100m", 100, -1},  // one of the 256 that is none of the sixteen
      {"\33[38;2;1;2;3m", 0x1010203, -1},
      {"\33[38;5;240;48;5;248m", 8, 7},  // the greys come from the ramp
  };
  for (const auto& c : cases) {
    VTEmulator vt(2, 1);
    vt.feed(std::string(c.sgr) + "x");
    EXPECT_EQ(vt.at(0, 0).fg, c.fg) << c.sgr + 1;
    EXPECT_EQ(vt.at(0, 0).bg, c.bg) << c.sgr + 1;
    EXPECT_TRUE(vt.problems().empty()) << c.sgr + 1;
  }
}

TEST(VTEmulator, ControlStringsDrawNothing) {
  VTEmulator vt(10, 1);
  // OSC to BEL and to ST, DCS, APC; the last cut between two feeds.
  vt.feed("a\33]52;c;YQ==\7b\33]0;title\33\\c\33P$q q\33\\d\33_Gi=1;AAAA");
  vt.feed("\33");
  vt.feed("\\e");
  EXPECT_EQ(vt.row(0), "abcde     ");
  EXPECT_EQ(vt.problems(), std::vector<std::string>{});
}

TEST(VTEmulator, KeyboardModesAndQuestions) {
  VTEmulator vt(10, 1);
  // The start-up questions change nothing.
  vt.feed("\33[?u\33[?1036$p\33[?4m\33[c\33[?2026$p");
  EXPECT_EQ(vt.problems(), std::vector<std::string>{});
  vt.feed("\33[>4;2m\33[?1036h\33[?1049h\33[>1u");
  EXPECT_EQ(vt.otherKeys(), 2);
  EXPECT_TRUE(vt.mode(1036));
  EXPECT_EQ(vt.keyboardStack(), std::vector<int>{1});
  // Each screen has a stack of its own.
  vt.feed("\33[?1049l");
  EXPECT_EQ(vt.keyboardStack(), std::vector<int>{});
  vt.feed("\33[?1049h\33[<u\33[>4m\33[?1036l");
  EXPECT_EQ(vt.keyboardStack(), std::vector<int>{});
  EXPECT_EQ(vt.otherKeys(), 0);
  EXPECT_FALSE(vt.mode(1036));
  EXPECT_EQ(vt.problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace testsupport
