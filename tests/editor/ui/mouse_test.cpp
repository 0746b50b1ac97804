#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/ui/menu.h"
#include "support/fake_clipboard.h"
#include "support/marked.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::click;
using testsupport::FakeClipboard;
using testsupport::marked;
using testsupport::rune;
using testsupport::ScriptedScreen;
using testsupport::setMarked;
using namespace std::chrono_literals;

// The editing screen on 80 x 25: text in columns 1..78 and rows 2..22, the vertical bar on
// column 79 (arrows on rows 2 and 22), the horizontal bar on row 23 (arrows on columns 1 and 78).
struct Mouse : ::testing::Test {
  ScriptedScreen scr{80, 25};
  FakeClipboard board;
  std::unique_ptr<Editor> e = Editor::New(&scr, nullptr, {.Clipboard = &board});
  clicks::clock::time_point now{};

  void SetUp() override {
    e->clicked.now = [this] { return now; };
  }

  void text(const std::string& t) {
    e->SetText(t);
    e->layout();
  }
  void lines(int n) {
    std::string t;
    for (int i = 0; i < n; ++i)
      t += "line " + std::to_string(i) + (i + 1 < n ? "\n" : "");
    text(t);
  }
  void send(Event ev) { ASSERT_TRUE(e->mouse(ev)); }
  void send(int x, int y, screen::MouseKind k = screen::MousePress, screen::Mod m = 0) {
    Event ev = click(x, y, k);
    ev.Mod = m;
    send(ev);
  }
  std::pair<int, int> cursor() const { return {e->view.cx, e->view.cy}; }
  // A press and its release, `after` the one before.
  void tap(int x, int y, clicks::clock::duration after = 100ms) {
    now += after;
    send(x, y);
    send(x, y, screen::MouseRelease);
  }
  void doubleClick(int x, int y) {
    tap(x, y, 10s);
    tap(x, y);
  }
};

TEST_F(Mouse, PressPlacesTheCursor) {
  text("a\tb\nhello world\n日本");
  struct Case {
    const char* name;
    int x, y;
    std::pair<int, int> want;
  };
  const Case cases[] = {
      {"on a character", 5, 3, {4, 1}},
      {"past the end of the line", 30, 2, {29, 0}},
      {"inside a tab", 4, 2, {1, 0}},
      {"on the right half of a wide character", 4, 4, {2, 2}},
      {"below the last line", 3, 15, {2, 2}},
  };
  for (const auto& c : cases) {
    send(c.x, c.y);
    EXPECT_EQ(cursor(), c.want) << c.name;
    EXPECT_EQ(e->view.want, e->view.cx) << c.name;
    EXPECT_EQ(e->drag, dragText) << c.name;
    EXPECT_FALSE(e->view.sel) << c.name;
  }
}

TEST_F(Mouse, ShiftExtendsAndDragSelects) {
  text("hello world\nsecond line");
  e->prefix = 'k';
  send(2, 2);
  EXPECT_EQ(e->prefix, 0);
  send(7, 2, screen::MousePress, screen::ModShift);
  EXPECT_TRUE(e->view.hasSel());
  EXPECT_EQ((std::pair<int, int>{e->view.ax, e->view.ay}), (std::pair<int, int>{1, 0}));
  EXPECT_EQ(cursor(), (std::pair<int, int>{6, 0}));
  send(3, 2);  // without Shift the selection goes
  EXPECT_FALSE(e->view.sel);
  send(5, 3, screen::MouseDrag);
  EXPECT_TRUE(e->view.hasSel());
  EXPECT_EQ((std::pair<int, int>{e->view.ax, e->view.ay}), (std::pair<int, int>{2, 0}));
  EXPECT_EQ(cursor(), (std::pair<int, int>{4, 1}));
  send(5, 3, screen::MouseRelease);
  EXPECT_EQ(e->drag, dragNone);
  send(9, 2, screen::MouseDrag);  // a drag after the release follows nothing
  EXPECT_EQ(cursor(), (std::pair<int, int>{4, 1}));
}

