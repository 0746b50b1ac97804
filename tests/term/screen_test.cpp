#include "term/screen.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "event_names.h"
#include "fake_tty.h"

namespace term {
namespace {

using screen::Cell;
using termtest::FakeTTY;

// Sequences of the built-in description, spelled out so that a test reads as the bytes it checks.
const std::string civis = "\33[?25l", cnorm = "\33[?25h", sgr0 = "\33[m", clear = "\33[H\33[2J";
std::string cup(int row, int col) {
  return "\33[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}
// Every flush is one synchronized frame.
std::string frame(const std::string& body) {
  return "\33[?2026h" + body + "\33[?2026l";
}

// Closing the screen does not destroy the device, so dev can still be asked for its writes and
// restores after Close; it dangles once scr is gone.
struct Opened {
  FakeTTY* dev;  // owned by the screen
  std::unique_ptr<Screen> scr;
};

// The size is set before newScreen, which asks the device for it, and the pointer is taken before
// the device is moved away. On return the setup bytes are already among the writes, so lastWrite
// shows them until something else is sent.
Opened open(int w, int h, screen::Caps caps = {16, false, false}, bool mouse = false,
            Terminfo ti = ANSI()) {
  auto dev = std::make_unique<FakeTTY>();
  FakeTTY* p = dev.get();
  p->setSize(screen::Screen::Dim{w, h});
  auto s =
      newScreen(std::move(dev), std::make_shared<const Terminfo>(std::move(ti)), caps, true, mouse);
  EXPECT_TRUE(s.has_value());
  return {p, std::move(*s)};
}

// fill draws every cell of the screen as c, so that a flush has no blank cells to skip.
void fill(Screen& s, Cell c) {
  auto [w, h] = s.Size();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.SetCell(x, y, c);
}

TEST(NewScreen, SwitchesTheTerminalOver) {
  // The keypad is left numeric (no ESC =): only the cursor keys' mode is set.
  auto o = open(10, 3);
  EXPECT_EQ(o.dev->writes(), std::vector<std::string>{"\33[?1049h\33[?1h\33[?2004h" + clear});
  auto m = open(10, 3, {16, false, false}, true);
  EXPECT_EQ(m.dev->lastWrite(),
            "\33[?1049h\33[?1h\33[?2004h" + clear + "\33[?1000h\33[?1002h\33[?1006h");
}

// A device that keeps the farewell it is given for a fatal signal, and counts its stops.
class FarewellTTY : public FakeTTY {
 public:
  void Farewell(std::string_view bytes) override {
    std::lock_guard lk(mu);
    farewell = bytes;
  }
  std::string given() {
    std::lock_guard lk(mu);
    return farewell;
  }

 private:
  std::mutex mu;
  std::string farewell;
};

// The modes a terminal's answers lead to: set after the switch to the alternate screen, given back
// before the switch back, on every way out (the close, and the farewell kept for a fatal signal).
TEST(NewScreen, SetsTheTerminalsModesAsItAnswered) {
  termAnswers kitty;
  kitty.attributes = true;
  kitty.kittyFlags = 0;
  kitty.cursorStyle = 2;
  kitty.metaEsc = kitty.altEsc = 0;
  termAnswers xterm;
  xterm.attributes = true;
  xterm.cursorStyle = 2;
  xterm.metaEsc = xterm.altEsc = 2;
  xterm.otherKeys = 0;
  termAnswers metaSet = xterm;
  metaSet.metaEsc = 1;
  metaSet.otherKeys = 1;
  termAnswers noLevel = xterm;
  noLevel.otherKeys = -1;
  termAnswers onlyDA;
  onlyDA.attributes = true;
  struct {
    const char* name;
    termAnswers a;
    std::string on, off;
  } cases[] = {
      {"kitty", kitty, "\33[>1u", "\33[2 q" + cnorm + "\33[<u"},
      {"xterm", xterm, "\33[>4;2m\33[?1036h\33[?1039h",
       "\33[2 q" + cnorm + "\33[>4;0m\33[?1036l\33[?1039l"},
      {"Meta sending Esc already, modifyOtherKeys at 1", metaSet, "\33[>4;2m\33[?1039h",
       "\33[2 q" + cnorm + "\33[>4;1m\33[?1039l"},
      {"a modifyOtherKeys answer without a level", noLevel, "\33[>4;2m\33[?1036h\33[?1039h",
       "\33[2 q" + cnorm + "\33[>4m\33[?1036l\33[?1039l"},
      {"only the device attributes", onlyDA, "\33[>4;2m\33[?1036h\33[?1039h",
       "\33[0 q" + cnorm + "\33[>4m\33[?1036l\33[?1039l"},
      {"nothing at all",
       {},
       "\33[>4;2m\33[?1036h\33[?1039h",
       "\33[0 q" + cnorm + "\33[>4m\33[?1036l\33[?1039l"},
  };
  for (const auto& c : cases) {
    auto dev = std::make_unique<FarewellTTY>();
    FarewellTTY* d = dev.get();
    auto s = newScreen(std::move(dev), std::make_shared<const Terminfo>(ANSI()), {16}, true, false,
                       probeResult{c.a, ""});
    ASSERT_TRUE(s.has_value()) << c.name;
    EXPECT_EQ(d->lastWrite(), "\33[?1049h" + c.on + "\33[?1h\33[?2004h" + clear) << c.name;
    const std::string off = sgr0 + c.off + "\33[?1l\33[?2004l\33[?1049l";
    EXPECT_EQ(d->given(), off) << c.name;
    (*s)->ShowCursor(0, 0, screen::CursorBlock);
    ASSERT_TRUE((*s)->Flush());
    ASSERT_TRUE((*s)->Close());
    EXPECT_EQ(d->lastWrite(), off) << c.name;
  }
}

TEST(NewScreen, WhatWasTypedDuringTheExchangeComesFirst) {
  auto dev = std::make_unique<FakeTTY>();
  dev->input("Ab");
  auto s = newScreen(std::move(dev), std::make_shared<const Terminfo>(ANSI()), {16}, true, false,
                     probeResult{{}, "a\33[1;5"});
  ASSERT_TRUE(s.has_value());
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) {
    auto e = (*s)->PollEvent();
    ASSERT_TRUE(e.has_value());
    got.push_back(termtest::name(*e));
  }
  // A sequence cut at the end of the exchange is completed by the first read.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "Ctrl+Up", "b"}));
}

// Columns and rows are taken as a pair from one source: with 0 columns the device's 43 rows are
// ignored too, and with cols 0 the description's 30 lines give way to 80 by 24.
TEST(NewScreen, FallsBackToTheDescriptionsSize) {
  struct {
    const char* name;
    std::optional<screen::Screen::Dim> dev;
    std::int64_t cols, lines;
    screen::Screen::Dim want;
  } cases[] = {
      {"device size", screen::Screen::Dim{132, 43}, 80, 24, {132, 43}},
      {"no columns", screen::Screen::Dim{0, 43}, 100, 30, {100, 30}},
      {"a failing query", std::nullopt, 100, 30, {100, 30}},
      {"nothing anywhere", std::nullopt, 0, 30, {80, 24}},
  };
  for (const auto& c : cases) {
    auto dev = std::make_unique<FakeTTY>();
    dev->setSize(c.dev);
    Terminfo ti = ANSI();
    ti.Numbers["cols"] = c.cols;
    ti.Numbers["lines"] = c.lines;
    auto s = newScreen(std::move(dev), std::make_shared<const Terminfo>(ti), {}, true, false);
    ASSERT_TRUE(s.has_value());
    auto d = (*s)->Size();
    EXPECT_EQ(d.w, c.want.w) << c.name;
    EXPECT_EQ(d.h, c.want.h) << c.name;
  }
}

TEST(NewScreen, AFailedFirstWriteRestoresTheDevice) {
  // The screen, and with it the device, is gone on failure: count the restores outside it.
  struct Counting : FakeTTY {
    int* restores;
    base::Status Restore() override {
      ++*restores;
      return base::ok;
    }
  };
  int restores = 0;
  auto cdev = std::make_unique<Counting>();
  cdev->restores = &restores;
  cdev->failWrites(base::Error{base::ErrorKind::Other, "broken pipe"});
  auto s = newScreen(std::move(cdev), std::make_shared<const Terminfo>(ANSI()), {16}, true, true);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().text, "broken pipe");
  // Exactly one: the failure path and the destruction of the screen must not both restore the
  // device.
  EXPECT_EQ(restores, 1);
}

// Losing the background capability alone is enough to bring the 16 colours asked for down to 0.
TEST(NewScreen, NoColoursWithoutColourCapabilities) {
  Terminfo ti = ANSI();
  ti.Strings.erase("setab");
  auto o = open(4, 1, {16, false, false}, false, ti);
  EXPECT_EQ(o.scr->Caps().Colors, 0);
}

TEST(Flush, TheFirstFlushWritesEveryCell) {
  auto o = open(3, 2);
  fill(*o.scr, {' ', 7, 1, 0});
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0 + clear + cup(0, 0) + sgr0 + "\33[37m\33[44m" +
                                      "   " + cup(1, 0) + "   " + sgr0));
}

