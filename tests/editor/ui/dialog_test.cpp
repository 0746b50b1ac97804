/*
 * Checks how dialogs answer to keys, from the state left in their items rather than from what is
 * drawn. The lowest level feeds single items to the key functions for text fields and lists; the
 * next moves the focus through a whole dialog; the fixture then sends keys to an editor's dialog
 * handler, which returns an answer and whether the dialog is over. The last test runs the real
 * loop on a scripted screen, with its input ending normally and with a read error. Items are
 * addressed by their index, so the order in which a dialog is filled matters to the checks.
 */
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::alt;
using testsupport::key;
using testsupport::rune;
using testsupport::ScriptedScreen;

// The hot letter comes back in lower case and is 0 when nothing is marked. In "&&&Go" the first
// two "&" make one shown "&" and the third marks the G. The width counts code points, not bytes:
// "Ärger" is 5 wide although its UTF-8 form has 6 bytes.
TEST(HotLetters, MarkAndShownText) {
  struct Case {
    std::string label;
    char32_t hot;
    std::u32string shown;
  };
  const Case cases[] = {
      {"&File", U'f', U"File"},
      {"Save &As...", U'a', U"Save As..."},
      {"E&xit", U'x', U"Exit"},
      {"plain", 0, U"plain"},
      {"trailing&", 0, U"trailing&"},
      {"Fish && Chips", 0, U"Fish & Chips"},  // a doubled "&" is shown once and marks nothing
      {"&&&Go", U'g', U"&Go"},
      {"&Ärger", U'ä', U"Ärger"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hotOf(c.label), c.hot) << c.label;
    EXPECT_EQ(labelText(c.label), c.shown) << c.label;
    EXPECT_EQ(labelWidth(c.label), static_cast<int>(c.shown.size())) << c.label;
  }
}

// Sets neither an answer nor the default and cancel flags; that is enough for tests of letters,
// ids and focus, which never press the button.
item button(std::string label, std::string id) {
  item b;
  b.kind = kindButton;
  b.label = std::move(label);
  b.id = std::move(id);
  return b;
}

// The caret, the scroll offset and the selection keep the item's defaults, so a test that depends
// on them sets them itself.
item field(std::u32string text, int w = 10) {
  item f;
  f.kind = kindTextField;
  f.text = std::move(text);
  f.w = w;
  return f;
}

item labelItem(std::string text) {
  item l;
  l.kind = kindLabel;
  l.label = std::move(text);
  return l;
}

TEST(DialogRecords, HotLettersByIdAndFocus) {
  dialog d;
  d.add(labelItem("&Find What:"));
  d.add(field(U"8"));
  item group;
  group.kind = kindOptionGroup;
  group.options = {"&Up", "&Down", "none"};
  d.add(group);
  d.add(button("OK", "ok"));
  d.add(button("&Help", "help"));
  // Letters come in item order: f from the label, u and d from the options, h from Help. "OK" and
  // the option "none" have no mark and add nothing.
  EXPECT_EQ(d.hotkeys(), U"fudh");
  EXPECT_TRUE(d.items[2]->hasHot(U'd'));
  EXPECT_FALSE(d.items[2]->hasHot(U'n'));
  EXPECT_EQ(d.byID("help"), d.items[4].get());
  EXPECT_EQ(d.byID("nothing"), nullptr);

  d.focus = 3;
  EXPECT_TRUE(d.focusOnButton());
  d.move(1);
  EXPECT_EQ(d.focus, 4);
  d.move(1);  // wraps round past the label onto the field, which is then selected whole
  EXPECT_EQ(d.focus, 1);
  EXPECT_TRUE(d.items[1]->selAll);
  EXPECT_EQ(d.items[1]->cur, 1);
  // Going back from item 1 meets the label at 0, skips it and wraps to the last item, 4.
  d.move(-1);
  EXPECT_EQ(d.focus, 4);
}

// The caret behind the last character needs a cell of its own. With 12 characters and a width of 5
// the view starts at 12 - 5 + 1 = 8 and shows positions 8 to 12.
TEST(DialogRecords, MovingOntoALongFieldShowsItsEnd) {
  dialog d;
  d.add(button("OK", "ok"));
  d.add(field(U"abcdefghijkl", 5));
  d.move(1);
  EXPECT_EQ(d.items[1]->cur, 12);
  EXPECT_EQ(d.items[1]->off, 8);
}