// Below the last line the pointer stands for the end of the text: a selection dragged there, or
// extended there with Shift, takes the last line in; one that ends on the last line leaves it
// out, as Shift+Down onto it does.
TEST_F(Mouse, ADragBelowTheLastLineTakesItIn) {
  struct Case {
    const char* name;
    std::function<void(Mouse&)> select;
    const char* selected;
  };
  const Case cases[] = {
      {"a drag below",
       [](Mouse& m) {
         m.send(2, 3);
         m.send(2, 10, screen::MouseDrag);
       },
       "two\nthree\n"},
      {"a drag onto the last line",
       [](Mouse& m) {
         m.send(2, 3);
         m.send(2, 4, screen::MouseDrag);
       },
       "two\n"},
      {"Shift and a press below",
       [](Mouse& m) {
         m.send(1, 2);
         m.send(1, 12, screen::MousePress, screen::ModShift);
       },
       "one\ntwo\nthree\n"},
      {"a double click, then a drag below",
       [](Mouse& m) {
         m.tap(2, 3, 10s);
         m.now += 100ms;
         m.send(2, 3);
         m.send(2, 10, screen::MouseDrag);
       },
       "two\nthree\n"},
      {"a triple click, then a drag onto the last line",
       [](Mouse& m) {
         m.doubleClick(2, 2);
         m.now += 100ms;
         m.send(2, 2);
         m.send(2, 4, screen::MouseDrag);
       },
       "one\ntwo\nthree\n"},
      {"a triple click on the last line, then a drag up",
       [](Mouse& m) {
         m.doubleClick(2, 4);
         m.now += 100ms;
         m.send(2, 4);
         m.send(2, 3, screen::MouseDrag);
       },
       "two\nthree\n"},
  };
  for (const auto& c : cases) {
    text("one\ntwo\nthree");
    c.select(*this);
    EXPECT_EQ(e->Selection(), c.selected) << c.name;
  }
}

TEST_F(Mouse, DraggingPastTheEdgesScrolls) {
  lines(100);
  e->view.scrollTo(50, 0);
  send(3, 5);                     // line 53
  send(3, 0, screen::MouseDrag);  // the menu bar: two lines above the window
  EXPECT_EQ(e->view.cy, 48);
  EXPECT_EQ(e->view.top, 48);
  EXPECT_EQ(e->view.ay, 53);
  send(3, 24, screen::MouseDrag);  // the status line: two lines below the window
  EXPECT_EQ(e->view.cy, 48 + 21 + 1);
  EXPECT_EQ(e->view.top, 50);
  e->view.scrollTo(0, 0);
  send(3, 2);
  send(3, 1, screen::MouseDrag);  // never before line 0
  EXPECT_EQ(e->view.cy, 0);
}

TEST_F(Mouse, WheelScrollsThreeLines) {
  lines(100);
  e->prefix = 'q';
  send(10, 10);
  send(12, 10, screen::MouseDrag);
  send(0, 0, screen::MouseWheelDown);
  EXPECT_EQ(e->prefix, 0);
  EXPECT_EQ(e->view.top, 3);
  EXPECT_EQ(e->view.cy, 8);
  EXPECT_FALSE(e->view.sel);
  send(0, 0, screen::MouseWheelUp);
  send(0, 0, screen::MouseWheelUp);
  EXPECT_EQ(e->view.top, 0);
}

TEST_F(Mouse, VerticalScrollBar) {
  lines(101);
  send(79, 22);  // down arrow
  EXPECT_EQ(e->view.top, 1);
  EXPECT_EQ(e->view.cy, 1);  // pulled into the window
  send(79, 2);               // up arrow
  EXPECT_EQ(e->view.top, 0);
  send(79, 12);  // the track below the thumb (row 3): a page down
  EXPECT_EQ(e->view.top, 21);
  EXPECT_EQ(e->view.cy, 22);
  const int thumb = 3 + e->vThumb();
  send(79, thumb - 1);  // above it
  EXPECT_EQ(e->view.top, 0);
  send(79, 3 + e->vThumb());
  EXPECT_EQ(e->drag, dragVThumb);
  send(79, 21, screen::MouseDrag);  // the last row of the track
  EXPECT_EQ(e->view.cy, 100);
  send(79, 0, screen::MouseDrag);
  EXPECT_EQ(e->view.cy, 0);
  send(79, 12, screen::MouseDrag);  // (100 * 9) / 18
  EXPECT_EQ(e->view.cy, 50);
  EXPECT_FALSE(e->view.sel);
}

TEST_F(Mouse, ThumbDoesNotDragOnATinyScreen) {
  scr.resizeTo(40, 7);
  lines(50);
  send(39, 3);
  EXPECT_EQ(e->drag, dragVThumb);
  send(39, 3, screen::MouseDrag);
  EXPECT_EQ(e->view.cy, 0);
}