TEST(Flush, NothingChangedWritesNoCells) {
  auto o = open(3, 2);
  fill(*o.scr, {'x', 7, 0, 0});
  ASSERT_TRUE(o.scr->Flush());
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0));
  o.scr->ShowCursor(2, 1, screen::CursorUnderline);
  ASSERT_TRUE(o.scr->Flush());
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0 + cup(1, 2) + cnorm));
}

TEST(Flush, OneChangedCell) {
  auto o = open(80, 25);
  fill(*o.scr, {' ', 7, 1, 0});
  o.scr->ShowCursor(5, 3, screen::CursorUnderline);
  ASSERT_TRUE(o.scr->Flush());
  o.scr->SetCell(10, 4, {'A', 15, 4, screen::AttrBold});
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + cup(4, 10) + sgr0 + "\33[1m\33[97m\33[41m" + "A" +
                                      sgr0 + cup(3, 5) + cnorm));
}

TEST(Flush, RunsAndRenditions) {
  auto o = open(8, 1);
  fill(*o.scr, {'.', 7, 0, 0});
  ASSERT_TRUE(o.scr->Flush());
  // Two changed cells in one style share a move and a rendition; an unchanged cell ends the run;
  // a change of style within a run sends only the new rendition.
  o.scr->SetCell(1, 0, {'a', 7, 0, 0});
  o.scr->SetCell(2, 0, {'b', 7, 0, 0});
  o.scr->SetCell(4, 0, {'c', 7, 0, 0});
  o.scr->SetCell(5, 0, {'d', 2, 0, screen::AttrReverse | screen::AttrUnderline});
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(),
            frame(civis + cup(0, 1) + sgr0 + "\33[37m\33[40m" + "ab" + cup(0, 4) + "c" + sgr0 +
                  "\33[4m\33[7m\33[32m\33[40m" + "d" + sgr0));
}

