#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "support/fake_clipboard.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::click;
using testsupport::FakeClipboard;
using testsupport::ScriptedScreen;

// A 40 x 12 dialog on an 80 x 25 screen has its corner at (20, 6).
struct DialogMouse : ::testing::Test {
  ScriptedScreen scr{80, 25};
  std::unique_ptr<Editor> e = Editor::New(&scr, nullptr, {});
  dialog d;
  int picks = 0;

  void SetUp() override {
    e->layout();
    d.w = 40;
    d.h = 12;
    item f;
    f.kind = kindTextField;
    f.x = 14;
    f.y = 1;
    f.w = 10;
    f.text = U"hello";
    f.selAll = true;
    d.add(f);  // text on row 8, columns 35..44
    item c;
    c.kind = kindCheckBox;
    c.y = 3;
    c.label = "&Match Case";
    d.add(c);  // row 10, columns 21..34 with its mark
    item g;
    g.kind = kindOptionGroup;
    g.x = 20;
    g.y = 3;
    g.options = {"&Up", "&Down"};
    d.add(g);  // rows 10 and 11 from column 41
    item l;
    l.kind = kindListBox;
    l.y = 5;
    l.w = 10;
    l.h = 3;
    l.list = {"a", "b", "c", "d", "e"};
    l.ltop = 1;
    l.onPick = [this] { ++picks; };
    d.add(l);                                 // rows 12..14, columns 21..30
    e->buttons(d, {okButton, cancelButton});  // row 16: "< OK >" at 30..35, "< Cancel >" at 39..48
  }
  std::pair<answer, bool> at(int x, int y, screen::MouseKind k = screen::MousePress) {
    return e->dialogMouse(d, click(x, y, k));
  }
};

TEST_F(DialogMouse, TextFieldTakesTheCaret) {
  d.focus = 4;
  at(37, 8);
  EXPECT_EQ(d.focus, 0);
  EXPECT_EQ(d.items[0]->cur, 2);
  EXPECT_FALSE(d.items[0]->selAll);
  at(44, 8);  // past the end of the text
  EXPECT_EQ(d.items[0]->cur, 5);
  d.focus = 4;
  at(45, 8);  // on the frame
  EXPECT_EQ(d.focus, 4);
}

TEST_F(DialogMouse, CheckBoxAndOptions) {
  at(34, 10);  // the last cell of the label
  EXPECT_TRUE(d.items[1]->checked);
  EXPECT_EQ(d.focus, 1);
  at(35, 10);  // right of it
  EXPECT_TRUE(d.items[1]->checked);
  at(21, 10);
  EXPECT_FALSE(d.items[1]->checked);
  at(48, 11);  // "( ) Down" ends at column 48
  EXPECT_EQ(d.items[2]->choice, 1);
  EXPECT_EQ(d.focus, 2);
  at(47, 10);  // right of "( ) Up"
  EXPECT_EQ(d.items[2]->choice, 1);
}

TEST_F(DialogMouse, ListPicksAndTheWheelScrolls) {
  at(22, 13);
  EXPECT_EQ(d.focus, 3);
  EXPECT_EQ(d.items[3]->pick, 2);
  EXPECT_EQ(picks, 1);
  at(22, 13);  // the same entry again: no change, no call
  EXPECT_EQ(picks, 1);
  at(22, 15);  // below the list's last row
  EXPECT_EQ(d.items[3]->pick, 2);
  at(22, 13, screen::MouseWheelDown);
  EXPECT_EQ(d.items[3]->pick, 3);
  EXPECT_EQ(picks, 2);
  at(22, 13, screen::MouseWheelUp);
  at(22, 13, screen::MouseWheelUp);
  at(22, 13, screen::MouseWheelUp);
  EXPECT_EQ(d.items[3]->pick, 0);
  EXPECT_EQ(d.items[3]->ltop, 0);
  // The wheel does nothing when the focus is not on a list.
  d.focus = 0;
  at(22, 13, screen::MouseWheelDown);
  EXPECT_EQ(d.items[3]->pick, 0);
}

TEST_F(DialogMouse, ButtonsEndTheDialog) {
  using R = std::pair<answer, bool>;
  EXPECT_EQ(at(30, 16), (R{answer::ok, true}));
  EXPECT_EQ(at(48, 16), (R{answer::cancel, true}));
  EXPECT_EQ(at(49, 16), (R{answer::none, false}));
  EXPECT_EQ(at(30, 16, screen::MouseRelease), (R{answer::none, false}));
  EXPECT_EQ(at(30, 16, screen::MouseDrag), (R{answer::none, false}));
}

TEST_F(DialogMouse, RunDialogEndsOnAButtonPress) {
  scr.script({click(37, 8), click(48, 16)});
  auto [said, st] = e->runDialog(d);
  EXPECT_TRUE(st);
  EXPECT_EQ(said, answer::cancel);
  EXPECT_EQ(d.items[0]->cur, 2);
}

// A middle click on a field pastes the X primary selection's first line at the pointer, as a
// paste does there; anywhere else, or without a selection to read, nothing happens.
TEST_F(DialogMouse, MiddleClickPastesIntoAField) {
  struct Case {
    const char* name;
    std::optional<std::string> primary;
    int x, y;
    int maxLen;
    std::u32string text;
    int focus, cur;
  };
  const Case cases[] = {
      {"at the pointer, not over the selected text", "two", 37, 8, 0, U"hetwollo", 0, 5},
      {"its first line", "two\r\nthree", 37, 8, 0, U"hetwollo", 0, 5},
      {"cut to the field's length", "two", 37, 8, 7, U"hetwllo", 0, 4},
      {"no primary selection", std::nullopt, 37, 8, 0, U"hello", 4, 0},
      {"on the field's frame", "two", 45, 8, 0, U"hello", 4, 0},
      {"on a check box", "two", 21, 10, 0, U"hello", 4, 0},
  };
  FakeClipboard board;
  e->opts.Clipboard = &board;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    item& f = *d.items[0];
    f.text = U"hello";
    f.cur = 0;
    f.selAll = true;
    f.maxLen = c.maxLen;
    d.focus = 4;
    board.primary = c.primary;
    EXPECT_EQ(at(c.x, c.y, screen::MouseMiddle), (std::pair<answer, bool>{}));
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(d.focus, c.focus);
    if (c.focus == 0) {
      EXPECT_EQ(f.cur, c.cur);
      EXPECT_FALSE(f.selAll);
    } else {
      EXPECT_TRUE(f.selAll);
    }
    EXPECT_FALSE(d.items[1]->checked);
  }
  // Through the dialog's loop, as the terminal reports it.
  board.primary = "two";
  d.items[0]->text = U"hello";
  scr.script({click(37, 8, screen::MouseMiddle), click(30, 16)});
  EXPECT_EQ(e->runDialog(d).first, answer::ok);
  EXPECT_EQ(d.items[0]->text, U"hetwollo");
}

}  // namespace
}  // namespace editor