TEST_F(Mouse, HorizontalScrollBar) {
  text("short");
  send(78, 23);  // right arrow: scrolls even when the text is narrower than the window
  EXPECT_EQ(e->view.left, 1);
  EXPECT_EQ(e->view.cx, 1);  // kept inside the window
  EXPECT_EQ(e->view.want, 1);
  send(1, 23);
  send(1, 23);
  EXPECT_EQ(e->view.left, 0);
  send(40, 23);  // the track right of the thumb: one window width
  EXPECT_EQ(e->view.left, 78);
  send(5, 23);
  EXPECT_EQ(e->view.left, 0);
  send(2 + e->hThumb(), 23);
  EXPECT_EQ(e->drag, dragHThumb);
  send(77, 23, screen::MouseDrag);  // the track's last cell: column hMax
  EXPECT_EQ(e->view.cx, 255);
  EXPECT_EQ(e->view.want, 255);
  send(40, 23, screen::MouseDrag);  // 255 * 38 / 75
  EXPECT_EQ(e->view.cx, 129);
}

TEST_F(Mouse, FrameWithoutScrollBarsDoesNothing) {
  lines(100);
  e->settings.scrollBars = false;
  send(79, 22);
  send(78, 23);
  EXPECT_EQ(e->view.top, 0);
  EXPECT_EQ(e->view.left, 0);
  EXPECT_EQ(e->drag, dragNone);
}

TEST_F(Mouse, PressOnATitleOpensItsMenu) {
  text("");
  scr.script({rune('x')});
  send(2, 0);  // File, pulled down: x is its Exit
  EXPECT_TRUE(e->quit);
  e->quit = false;
  send(40, 0);  // between titles: nothing
  EXPECT_FALSE(e->quit);
}