TEST(Flush, DefaultColoursSelectNone) {
  auto o = open(1, 1);
  o.scr->SetCell(0, 0, {'x', screen::ColorDefault, screen::ColorDefault, 0});
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0 + clear + cup(0, 0) + sgr0 + "x" + sgr0));
}

TEST(Flush, DoubleWidthCharacters) {
  auto o = open(14, 1);
  fill(*o.scr, {' ', 7, 0, 0});
  o.scr->SetCell(10, 0, {U'中', 7, 0, 0});
  o.scr->SetCell(11, 0, {0, 7, 0, 0});
  ASSERT_TRUE(o.scr->Flush());
  std::string all = o.dev->lastWrite();
  EXPECT_NE(all.find("          \xe4\xb8\xad  "), std::string::npos) << all;
  // The right half is only a record: changing its colour alone writes nothing.
  o.scr->SetCell(11, 0, {0, 4, 4, 0});
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0));
}

TEST(Flush, UnprintableCodePointsShowAsQuestionMarks) {
  const std::int32_t bad[] = {7, 0x1b, 127, 0x9b, 0xD800, 0x110000, -5};
  auto o = open(std::size(bad) + 1, 1);
  for (std::size_t i = 0; i < std::size(bad); ++i)
    o.scr->SetCell(i, 0, {bad[i], 7, 0, 0});
  o.scr->SetCell(std::size(bad), 0, {0xA0, 7, 0, 0});  // the first printable one after C1
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0 + clear + cup(0, 0) + sgr0 + "\33[37m\33[40m" +
                                      "???????\xc2\xa0" + sgr0));
}