// A text field written as its text with "|" at the caret, and "*" in front when it is selected.
std::string show(const item& f) {
  // Works on a copy, so the item is unchanged. The caret must lie between 0 and the text's length,
  // or insert throws.
  std::u32string s = f.text;
  s.insert(f.cur, U"|");
  return (f.selAll ? "*" : "") + base::utf8::encode(s);
}

TEST(TextKey, EditsAndSelection) {
  struct Case {
    const char* name;
    std::u32string text;
    int cur;
    bool selAll;
    // 0 means no limit: the first case types into a field with maxLen 0 and the letter goes in.
    int maxLen;
    std::vector<Event> keys;
    std::string want;
  };
  // A selection covers the whole text wherever the caret is, so Backspace with the caret at 3 and
  // Delete with it at 0 both leave an empty field. The selection is removed before the length is
  // checked: "12" with a limit of 2 takes a 3 when selected and refuses it when not. An arrow
  // drops the selection and still moves the caret.
  const Case cases[] = {
      {"typing inserts at the caret", U"ac", 1, false, 0, {rune('b')}, "ab|c"},
      {"typing replaces a selection", U"8", 1, true, 0, {rune('4')}, "4|"},
      {"backspace empties a selection", U"abc", 3, true, 0, {key(screen::KeyBackspace)}, "|"},
      {"backspace at the start", U"abc", 0, false, 0, {key(screen::KeyBackspace)}, "|abc"},
      {"backspace", U"abc", 2, false, 0, {key(screen::KeyBackspace)}, "a|c"},
      {"delete empties a selection", U"abc", 0, true, 0, {key(screen::KeyDel)}, "|"},
      {"delete at the end", U"abc", 3, false, 0, {key(screen::KeyDel)}, "abc|"},
      {"delete", U"abc", 1, false, 0, {key(screen::KeyDel)}, "a|c"},
      {"home and end", U"abc", 1, false, 0, {key(screen::KeyEnd)}, "abc|"},
      {"home", U"abc", 2, false, 0, {key(screen::KeyHome)}, "|abc"},
      {"left stops at 0", U"ab", 0, false, 0, {key(screen::KeyLeft)}, "|ab"},
      {"right stops at the end", U"ab", 2, false, 0, {key(screen::KeyRight)}, "ab|"},
      {"an arrow clears the selection", U"ab", 2, true, 0, {key(screen::KeyLeft)}, "a|b"},
      {"a full field ignores more", U"12", 2, false, 2, {rune('3')}, "12|"},
      {"a selected full field is replaced", U"12", 2, true, 2, {rune('3')}, "3|"},
      {"ctrl keys are ignored", U"ab", 2, true, 0, {testsupport::ctrl('x')}, "*ab|"},
      {"other keys keep the selection", U"ab", 2, true, 0, {key(screen::KeyF5)}, "*ab|"},
  };
  for (const auto& c : cases) {
    item f = field(c.text);
    f.cur = c.cur;
    f.selAll = c.selAll;
    f.maxLen = c.maxLen;
    for (const Event& e : c.keys)
      textKey(f, e);
    EXPECT_EQ(show(f), c.want) << c.name;
  }
}

// End puts the caret at 8, and 8 - 4 + 1 = 5 is the first visible position. Home moves the caret
// left of the view, which must scroll back to 0.
TEST(TextKey, ViewFollowsTheCaret) {
  item f = field(U"abcdefgh", 4);
  f.cur = 0;
  textKey(f, key(screen::KeyEnd));
  EXPECT_EQ(f.off, 5);  // the caret sits in the last visible cell
  textKey(f, key(screen::KeyHome));
  EXPECT_EQ(f.off, 0);
}

// Here h is the number of visible rows. The first visible entry, ltop, is left to the caller,
// which must keep the pick within the h rows from it.
item listOf(std::vector<std::string> entries, int h, int pick = 0) {
  item l;
  l.kind = kindListBox;
  l.list = std::move(entries);
  l.h = h;
  l.w = 12;
  l.pick = pick;
  return l;
}

