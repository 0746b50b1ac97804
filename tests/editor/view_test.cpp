// The view follows the cursor whatever moved it: edits, pastes, cuts and size changes, run through
// the event loop as a user meets them.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::ctrl;
using testsupport::key;
using testsupport::ScriptedScreen;
using testsupport::typed;

std::string lines(int n, const std::string& each) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += (i ? "\n" : "") + each;
  return s;
}

// The cursor is inside the text area, and so is the cell the screen was told to show it in.
void expectInView(const Editor& e, const ScriptedScreen& scr) {
  EXPECT_LE(e.view.top, e.view.cy);
  EXPECT_LT(e.view.cy, e.view.top + e.view.winH);
  EXPECT_LE(e.view.left, e.view.cx);
  EXPECT_LT(e.view.cx, e.view.left + e.view.winW);
  const auto c = scr.cursor();
  EXPECT_GE(c.x, 1);
  EXPECT_LE(c.x, e.ui.cols - 2);
  EXPECT_GE(c.y, 2);
  EXPECT_LE(c.y, e.ui.rows - 3);
}

Event paste(const std::string& text) {
  Event e;
  e.Key = screen::KeyPaste;
  e.Text = text;
  return e;
}

TEST(View, FollowsEveryKindOfChange) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Event> keys;
    std::string shown;  // text that the final frame must show
  };
  const Case cases[] = {
      {"typing past the right edge", "", typed(std::string(100, 'a') + "XYZ"), "aaaXYZ"},
      {"enter on the last visible row", lines(21, "x"),
       std::vector<Event>{key(screen::KeyEnd, screen::ModCtrl), key(screen::KeyEnter)} +
           typed("new"),
       "new"},
      {"backspace at the start of the top visible row",
       lines(60, "row"),
       {key(screen::KeyPgDn), key(screen::KeyHome), key(screen::KeyBackspace)},
       "rowrow"},
      {"backspace after scrolling a window width right",
       "abc",
       {key(screen::KeyPgDn, screen::ModCtrl), key(screen::KeyBackspace)},
       ""},
      {"pasting 40 lines", "", {paste(lines(39, "pasted") + "\nlast")}, "last"},
      {"cutting a large selection", lines(80, "line"),
       std::vector<Event>{key(screen::KeyPgDn), key(screen::KeyPgDn), key(screen::KeyPgDn)} +
           std::vector<Event>{ctrl('a'), ctrl('x')} + typed("left"),
       "left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedScreen scr(80, 25);
    scr.script(c.keys);
    auto e = Editor::New(&scr, nullptr, {});
    e->SetText(c.text);
    ASSERT_TRUE(e->Run());
    expectInView(*e, scr);
    EXPECT_NE(scr.text().find(c.shown), std::string::npos) << scr.text();
  }
}

TEST(View, ResizeBringsTheCursorBackAndLeavesNoNeedlessBlankColumns) {
  ScriptedScreen scr(80, 25);
  scr.script(typed(std::string(70, 'a') + "Z") +
             std::vector<Event>{testsupport::resizeEvent(40, 10)});
  auto e = Editor::New(&scr, nullptr, {});
  e->SetText(lines(30, ""));
  ASSERT_TRUE(e->Run());
  expectInView(*e, scr);
  EXPECT_EQ(e->view.left, 71 - 38 + 1);

  // Grown back, the whole line fits again: nothing stays scrolled off to the left.
  scr.script({testsupport::resizeEvent(80, 25)});
  ASSERT_TRUE(e->Run());
  expectInView(*e, scr);
  EXPECT_EQ(e->view.left, 0);
  EXPECT_NE(scr.row(2).find(std::string(70, 'a') + "Z"), std::string::npos);
}

}  // namespace
}  // namespace editor
