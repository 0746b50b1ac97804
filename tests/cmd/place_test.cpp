#include <gtest/gtest.h>

#include <string>

#include "cmd/edit/cli.h"

namespace shell {
namespace {

// Whatever place is asked for, the cursor ends on a line of the document, at a column within or
// just after its text and at the start of a character, and the window shows it.
TEST(Place, KeepsTheCursorInTheDocumentAndInView) {
  std::string text;
  for (int i = 1; i <= 200; ++i)
    text += "line " + std::to_string(i) + "\n";
  text += "a\tb\n";  // line 201: the tab spans columns 1 to 7
  struct Case {
    int line, col;
    int cy, cx;
  };
  const Case cases[] = {
      {1, 1, 0, 0},      {150, 1, 149, 0},
      {150, 3, 149, 2},  {150, 999, 149, 8},  // past the end of "line 150": just after it
      {9999, 1, 201, 0},  // past the last line: the last line (empty, after the final newline)
      {201, 5, 200, 1},   // inside the tab: where the tab starts
      {201, 9, 200, 8},   // the "b" after the tab
      {201, 99, 200, 9},
  };
  for (const auto& c : cases) {
    auto ed = editor::Editor::New(nullptr, nullptr, {});
    ed->SetText(text);
    place(*ed, c.line, c.col);
    const std::string where = "+" + std::to_string(c.line) + ":" + std::to_string(c.col);
    EXPECT_EQ(ed->view.cy, c.cy) << where;
    EXPECT_EQ(ed->view.cx, c.cx) << where;
    EXPECT_EQ(ed->view.want, ed->view.cx) << where;
    EXPECT_FALSE(ed->view.sel) << where;
    EXPECT_LE(ed->view.top, ed->view.cy) << where;
    EXPECT_LT(ed->view.cy, ed->view.top + ed->view.winH) << where;
    EXPECT_GE(ed->view.top, 0) << where;
    EXPECT_LE(ed->view.left, ed->view.cx) << where;
    EXPECT_LT(ed->view.cx, ed->view.left + ed->view.winW) << where;
  }
}

TEST(Place, ShowsTheLineWithTheTextAroundIt) {
  std::string text;
  for (int i = 1; i <= 200; ++i)
    text += "x\n";
  auto ed = editor::Editor::New(nullptr, nullptr, {});
  ed->SetText(text);
  place(*ed, 100, 1);
  EXPECT_EQ(ed->view.top, 99 - ed->view.winH / 2);
}

}  // namespace
}  // namespace shell