TEST_F(Mouse, DoubleClickSelectsTheWordUnderThePointer) {
  struct Case {
    const char* name;
    const char* line;
    int x;  // the column pressed on row 2
    const char* selected;
  };
  const Case cases[] = {
      {"a word", "hello, world", 9, "world"},
      {"its first letter", "hello, world", 1, "hello"},
      {"punctuation one character at a time", "f(), g", 2, "("},
      {"a comma beside a word", "hello, world", 6, ","},
      {"a run of blanks", "a \t b", 3, " \t "},
      {"letters with accents", "héllo wörld", 3, "héllo"},
      {"accents as marks of their letters", "x E\u0301le\u0300ve y", 5, "E\u0301le\u0300ve"},
      {"a mark on a comma goes with the comma", "a,\u0301b", 2, ",\u0301"},
      {"digits and underscores", "x = foo_bar2(1)", 7, "foo_bar2"},
      {"wide characters, on a right half", "日本語 text", 4, "日本語"},
      {"past the end of the line", "word", 10, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text(std::string(c.line) + "\nnext");
    doubleClick(c.x, 2);
    EXPECT_EQ(e->Selection(), c.selected);
    if (*c.selected == 0) {
      EXPECT_EQ(cursor(), (std::pair<int, int>{c.x - 1, 0}));  // placed, as by one click
    } else {
      EXPECT_FALSE(e->view.lineSel(e->doc));
    }
  }
}

TEST_F(Mouse, TripleClickSelectsTheLine) {
  text("one\ntwo words\nlast");
  doubleClick(3, 3);
  tap(3, 3);
  EXPECT_TRUE(e->view.lineSel(e->doc));
  EXPECT_EQ(e->Selection(), "two words\n");
  EXPECT_EQ(e->view.cy, 1);  // on the clicked line: the view does not scroll
  e->Copy();
  EXPECT_EQ(e->clip, U"two words\n");
  EXPECT_TRUE(e->clipLine);
  // The last line has no line end to take.
  doubleClick(2, 4);
  tap(2, 4);
  EXPECT_EQ(e->Selection(), "last");
  tap(2, 4);  // a fourth click is a first one again
  EXPECT_FALSE(e->view.sel);
  // Below the last line there is no word or line under the pointer.
  doubleClick(2, 9);
  tap(2, 9);
  EXPECT_FALSE(e->view.sel);
}

TEST_F(Mouse, ClicksApartInTimeOrPlaceStaySingle) {
  struct Case {
    const char* name;
    std::function<void(Mouse&)> between;  // runs between the first press and the second
    clicks::clock::duration after;
    int x2;
  };
  const Case cases[] = {
      {"too slow", nullptr, 600ms, 3},
      {"on the next cell", nullptr, 100ms, 4},
      {"a drag between", [](Mouse& m) { m.send(5, 2, screen::MouseDrag); }, 100ms, 3},
      {"the wheel between", [](Mouse& m) { m.send(0, 0, screen::MouseWheelDown); }, 100ms, 3},
      {"Shift held", [](Mouse& m) { m.send(3, 2, screen::MousePress, screen::ModShift); }, 100ms,
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text("hello world");
    tap(3, 2, 10s);
    if (c.between) c.between(*this);
    tap(c.x2, 2, c.after);
    EXPECT_EQ(e->Selection(), "") << marked(*e);
    EXPECT_EQ(cursor(), (std::pair<int, int>{c.x2 - 1, 0}));
  }
  text("hello world");
  tap(3, 2, 10s);
  tap(3, 2, 450ms);  // within the interval
  EXPECT_EQ(e->Selection(), "hello");
}

TEST_F(Mouse, DragAfterADoubleClickGoesByWords) {
  text("alpha beta gamma\nnext line");
  now += 10s;
  send(8, 2);
  now += 100ms;
  send(8, 2);                      // beta
  send(14, 2, screen::MouseDrag);  // inside gamma
  EXPECT_EQ(e->Selection(), "beta gamma");
  send(9, 2, screen::MouseDrag);  // back inside beta
  EXPECT_EQ(e->Selection(), "beta");
  send(3, 2, screen::MouseDrag);  // inside alpha
  EXPECT_EQ(e->Selection(), "alpha beta");
  EXPECT_EQ(cursor(), (std::pair<int, int>{0, 0}));
  send(3, 2, screen::MouseRelease);
  EXPECT_EQ(e->drag, dragNone);
}

TEST_F(Mouse, DragAfterATripleClickGoesByLines) {
  lines(10);
  now += 10s;
  for (int i = 0; i < 3; ++i) {
    now += 100ms;
    send(3, 5);  // line 3
  }
  EXPECT_EQ(e->drag, dragLines);
  send(3, 7, screen::MouseDrag);
  EXPECT_EQ(e->view.selLines(e->doc), (std::pair<int, int>{3, 6}));
  send(4, 3, screen::MouseDrag);
  EXPECT_EQ(e->view.selLines(e->doc), (std::pair<int, int>{1, 4}));
  send(4, 5, screen::MouseDrag);
  EXPECT_EQ(e->Selection(), "line 3\n");
}

Event middle(int x, int y) {
  return click(x, y, screen::MouseMiddle);
}

// A middle click pastes the X primary selection at the pointer, as one paste: cleaned as a
// terminal's paste is, one undo step, not in place of the selection.
TEST_F(Mouse, MiddleClickPastesThePrimarySelection) {
  setMarked(*e, "^one| two\nthree");
  const std::string start = e->Text();
  board.primary = "big\r\nX\x07";
  board.text = "the clipboard, not pasted";
  e->prefix = 'k';
  scr.script({middle(5, 2)});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(marked(*e), "one big\nX|two\nthree");
  EXPECT_EQ(e->prefix, 0);
  e->Undo();
  EXPECT_EQ(e->Text(), start);
  EXPECT_FALSE(e->doc.canUndo());

  // Beyond a line's end the gap is filled, as a click would place the cursor there.
  text("ab");
  scr.script({middle(6, 2)});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(marked(*e), "ab   big\nX|");
}

TEST_F(Mouse, MiddleClickWithoutTextUnderItDoesNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> primary;
    int x, y;
  };
  const Case cases[] = {
      {"no primary selection", std::nullopt, 5, 2},
      {"an empty one", "", 5, 2},
      {"the menu bar", "x", 2, 0},
      {"the window's frame", "x", 0, 5},
      {"the vertical scroll bar", "x", 79, 10},
      {"the horizontal scroll bar", "x", 40, 23},
      {"the status line", "x", 5, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setMarked(*e, "ab|c\nd");
    board.primary = c.primary;
    scr.script({middle(c.x, c.y)});
    ASSERT_TRUE(e->Run());
    EXPECT_EQ(marked(*e), "ab|c\nd");
    EXPECT_EQ(e->ui.message, "");
    EXPECT_EQ(e->view.top, 0);
  }
}

TEST_F(Mouse, MiddleClickIsRefusedReadOnly) {
  text("keep");
  e->SetReadOnly();
  board.primary = "x";
  scr.script({middle(2, 2)});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(e->Text(), "keep");
  EXPECT_EQ(e->ui.message, "File is read-only");
}

}  // namespace
}  // namespace editor