TEST(ListKey, MovesPicksAndScrolls) {
  struct Case {
    const char* name;
    std::vector<std::string> list;
    int h, pick, ltop;
    std::vector<Event> keys;
    int wantPick, wantTop;
  };
  const std::vector<std::string> seven = {"1", "2", "3", "4", "5", "6", "7"};
  const std::vector<std::string> files = {"a.txt", "b.txt", "B.doc"};
  // A page is h entries: from 0 with h = 5 the pick becomes 5, and the top moves only as far as
  // needed, to 5 - 5 + 1 = 1. Page up from 6 gives 1, which is above the old top of 2 and so
  // becomes the top. A letter search starts behind the pick: from 1 it finds "B.doc" at 2, and the
  // next b passes the end and returns to 1.
  const Case cases[] = {
      {"letter searches after the pick", files, 5, 1, 0, {rune('b')}, 2, 0},
      {"and wraps round to the pick", files, 5, 1, 0, {rune('b'), rune('b')}, 1, 0},
      {"upper case letters match too", files, 5, 0, 0, {rune('B')}, 1, 0},
      {"a letter without a match", files, 5, 1, 0, {rune('z')}, 1, 0},
      {"page down", seven, 5, 0, 0, {key(screen::KeyPgDn)}, 5, 1},
      {"page down stops at the end", seven, 5, 5, 1, {key(screen::KeyPgDn)}, 6, 2},
      {"page up", seven, 5, 6, 2, {key(screen::KeyPgUp)}, 1, 1},
      {"up at the top", seven, 5, 0, 0, {key(screen::KeyUp)}, 0, 0},
      {"down", seven, 5, 4, 0, {key(screen::KeyDown)}, 5, 1},
      {"end", seven, 3, 0, 0, {key(screen::KeyEnd)}, 6, 4},
      {"home", seven, 3, 6, 4, {key(screen::KeyHome)}, 0, 0},
  };
  for (const auto& c : cases) {
    item l = listOf(c.list, c.h, c.pick);
    l.ltop = c.ltop;
    for (const Event& e : c.keys)
      listKey(l, e);
    EXPECT_EQ(l.pick, c.wantPick) << c.name;
    EXPECT_EQ(l.ltop, c.wantTop) << c.name;
  }
}

// Up on the first entry leaves the pick at 0 and must stay silent. In an empty list Down has
// nowhere to go: the pick stays 0 though no entry 0 exists, so the callback must not run there
// either.
TEST(ListKey, OnPickOnlyWhenThePickChanges) {
  int picks = 0;
  item l = listOf({"a", "b"}, 2);
  l.onPick = [&] { ++picks; };
  listKey(l, key(screen::KeyUp));
  EXPECT_EQ(picks, 0);
  listKey(l, key(screen::KeyDown));
  EXPECT_EQ(picks, 1);
  item empty = listOf({}, 2);
  empty.onPick = [&] { ++picks; };
  listKey(empty, key(screen::KeyDown));
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(empty.pick, 0);
}

// A Find-like dialog: a label with a hot letter, a field, a check box, an option group and
// three buttons.
struct FindLike {
  dialog d;
  // The tests use the resulting indices: 0 label, 1 field, 2 check box, 3 option group, 4 OK, 5
  // Cancel, 6 Help. An item added anywhere but at the end shifts them.
  FindLike(Editor& e) {
    d.w = 50;
    d.h = 12;
    d.add(labelItem("&Find What:"));
    item f = field(U"old");
    f.x = 14;
    f.id = "what";
    d.add(f);
    item c;
    c.kind = kindCheckBox;
    c.label = "&Match Case";
    c.y = 3;
    c.id = "case";
    d.add(c);
    item g;
    g.kind = kindOptionGroup;
    g.options = {"&Up", "&Down"};
    g.y = 4;
    g.x = 20;
    g.id = "dir";
    d.add(g);
    // Needs w and h set beforehand, because the row is centred in the width and placed by the
    // height.
    e.buttons(d, {okButton, cancelButton, helpButton});
    d.focus = 1;
  }
};

