// What the terminal shows after every flush equals the frame, whatever the cells hold: the bytes a
// screen writes are replayed through a terminal emulator and compared cell by cell.
#include <gtest/gtest.h>

#include <random>

#include "fake_tty.h"
#include "shows_front.h"
#include "term/screen.h"

namespace term {
namespace {

using screen::Cell;

// A screen over a fake device, the frame it was given, and the terminal that its writes reach.
struct Replayed {
  Replayed(int w, int h, screen::Caps c = {16, false, false}) : caps(c), vt(w, h) {
    auto d = std::make_unique<termtest::FakeTTY>();
    dev = d.get();
    dev->setSize(screen::Screen::Dim{w, h});
    auto s = newScreen(std::move(d), std::make_shared<const Terminfo>(ANSI()), caps, true, true);
    EXPECT_TRUE(s.has_value());
    scr = std::move(*s);
    cols = w;
    rows = h;
    front.assign(static_cast<std::size_t>(w * h), Cell{});
  }
  void set(int x, int y, Cell c) {
    scr->SetCell(x, y, c);
    if (x >= 0 && y >= 0 && x < cols && y < rows) front[static_cast<std::size_t>(y * cols + x)] = c;
  }
  void row(int y, std::u32string_view text, screen::Color fg = 7, screen::Color bg = 1) {
    for (std::size_t x = 0; x < text.size(); ++x)
      set(static_cast<int>(x), y, {static_cast<std::int32_t>(text[x]), fg, bg, 0});
  }
  // characters puts each character at the next cell, followed by as many zero cells as its
  // columns after the first.
  void characters(int y, std::initializer_list<std::pair<std::u32string_view, int>> chars) {
    int x = 0;
    for (const auto& [text, w] : chars) {
      set(x++, y, {screen::Cluster(text), 7, 1, 0});
      for (int k = 1; k < w; ++k)
        set(x++, y, {0, 7, 1, 0});
    }
  }
  void resize(int w, int h) {
    dev->resizeTo(w, h);
    auto e = scr->PollEvent();
    ASSERT_TRUE(e && e->Resize);
    cols = w;
    rows = h;
    front.assign(static_cast<std::size_t>(w * h), Cell{});
    vt.resize(w, h);
  }
  // flush writes the frame and returns how the terminal differs from it ("" when it does not).
  std::string flush() {
    if (auto st = scr->Flush(); !st) return "the flush failed: " + st.error().text;
    auto w = dev->writes();
    for (; seen < w.size(); ++seen)
      vt.feed(w[seen]);
    return termtest::showsFront(front, cols, rows, caps, vt);
  }