TEST(Flush, ColourDepth) {
  struct {
    const char* name;
    std::intptr_t colors;
    std::string want;
  } cases[] = {
      {"direct: the classic values", screen::ColorsDirect,
       sgr0 + "\33[38;2;255;85;85m\33[48;2;85;85;255mx" + sgr0},
      {"256: the nearest of the cube", screen::Colors256,
       sgr0 + "\33[38;5;203m\33[48;5;63mx" + sgr0},
      {"sixteen", 16, sgr0 + "\33[91m\33[104mx" + sgr0},
      {"eight: bright falls to dark", 8, sgr0 + "\33[31m\33[44mx" + sgr0},
      {"none: the rendition is already plain at the end", 0, sgr0 + "x"},
  };
  for (const auto& c : cases) {
    auto o = open(1, 1, {c.colors, false, false});
    o.scr->SetCell(0, 0, {'x', screen::ColorBrightRed, screen::ColorBrightBlue, 0});
    ASSERT_TRUE(o.scr->Flush());
    EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0 + clear + cup(0, 0) + c.want)) << c.name;
  }
}

TEST(Flush, WithoutColoursCellsDifferingInColourAreStillRewritten) {
  auto o = open(2, 1, {0, false, false});
  o.scr->SetCell(0, 0, {'a', 7, 0, 0});
  o.scr->SetCell(1, 0, {'b', 7, 0, 0});
  ASSERT_TRUE(o.scr->Flush());
  o.scr->SetCell(0, 0, {'a', 4, 2, 0});
  o.scr->SetCell(1, 0, {'b', 1, 3, 0});
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + cup(0, 0) + sgr0 + "ab"));
}

TEST(Flush, CursorShapesAreSentOnlyWhenTheyChange) {
  auto o = open(4, 1);
  std::string blockSeq = "\33[1 q";
  o.scr->ShowCursor(1, 0, screen::CursorBlock);
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_TRUE(o.dev->lastWrite().ends_with(cup(0, 1) + blockSeq + cnorm + "\33[?2026l"));
  o.scr->ShowCursor(1, 0, screen::CursorHidden);
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0));
  o.scr->ShowCursor(2, 0, screen::CursorBlock);
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0 + cup(0, 2) + cnorm));
  o.scr->ShowCursor(2, 0, screen::CursorUnderline);
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0 + cup(0, 2) + "\33[3 q" + cnorm));
}

TEST(Flush, ACursorOffTheGridIsHiddenNotMoved) {
  auto o = open(4, 2);
  fill(*o.scr, {'x', 7, 0, 0});
  ASSERT_TRUE(o.scr->Flush());
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 2}}) {
    o.scr->ShowCursor(x, y, screen::CursorUnderline);
    ASSERT_TRUE(o.scr->Flush());
    EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0)) << x << "," << y;
  }
}

TEST(Flush, AWriteErrorIsReturnedAndTheNextFlushRedraws) {
  auto o = open(2, 1);
  fill(*o.scr, {'x', 7, 0, 0});
  ASSERT_TRUE(o.scr->Flush());
  o.dev->failWrites(base::Error{base::ErrorKind::Other, "can't write to the terminal"});
  o.scr->SetCell(0, 0, {'y', 7, 0, 0});
  auto r = o.scr->Flush();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "can't write to the terminal");
  o.dev->failWrites(std::nullopt);
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(),
            frame(civis + sgr0 + clear + cup(0, 0) + sgr0 + "\33[37m\33[40m" + "yx" + sgr0));
}

