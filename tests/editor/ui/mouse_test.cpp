#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/ui/menu.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::click;
using testsupport::rune;
using testsupport::ScriptedScreen;

// The editing screen on 80 x 25: text in columns 1..78 and rows 2..22, the vertical bar on
// column 79 (arrows on rows 2 and 22), the horizontal bar on row 23 (arrows on columns 1 and 78).
struct Mouse : ::testing::Test {
  ScriptedScreen scr{80, 25};
  std::unique_ptr<Editor> e = Editor::New(&scr, nullptr, {});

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

}  // namespace
}  // namespace editor