  screen::Caps caps;
  termtest::FakeTTY* dev = nullptr;
  std::unique_ptr<Screen> scr;
  testsupport::VTEmulator vt;
  std::vector<Cell> front;
  int cols = 0, rows = 0;
  std::size_t seen = 0;
};

TEST(FlushShows, EveryRowWholeWhateverItsCellsHold) {
  // Each case flushes a first frame and then a second drawn over it; 0 is a zero cell.
  struct {
    const char* name;
    std::u32string first, second;
  } cases[] = {
      {"a zero cell in column 0", U"abcdef", std::u32string(U"\0bcdef", 6)},
      {"a zero cell after a narrow character", U"abcdef", std::u32string(U"a\0cdef", 6)},
      {"a wide character without its right half", U"abcdef", U"中bcdef"},
      {"a wide character in the last column", U"abcdef", U"abcde中"},
      {"combining marks", U"abcdef", U"e\u0301\u20DDdef"},
      {"bidirectional and format characters", U"abcdef", U"\u202Eab\u2066\u200B\uFEFF"},
      {"tags, variation selectors, separators", U"abcdef", U"\U000E0041\uFE0F\u2028\u00ADxy"},
      {"control characters", U"abcdef", U"\x07\x1b[\x9b\x7fz"},
      {"narrow characters over a wide one", std::u32string(U"中\0cdef", 6), U"xycdef"},
      {"a wide character over the right half of another", std::u32string(U"a中\0def", 6),
       std::u32string(U"ab中\0ef", 6)},
      {"only the right half changes", std::u32string(U"中\0cdef", 6), U"中xcdef"},
      {"wide characters at every offset", std::u32string(U"中\0中\0中\0", 6),
       std::u32string(U"x中\0中\0y", 6)},
  };
  for (const auto& c : cases) {
    Replayed r(6, 2);
    r.row(0, c.first);
    r.row(1, U"------");
    EXPECT_EQ(r.flush(), "") << c.name << ": first frame";
    r.row(0, c.second);
    EXPECT_EQ(r.flush(), "") << c.name << ": second frame";
  }
}

TEST(FlushShows, TheStandInsAreOneCellEach) {
  Replayed r(5, 1);
  r.row(0, U"e\u0301\u202Eab");
  ASSERT_EQ(r.flush(), "");
  // A mark in a cell of its own is shown on a dotted circle, and the bidirectional control as the
  // replacement character, never as itself.
  EXPECT_EQ(r.vt.row(0), "e\u25CC\u0301\uFFFDab");
}

// Invisible format characters that hide or reorder text stay visible as the replacement
// character; a joiner or a variation selector inside a sequence that joins goes with it.
TEST(FlushShows, WhatStaysVisibleOnPurpose) {
  Replayed r(12, 1, {16, false, false, false, {.zwjJoins = true}});
  r.vt.zwjJoins(true);
  r.characters(0, {{U"\u202E", 1},
                   {U"\u2066", 1},
                   {U"\u200B", 1},
                   {U"\u00AD", 1},
                   {U"\u2060", 1},
                   {U"\uFEFF", 1},
                   {U"\u200D", 1},
                   {U"\U0001F469\u200D\U0001F469", 2},
                   {U"\u2764\uFE0F", 1},
                   {U"x", 1}});
  ASSERT_EQ(r.flush(), "");
  EXPECT_EQ(r.vt.row(0),
            "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\U0001F469\u200D\U0001F469\u2764\uFE0Fx ");
}

// A character of several code points goes to the terminal whole, to take as many cells as the
// terminal's layout gives it; one that the cells do not leave room for, or that holds what cannot
// be shown, is a stand-in instead.
TEST(FlushShows, ClustersAreWrittenWholeInTheirCells) {
  const base::unicode::clusterLayout xterm{}, tmux{.zwjJoins = true};
  const std::u32string_view family = U"\U0001F468\u200D\U0001F469\u200D\U0001F467";
  struct {
    const char* name;
    base::unicode::clusterLayout how;
    std::initializer_list<std::pair<std::u32string_view, int>> chars;
    const char* shows;
  } cases[] = {
      {"a letter and two marks", xterm, {{U"e\u0302\u0301", 1}, {U"x", 1}}, "e\u0302\u0301x      "},
      {"a consonant and its spacing vowel sign",
       xterm,
       {{U"\u0915\u093F", 2}, {U"x", 1}},
       "\u0915\u093Fx     "},
      {"marks with nothing to stand on",
       xterm,
       {{U"\u0301\u0302", 1}, {U"x", 1}},
       "\u25CC\u0301\u0302x      "},
      {"an emoji family, each emoji in its cells",
       xterm,
       {{family, 6}, {U"x", 1}},
       "\U0001F468\u200D\U0001F469\u200D\U0001F467x "},
      {"the family in one character's cells",
       tmux,
       {{family, 2}, {U"x", 1}},
       "\U0001F468\u200D\U0001F469\u200D\U0001F467x     "},
      {"too few cells for the family", xterm, {{family, 2}, {U"x", 1}}, "? x     "},
      {"a control inside a cluster", xterm, {{U"a\u0007", 1}, {U"x", 1}}, "?x      "},
      {"a bidirectional control inside a cluster", xterm, {{U"a\u202E", 1}, {U"x", 1}}, "?x      "},
  };
  for (const auto& c : cases) {
    Replayed r(8, 1, {16, false, false, false, c.how});
    r.vt.zwjJoins(c.how.zwjJoins);
    r.row(0, U"\u4E2D\0abcdef");
    EXPECT_EQ(r.flush(), "") << c.name << ": first frame";
    r.row(0, U"        ");
    r.characters(0, c.chars);
    EXPECT_EQ(r.flush(), "") << c.name;
    EXPECT_EQ(r.vt.row(0), c.shows) << c.name;
  }
}

// A terminal that lays a cluster out otherwise than the screen was told (tmux gives an emoji
// family one wide cell where the screen counts six) still shows the rest of the row in place.
TEST(FlushShows, TheRowAfterAClusterStaysInPlace) {
  Replayed r(10, 1);  // the screen counts each emoji of the family
  r.vt.zwjJoins(true);
  r.characters(0, {{U"\U0001F468\u200D\U0001F469\u200D\U0001F467", 6},
                   {U"a", 1},
                   {U"b", 1},
                   {U"\u0915\u093F", 2}});
  ASSERT_EQ(r.flush().find("row 0 column 0"), 0u);  // the family itself is laid out otherwise
  EXPECT_EQ(r.vt.at(6, 0).r, U'a');
  EXPECT_EQ(r.vt.at(7, 0).r, U'b');
  EXPECT_EQ(r.vt.at(8, 0).r, U'\u0915');
}

TEST(FlushShows, RandomFramesAndSizes) {
  const char32_t alphabet[] = {'a',   'b',    ' ', 0,      U'中', U'\U0001F600',
                               0x301, 0x202E, 7,   0xFEFF, 0x9B,  0xD800};
  // Tails of clusters, some of which cannot be shown after a first code point or at all.
  const std::u32string_view tails[] = {
      U"", U"", U"\u0301", U"\u0302\u0301", U"\u093F", U"\u200D\U0001F469", U"\uFE0F", U"\u0007"};
  auto character = [](char32_t first, std::u32string_view tail) {
    return screen::Cluster(std::u32string(1, first) + std::u32string(tail));
  };
  const screen::Color colours[] = {0, 1, 7, 12, screen::ColorDefault};
  for (std::intptr_t depth : {screen::ColorsDirect, screen::Colors256, screen::Colors16,
                              std::intptr_t{8}, std::intptr_t{0}}) {
    std::mt19937 rng(static_cast<unsigned>(depth) + 1);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Replayed r(7, 3, {depth, false, false});
    for (int step = 0; step < 300; ++step) {
      if (const int w = 1 + pick(9), h = 1 + pick(4);
          pick(20) == 0 && (w != r.cols || h != r.rows)) {
        r.resize(w, h);
        if (::testing::Test::HasFatalFailure()) return;
      }
      for (int n = pick(12); n > 0; --n) {
        const char32_t first = alphabet[pick(std::size(alphabet))];
        Cell c{first == 0 ? 0 : character(first, tails[pick(std::size(tails))]),
               colours[pick(std::size(colours))], colours[pick(std::size(colours))],
               static_cast<screen::Attr>(pick(8))};
        r.set(pick(r.cols + 1), pick(r.rows), c);
      }
      std::string diff = r.flush();
      ASSERT_EQ(diff, "") << "colours " << depth << ", step " << step;
    }
  }
}

// Every way out leaves the terminal's modes as they were found, whichever the screen set: a
// close, a stop from the shell and the way back (each suspend is a farewell and a new hello).
TEST(FlushShows, TheTerminalIsLeftAsItWasFound) {
  termAnswers kitty;
  kitty.attributes = true;
  kitty.kittyFlags = 0;
  kitty.cursorStyle = 2;
  kitty.metaEsc = kitty.altEsc = 0;  // modes kitty does not know
  termAnswers xterm;
  xterm.attributes = true;
  xterm.cursorStyle = 4;
  xterm.metaEsc = xterm.altEsc = 2;
  xterm.otherKeys = 0;
  termAnswers foot = xterm;  // grapheme cluster mode, off until asked for
  foot.graphemes = 2;
  for (const auto& [name, a] : {std::pair{"kitty", kitty}, {"xterm", xterm}, {"foot", foot}}) {
    auto d = std::make_unique<termtest::FakeTTY>();
    termtest::FakeTTY* dev = d.get();
    auto s = newScreen(std::move(d), std::make_shared<const Terminfo>(ANSI()), {16}, true, true,
                       probeResult{a, ""});
    ASSERT_TRUE(s.has_value());
    testsupport::VTEmulator vt(80, 24);
    vt.feed(dev->lastWrite());
    EXPECT_TRUE(vt.mode(1049)) << name;
    EXPECT_EQ(vt.keyboardStack(), a.kittyFlags ? std::vector<int>{1} : std::vector<int>{}) << name;
    EXPECT_EQ(vt.otherKeys(), a.kittyFlags ? 0 : 2) << name;
    EXPECT_EQ(vt.mode(1036), !a.kittyFlags) << name;
    EXPECT_EQ(vt.mode(2027), a.graphemes.has_value()) << name;
    (*s)->ShowCursor(0, 0, screen::CursorUnderline);
    ASSERT_TRUE((*s)->Flush());
    ASSERT_TRUE((*s)->Close());
    for (const auto& w : dev->writes())
      vt.feed(w);
    EXPECT_EQ(vt.problems(), std::vector<std::string>{}) << name;
    for (int m : {1049, 1, 2004, 1000, 1002, 1006, 1036, 1039, 2026, 2027})
      EXPECT_FALSE(vt.mode(m)) << name << ": mode " << m;
    EXPECT_TRUE(vt.mode(25)) << name;
    EXPECT_EQ(vt.keyboardStack(), std::vector<int>{}) << name;
    EXPECT_EQ(vt.otherKeys(), 0) << name;
    EXPECT_EQ(vt.cursorShape(), *a.cursorStyle) << name;
  }
}

TEST(FlushShows, AHugeWindowIsCapped) {
  Replayed r(10, 2);
  r.dev->resizeTo(65535, 65535);
  auto e = r.scr->PollEvent();
  ASSERT_TRUE(e && e->Resize);
  auto d = r.scr->Size();
  EXPECT_EQ(d.w, 1000);
  EXPECT_EQ(d.h, 1000);
}

}  // namespace
}  // namespace term