TEST(SetCell, OutsideTheGridDoesNothing) {
  auto o = open(3, 1);
  fill(*o.scr, {'.', 7, 0, 0});
  ASSERT_TRUE(o.scr->Flush());
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 1}, {0, -1}}) {
    o.scr->SetCell(x, y, {'X', 7, 0, 0});
  }
  ASSERT_TRUE(o.scr->Flush());
  EXPECT_EQ(o.dev->lastWrite(), frame(civis + sgr0));
}

// Reads and events do not match one to one: the first chunk holds two events, and the third
// character is split over two chunks, so the screen has to carry \xe2\x82 over to the next read.
TEST(PollEvent, DecodesInput) {
  auto o = open(80, 24);
  o.dev->input("a\33[1;5A");
  o.dev->input("\xe2\x82");
  o.dev->input("\xac\33[<0;10;5M");
  std::vector<std::string> got;
  for (int i = 0; i < 4; ++i) {
    auto e = o.scr->PollEvent();
    ASSERT_TRUE(e.has_value());
    got.push_back(termtest::name(*e));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"a", "Ctrl+Up", "U+20AC", "Press@9,4"}));
}

// With no more chunks the fake device's read ends empty after its time-out, and that silence is
// what settles the ESC as a key.
TEST(PollEvent, ALoneEscapeArrivesAfterThePause) {
  auto o = open(80, 24);
  o.dev->input("\33");
  auto e = o.scr->PollEvent();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(termtest::name(*e), "Esc");
}

// A key typed while the caller waits for it is read by the caller itself: no other thread is
// woken to hand it over.
TEST(PollEvent, TheWaitingCallerReadsTheKeyItself) {
  auto o = open(80, 24);
  std::promise<std::thread::id> who;
  base::Result<screen::Event> got;
  std::thread caller([&] {
    who.set_value(std::this_thread::get_id());
    got = o.scr->PollEvent();
  });
  const std::thread::id id = who.get_future().get();
  o.dev->waitForReader(id);
  o.dev->input("a");
  caller.join();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(termtest::name(*got), "a");
  EXPECT_EQ(o.dev->readers(), std::vector<std::thread::id>{id});
}

// Keys typed while the caller is busy elsewhere are read for it, and wait in order.
TEST(PollEvent, KeysTypedWhileTheCallerIsBusyWaitForIt) {
  auto o = open(80, 24);
  o.dev->input("ab");
  o.dev->input("c");
  o.dev->drained();
  for (const char* want : {"a", "b", "c"}) {
    auto e = o.scr->PollEvent();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(termtest::name(*e), want);
  }
  for (const std::thread::id id : o.dev->readers())
    EXPECT_NE(id, std::this_thread::get_id());
}

// A burst read at once is handed out whole: a look at what is waiting gives the rest of it
// without reading again, and a look takes what the device holds.
TEST(PollEvent, ABurstReadAtOnceIsHandedOutWhole) {
  auto o = open(80, 24);
  o.dev->input(std::string(200, 'x'));
  ASSERT_TRUE(o.scr->PollEvent().has_value());
  for (int i = 1; i < 200; ++i) {
    auto e = o.scr->PollEventFor(std::chrono::milliseconds(0));
    ASSERT_TRUE(e.has_value() && e->has_value()) << "key " << i;
    EXPECT_EQ(termtest::name(**e), "x");
  }
  EXPECT_EQ(o.dev->readers().size(), 1u);
  o.dev->input("y");
  std::optional<screen::Event> y;
  // Soon after a read that took everything, a look leaves the device alone; later it reads.
  while (!y) {
    auto e = o.scr->PollEventFor(std::chrono::milliseconds(0));
    ASSERT_TRUE(e.has_value());
    y = *e;
  }
  EXPECT_EQ(termtest::name(*y), "y");
}

// The error is kept rather than handed out once, so a caller that polls again gets the same answer
// instead of waiting for input that cannot come. Closing still succeeds and restores the device.
TEST(PollEvent, AReadErrorStays) {
  auto o = open(80, 24);
  o.dev->failReads(base::Error{base::ErrorKind::Other, "the terminal was closed"});
  for (int i = 0; i < 3; ++i) {
    auto e = o.scr->PollEvent();
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(e.error().text, "the terminal was closed");
  }
  EXPECT_TRUE(o.scr->Close());
  EXPECT_EQ(o.dev->restores(), 1);
}