struct DialogKeys : ::testing::Test {
  // Declared before the editor, which holds its address: the screen is built first and destroyed
  // last.
  ScriptedScreen scr;
  std::unique_ptr<Editor> e = Editor::New(&scr, nullptr, {});
  // Calls the key handler directly, with no loop and no drawing, and returns the result of the
  // last key sent.
  std::pair<answer, bool> press(dialog& d, std::vector<Event> keys) {
    std::pair<answer, bool> r;
    for (const Event& k : keys) {
      r = e->dialogKey(d, k);
      // Stops at the key that ends the dialog, so that a later key can't overwrite its answer.
      if (r.second) break;
    }
    return r;
  }
};

TEST_F(DialogKeys, EnterEscAndButtons) {
  using R = std::pair<answer, bool>;
  struct Case {
    const char* name;
    int focus;
    std::vector<Event> keys;
    R want;
  };
  // The number after the name is the focused item. The same letter depends on it: h on the OK
  // button acts as Alt+H and answers help, while in the field it is only typed. "Cancel" carries
  // no mark, so c finds nothing.
  const Case cases[] = {
      {"enter on a field gives the default", 1, {key(screen::KeyEnter)}, R{answer::ok, true}},
      {"enter on a button gives its answer", 6, {key(screen::KeyEnter)}, R{answer::help, true}},
      {"esc cancels", 1, {key(screen::KeyEsc)}, R{answer::cancel, true}},
      {"space on a button", 5, {rune(' ')}, R{answer::cancel, true}},
      {"a letter on a button works as Alt", 4, {rune('h')}, R{answer::help, true}},
      {"a button without a mark has no letter", 4, {rune('c')}, R{answer::none, false}},
      {"a letter without a hot item", 4, {rune('x')}, R{answer::none, false}},
      {"alt and a button's letter", 1, {alt('h')}, R{answer::help, true}},
      {"alt and an upper-case letter", 1, {alt('H')}, R{answer::help, true}},
      {"typing in a field", 1, {rune('h')}, R{answer::none, false}},
  };
  for (const auto& c : cases) {
    // A new dialog for each case, since keys change focus and text.
    FindLike f(*e);
    f.d.focus = c.focus;
    EXPECT_EQ(press(f.d, c.keys), c.want) << c.name;
  }
}

// With no default button to ask, Enter still ends the dialog with ok.
TEST_F(DialogKeys, EnterWithoutButtonsIsOk) {
  dialog d;
  d.add(field(U"x"));
  EXPECT_EQ(press(d, {key(screen::KeyEnter)}), (std::pair<answer, bool>{answer::ok, true}));
}

TEST_F(DialogKeys, OnEnterCanKeepTheDialogOpen) {
  FindLike f(*e);
  int calls = 0;
  // True means that Enter has been dealt with and the dialog stays; false lets it go on to the
  // default button. The first call returns true, the second false.
  f.d.items[1]->onEnter = [&] { return ++calls == 1; };
  EXPECT_FALSE(press(f.d, {key(screen::KeyEnter)}).second);
  EXPECT_EQ(press(f.d, {key(screen::KeyEnter)}), (std::pair<answer, bool>{answer::ok, true}));
  EXPECT_EQ(calls, 2);
}

TEST_F(DialogKeys, TabOrderSkipsLabelsAndWraps) {
  FindLike f(*e);
  std::vector<int> order;
  for (int i = 0; i < 7; ++i) {
    press(f.d, {key(screen::KeyTab)});
    order.push_back(f.d.focus);
  }
  // The option group is one stop however many options it has. Shift+Tab then goes from 2 to 1 and,
  // past the label, to 6.
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 5, 6, 1, 2}));
  press(f.d, {key(screen::KeyTab, screen::ModShift)});
  press(f.d, {key(screen::KeyTab, screen::ModShift)});
  EXPECT_EQ(f.d.focus, 6);
}

// Tab from the last button wraps to the field and selects it, so the 4 replaces the 8 instead of
// making "84".
TEST_F(DialogKeys, TabSelectsAFieldAndTypingReplacesIt) {
  FindLike f(*e);
  f.d.items[1]->text = U"8";
  f.d.focus = 6;
  press(f.d, {key(screen::KeyTab), rune('4')});
  EXPECT_EQ(f.d.items[1]->text, U"4");
}