// The wait with a time limit: nothing comes, and it gives up empty; an event waiting is handed
// out at once; a closed screen ends it as it ends PollEvent.
TEST(PollEvent, AWaitWithALimit) {
  auto o = open(80, 24);
  // The answer has two layers: the outer result holds an error, the inner optional is empty when
  // the time runs out. Giving up is thus not an error.
  auto none = o.scr->PollEventFor(std::chrono::milliseconds(30));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  o.dev->input("a");
  auto some = o.scr->PollEventFor(std::chrono::seconds(5));
  ASSERT_TRUE(some.has_value() && some->has_value());
  EXPECT_EQ(termtest::name(**some), "a");
  ASSERT_TRUE(o.scr->Close());
  auto closed = o.scr->PollEventFor(std::chrono::seconds(5));
  ASSERT_FALSE(closed.has_value());
  EXPECT_TRUE(screen::IsEndOfInput(closed.error()));
}

TEST(PollEvent, ResizeBlanksTheGrid) {
  // Both ways of waiting for an event bring the new size to the grids with the Resize event.
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "PollEventFor" : "PollEvent");
    auto o = open(4, 2);
    fill(*o.scr, {'x', 7, 0, 0});
    ASSERT_TRUE(o.scr->Flush());
    o.dev->resizeTo(3, 1);
    std::optional<screen::Event> e;
    if (limited) {
      auto got = o.scr->PollEventFor(std::chrono::seconds(5));
      ASSERT_TRUE(got.has_value() && got->has_value());
      e = **got;
    } else {
      auto got = o.scr->PollEvent();
      ASSERT_TRUE(got.has_value());
      e = *got;
    }
    screen::Event want;
    want.Resize = true;
    EXPECT_EQ(*e, want);
    auto d = o.scr->Size();
    EXPECT_EQ(d.w, 3);
    EXPECT_EQ(d.h, 1);
    // The grid is blank (every cell zero, shown as a space) and the next flush starts from a
    // cleared terminal.
    ASSERT_TRUE(o.scr->Flush());
    EXPECT_EQ(o.dev->lastWrite(),
              frame(civis + sgr0 + clear + cup(0, 0) + sgr0 + "\33[30m\33[40m   "));
  }
}

TEST(PollEvent, ASizeThatDidNotChangeGivesNoEvent) {
  auto o = open(4, 2);
  o.dev->resizeTo(4, 2);
  // Taken in before the next resize: otherwise both would come as one event, right or wrong.
  o.dev->settle();
  // A limit of 0 is enough: after settle, an event for the first resize would already be in the
  // queue.
  auto none = o.scr->PollEventFor(std::chrono::milliseconds(0));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value()) << "an event for a size that did not change";
  o.dev->resizeTo(5, 2);
  auto e = o.scr->PollEvent();
  ASSERT_TRUE(e.has_value());
  EXPECT_TRUE(e->Resize);
  EXPECT_EQ(o.scr->Size().w, 5);
}

TEST(Close, GivesTheTerminalBackOnce) {
  auto o = open(4, 2, {16, false, false}, true);
  o.scr->ShowCursor(0, 0, screen::CursorBlock);
  ASSERT_TRUE(o.scr->Flush());
  ASSERT_TRUE(o.scr->Close());
  EXPECT_EQ(o.dev->lastWrite(), sgr0 + "\33[0 q" + cnorm + "\33[?1l\33[?2004l" +
                                    "\33[?1006l\33[?1002l\33[?1000l" + "\33[?1049l");
  auto n = o.dev->writes().size();
  EXPECT_TRUE(o.scr->Close());
  EXPECT_EQ(o.dev->writes().size(), n);
  EXPECT_EQ(o.dev->restores(), 1);
}

TEST(Close, WithoutAShapeLeavesTheCursorShapeAlone) {
  auto o = open(4, 2);
  ASSERT_TRUE(o.scr->Close());
  EXPECT_EQ(o.dev->lastWrite(), sgr0 + cnorm + "\33[?1l\33[?2004l" + "\33[?1049l");
}