TEST_F(DialogKeys, HotLettersOfControls) {
  FindLike f(*e);
  // Cleared so that the last check can show that arriving by a label's letter selects nothing,
  // unlike arriving by Tab.
  f.d.items[1]->selAll = false;
  // One key does both: it moves the focus to the check box and toggles it.
  press(f.d, {alt('m')});
  EXPECT_EQ(f.d.focus, 2);
  EXPECT_TRUE(f.d.items[2]->checked);
  press(f.d, {rune('m')});  // on a check box a plain letter is its Alt form
  EXPECT_FALSE(f.d.items[2]->checked);
  press(f.d, {rune(' ')});
  EXPECT_TRUE(f.d.items[2]->checked);
  press(f.d, {alt('d')});
  EXPECT_EQ(f.d.focus, 3);
  EXPECT_EQ(f.d.items[3]->choice, 1);
  // A label's letter gives the focus to the control after it, without selecting a field.
  press(f.d, {alt('f')});
  EXPECT_EQ(f.d.focus, 1);
  EXPECT_FALSE(f.d.items[1]->selAll);
}

// On an option group the arrows change the choice and wrap among its options; on buttons they move
// the focus. Two steps left from Cancel therefore pass OK and leave the row for the option group
// at 3.
TEST_F(DialogKeys, ArrowsOnOptionsAndButtons) {
  FindLike f(*e);
  f.d.focus = 3;
  press(f.d, {key(screen::KeyDown)});
  EXPECT_EQ(f.d.items[3]->choice, 1);
  press(f.d, {key(screen::KeyRight)});
  EXPECT_EQ(f.d.items[3]->choice, 0);  // wraps round
  press(f.d, {key(screen::KeyUp)});
  EXPECT_EQ(f.d.items[3]->choice, 1);
  f.d.focus = 4;
  press(f.d, {key(screen::KeyRight)});
  EXPECT_EQ(f.d.focus, 5);
  press(f.d, {key(screen::KeyLeft), key(screen::KeyLeft)});
  EXPECT_EQ(f.d.focus, 3);
}

// Each button takes its shown label plus 7 columns: 4 for the brackets and their blanks, 3 for the
// gap. The "&" of "&Help" is not counted, though the stored label keeps it. From 4 the next ones
// follow at 4 + 9 = 13 and 13 + 13 = 26; the row is y = 9 - 3 = 6.
TEST_F(DialogKeys, ButtonsRowIsCentredWithAnswers) {
  dialog d;
  d.w = 40;
  d.h = 9;
  e->buttons(d, {okButton, cancelButton, helpButton});
  ASSERT_EQ(d.items.size(), 3u);
  // S = (2 + 7) + (6 + 7) + (4 + 7) = 33; the row starts at (40 - 33 + 1) / 2 = 4.
  const int xs[] = {4, 13, 26};
  const answer says[] = {answer::ok, answer::cancel, answer::help};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.items[i]->x, xs[i]);
    EXPECT_EQ(d.items[i]->y, 6);
    EXPECT_EQ(d.items[i]->says, says[i]);
    EXPECT_EQ(d.items[i]->label, std::string(std::array{"OK", "Cancel", "&Help"}[i]));
    EXPECT_EQ(d.items[i]->def, i == 0);
    EXPECT_EQ(d.items[i]->cancel, i == 1);
  }
}

TEST(RunDialog, EndsWithTheKeyAndReportsTerminalErrors) {
  ScriptedScreen scr;
  scr.script({key(screen::KeyTab), rune('c')});
  auto e = Editor::New(&scr, nullptr, {});
  EXPECT_EQ(e->msgBox("Question", {"Save it?"}, {okButton, cancelButton}), answer::cancel);
  EXPECT_EQ(scr.pending(), 0u);

  // A read error also yields the answer cancel, so the answer alone can't tell it from a user's
  // cancel; the status beside it carries the error.
  scr.failInput({base::ErrorKind::Other, "read failed"});
  dialog d;
  e->buttons(d, {okButton});
  auto [said, st] = e->runDialog(d);
  EXPECT_EQ(said, answer::cancel);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, "read failed");
}

}  // namespace
}  // namespace editor