// The first result is kept, even an error: the second call does not try again although the device
// would now accept the write. The failed write does not keep the device from being restored.
TEST(Close, TheSecondCallReturnsTheFirstResult) {
  auto o = open(4, 2);
  o.dev->failWrites(base::Error{base::ErrorKind::Other, "gone"});
  auto first = o.scr->Close();
  ASSERT_FALSE(first);
  o.dev->failWrites(std::nullopt);
  auto second = o.scr->Close();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text, "gone");
  EXPECT_EQ(o.dev->restores(), 1);
}

// Calls after Close are allowed: reading gives end of input each time, writing fails, drawing has
// no effect on the device, and Size keeps its last value.
TEST(Close, AfterwardsTheScreenAnswersButReachesNothing) {
  auto o = open(4, 2);
  ASSERT_TRUE(o.scr->Close());
  for (int i = 0; i < 3; ++i) {
    auto e = o.scr->PollEvent();
    ASSERT_FALSE(e.has_value());
    EXPECT_TRUE(screen::IsEndOfInput(e.error()));
  }
  auto f = o.scr->Flush();
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().text, "the screen is closed");
  EXPECT_FALSE(o.scr->WriteRaw("x"));
  o.scr->SetCell(0, 0, {'x'});
  o.scr->ShowCursor(1, 1, screen::CursorBlock);
  EXPECT_EQ(o.scr->Size().w, 4);
}

// Close may run before the waiter enters PollEvent or while it is blocked there, and both must
// give end of input. The result is read only after the join, so it needs no lock.
TEST(Close, ReleasesAWaitingPollEvent) {
  auto o = open(4, 2);
  base::Result<screen::Event> got;
  std::thread waiter([&] { got = o.scr->PollEvent(); });
  ASSERT_TRUE(o.scr->Close());
  waiter.join();
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(screen::IsEndOfInput(got.error()));
}

// Each x is one event, so the input thread ends up waiting for room in the queue. Close has to
// wake it; if it did not, this test would hang rather than fail an expectation.
TEST(Close, ReleasesAnInputThreadBlockedOnAFullQueue) {
  auto o = open(4, 2);
  o.dev->input(std::string(200, 'x'));  // more events than the queue holds
  ASSERT_TRUE(o.scr->PollEvent().has_value());
  EXPECT_TRUE(o.scr->Close());
}

// The bytes go out at once as a write of their own, with no Flush and no cursor or rendition
// sequences around them.
TEST(WriteRaw, SendsTheBytesAsTheyAre) {
  auto o = open(4, 2);
  ASSERT_TRUE(o.scr->WriteRaw("\33]52;c;YQ==\a"));
  EXPECT_EQ(o.dev->lastWrite(), "\33]52;c;YQ==\a");
}

// A device that delivers key records: its events pass through as they are.
class KeyRecordTTY : public FakeTTY, public keyTTY {
 public:
  // Gives one tap at once; later calls sleep through the time limit and return nothing, so that
  // the loop reading keys does not spin. The flag has no lock and relies on a single thread
  // calling this.
  base::Result<std::vector<screen::Event>> ReadKeys(int ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(given_ ? ms : 0));
    if (given_) return std::vector<screen::Event>{};
    given_ = true;
    screen::Event tap;
    tap.Key = screen::KeyAltTap;
    return std::vector<screen::Event>{tap};
  }

 private:
  bool given_ = false;
};

// The device is handed over as a tty, so newScreen has to find the keyTTY side itself. No bytes
// are queued in the fake, so the tap can only have come from ReadKeys.
TEST(PollEvent, KeyRecordsPassThrough) {
  auto s = newScreen(std::make_unique<KeyRecordTTY>(), std::make_shared<const Terminfo>(ANSI()),
                     {16, true, false}, true, false);
  ASSERT_TRUE(s.has_value());
  auto e = (*s)->PollEvent();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(termtest::name(*e), "AltTap");
}

}  // namespace
}  // namespace term
