#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::alt;
using testsupport::click;
using testsupport::key;
using testsupport::rune;
using testsupport::ScriptedScreen;

enum { File, Edit, Search, Opts, Help };

// A screen of a terminal that sends Ctrl+Shift+letters, Ctrl+H and their like as themselves.
screen::Caps exactKeys() {
  return {16, false, false, true};
}

std::unique_ptr<Editor> editorOn(ScriptedScreen& scr, KeyMode keys = KeysModern) {
  auto e = Editor::New(&scr, nullptr, {});
  e->settings.keys = keys;
  e->layout();
  return e;
}

TEST(MenuBar, TitlesAndBoxes) {
  ScriptedScreen scr(80, 25);
  auto e = editorOn(scr);
  EXPECT_EQ(e->menuX(menus()), (std::vector<int>{1, 7, 13, 21, 73}));
  struct Case {
    KeyMode keys;
    bool exact;
    int cols, menu, x, w;
  };
  // The width follows the keys shown, which follow the terminal.
  const Case cases[] = {
      {KeysModern, true, 80, File, 1, 29},   // "Save As..." 10 + "Ctrl+Shift+S" 12 + 3, + 4
      {KeysModern, false, 80, File, 1, 25},  // "Save As..." 10 + "Ctrl+K,S" 8 + 3, + 4
      {KeysWordStar, true, 80, File, 1, 14},
      {KeysWordStar, false, 80, File, 1, 14},
      {KeysModern, false, 80, Edit, 7, 26},
      {KeysWordStar, true, 80, Edit, 7, 25},   // "Redo" and "Shift+Alt+Bksp"
      {KeysWordStar, false, 80, Edit, 7, 21},  // Redo without a key: "Paste" and "Shift+Ins"
      {KeysModern, true, 80, Search, 13, 28},
      {KeysModern, false, 80, Search, 13, 28},  // "Replace..." with "Ctrl+R" is not the widest
      {KeysModern, false, 80, Opts, 21, 14},
      {KeysModern, false, 80, Help, 59, 19},  // moved left to leave room for the shadow
      {KeysModern, false, 20, Help, -1, 19},
  };
  for (const auto& c : cases) {
    ScriptedScreen s(c.cols, 25, {16, false, false, c.exact});
    auto ed = editorOn(s, c.keys);
    EXPECT_EQ(ed->menuGeometry(menus(), c.menu), (std::pair<int, int>{c.x, c.w}))
        << c.menu << " " << c.cols << (c.exact ? " exact" : "");
  }
}

// The shortcut of the scheme in force, as the terminal can send it: a key that arrives as another
// gives way to one that runs the same command, or to none.
TEST(MenuBar, ShortcutOfTheSchemeInForce) {
  struct Case {
    KeyMode keys;
    bool exact;
    int menu, item;
    const char* want;
  };
  const Case cases[] = {
      {KeysModern, false, Edit, 0, "Ctrl+Z"},   {KeysWordStar, false, Edit, 0, "Alt+Bksp"},
      {KeysWordStar, false, File, 0, ""},       {KeysModern, true, File, 3, "Ctrl+Shift+S"},
      {KeysModern, false, File, 3, "Ctrl+K,S"}, {KeysModern, true, Search, 3, "Ctrl+H"},
      {KeysModern, false, Search, 3, "Ctrl+R"}, {KeysWordStar, true, Edit, 1, "Shift+Alt+Bksp"},
      {KeysWordStar, false, Edit, 1, ""},  // it would come as Alt+Backspace, which undoes
      {KeysModern, false, Edit, 1, "Ctrl+Y"},
  };
  for (const Case& c : cases) {
    ScriptedScreen scr(80, 25, {16, false, false, c.exact});
    auto e = editorOn(scr, c.keys);
    EXPECT_EQ(e->keyOf(menus()[c.menu].items[c.item]), c.want)
        << menus()[c.menu].items[c.item].label << (c.exact ? " exact" : "");
  }
}

TEST(MenuBar, WalkingItemsSkipsSeparators) {
  const menu& edit = menus()[Edit];
  EXPECT_EQ(firstItem(edit), 0);
  EXPECT_EQ(nextItem(edit, 0, -1), 9);  // Up from Undo: Go To Line...
  EXPECT_EQ(nextItem(edit, 1, 1), 3);   // Down from Redo: Cut
  EXPECT_EQ(nextItem(edit, 9, 1), 0);
  menuItem line;
  line.sep = true;
  EXPECT_EQ(firstItem(menu{"x", {line}}), 0);
}

TEST(MenuBar, HotLettersAndTopics) {
  const auto& ms = menus();
  EXPECT_EQ(menuWithHot(ms, U'f'), File);
  EXPECT_EQ(menuWithHot(ms, U'h'), Help);
  EXPECT_EQ(menuWithHot(ms, U'x'), -1);
  EXPECT_EQ(menuHotkeys(ms, File, false), U"fesoh");
  EXPECT_EQ(menuHotkeys(ms, File, true), U"fesohnosapx");
  EXPECT_EQ(menuTopic(ms[File], 3, true), "Save As");
  EXPECT_EQ(menuTopic(ms[Search], 0, true), "Find");
  EXPECT_EQ(menuTopic(ms[Edit], 9, true), "Go To Line");
  EXPECT_EQ(menuTopic(ms[Opts], 0, false), "Options menu");
}

TEST(MenuBar, EnableConditions) {
  ScriptedScreen scr;
  auto e = editorOn(scr);
  const auto& edit = menus()[Edit].items;
  auto on = [&](int i) { return e->enabled(edit[i]); };
  EXPECT_FALSE(on(0));  // Undo with nothing to undo
  EXPECT_FALSE(on(1));
  EXPECT_FALSE(on(3));  // Cut, Copy, Clear without a selection
  EXPECT_FALSE(on(4));
  EXPECT_FALSE(on(5));  // Paste with an empty clip and no system clipboard
  EXPECT_FALSE(on(6));
  EXPECT_TRUE(on(8));
  e->view.select(0, 0, 2, 0);
  e->clip.push_back(U'x');  // (assigning a literal trips a false -Wrestrict in g++ 12)
  EXPECT_TRUE(on(3));
  EXPECT_TRUE(on(5));
  EXPECT_TRUE(on(6));
  e->view.toColumn(0);  // the flag alone is no selection
  EXPECT_FALSE(on(3));
}

// Runs the menu loop from an entry point over a script; the loop's result tells whether it closed
// (no error) or was still open when the script ran out (end of input).
struct MenuLoop : ::testing::Test {
  ScriptedScreen scr;
  std::unique_ptr<Editor> e = editorOn(scr);

  // Leaves one change to undo: the text "ab" typed over an empty document.
  void typeSomething() {
    ASSERT_TRUE(e->handle(rune('a')));
    ASSERT_TRUE(e->handle(rune('b')));
  }
  bool closed(int first, bool pulled, std::vector<Event> script) {
    scr.script(std::move(script));
    auto st = e->menuLoop(first, pulled);
    if (!st) {
      EXPECT_TRUE(screen::IsEndOfInput(st.error())) << st.error().text;
    }
    return st.has_value();
  }
};

TEST_F(MenuLoop, ClosingKeys) {
  EXPECT_TRUE(closed(File, false, {key(screen::KeyEsc)}));
  EXPECT_TRUE(closed(File, true, {key(screen::KeyEsc)}));  // all at once, not back to the bar
  EXPECT_TRUE(closed(File, true, {key(screen::KeyAltTap)}));
  EXPECT_TRUE(closed(File, false, {key(screen::KeyF10)}));
  EXPECT_FALSE(closed(File, true, {key(screen::KeyF10)}));
  EXPECT_TRUE(closed(File, true, {key(screen::KeyF1)}));
  EXPECT_FALSE(closed(File, false, {rune('z'), key(screen::KeyDown), rune('x', screen::ModCtrl)}));
}

TEST_F(MenuLoop, ArrowsAndEnterRunTheHighlightedItem) {
  // Down from New passes Open, Save, Save As, skips the separators, and reaches Exit.
  EXPECT_TRUE(closed(File, true,
                     {key(screen::KeyDown), key(screen::KeyDown), key(screen::KeyDown),
                      key(screen::KeyDown), key(screen::KeyDown), key(screen::KeyEnter)}));
  EXPECT_TRUE(e->quit);
  e->quit = false;
  EXPECT_TRUE(
      closed(File, false, {key(screen::KeyEnter), key(screen::KeyUp), key(screen::KeyEnter)}));
  EXPECT_TRUE(e->quit);
  e->quit = false;
  // Left from File wraps to Help, Right back to File; the box stays pulled down.
  EXPECT_TRUE(closed(File, true, {key(screen::KeyLeft), key(screen::KeyRight), rune('x')}));
  EXPECT_TRUE(e->quit);
}

TEST_F(MenuLoop, HotLetters) {
  typeSomething();
  // Alt and a title's letter switches menus even while one is pulled down.
  // Exit asks about the typed text first; No leaves without saving.
  EXPECT_TRUE(closed(Edit, true, {alt('f'), rune('x'), rune('n')}));
  EXPECT_TRUE(e->quit);
  // Without Alt a letter in a pulled-down menu is an item's, not a title's.
  EXPECT_FALSE(closed(Edit, true, {rune('f')}));
  // On the bar a plain letter pulls its menu down.
  EXPECT_TRUE(closed(File, false, {rune('E'), rune('u')}));
  EXPECT_EQ(e->Text(), "");
}

// On a Russian layout the keys of the menus' letters type Cyrillic letters; the console names
// the key beside the character.
TEST_F(MenuLoop, HotLettersByTheirKeysOnAnotherLayout) {
  auto onKey = [](char32_t c, char letter) {
    Event e = rune(c);
    e.Letter = letter;
    return e;
  };
  typeSomething();
  // The bar lit, the key of E pulls Edit down, and the key of U undoes.
  EXPECT_TRUE(closed(File, false, {onKey(U'у', 'e'), onKey(U'г', 'u')}));
  EXPECT_EQ(e->Text(), "");
  // A key that is no hot letter does nothing.
  EXPECT_FALSE(closed(File, false, {onKey(U'я', 'z')}));
}

TEST_F(MenuLoop, DisabledItemsCannotRun) {
  typeSomething();
  e->Undo();
  e->undone = false;
  e->Redo();
  e->undone = false;
  ASSERT_EQ(e->Text(), "ab");
  // Redo is disabled: neither Enter nor its letter runs it, and the menu stays.
  EXPECT_FALSE(closed(Edit, true, {key(screen::KeyDown), key(screen::KeyEnter), rune('d')}));
  EXPECT_EQ(e->Text(), "ab");
  EXPECT_TRUE(closed(Edit, true, {rune('u')}));
  EXPECT_EQ(e->Text(), "");
  EXPECT_FALSE(closed(Edit, true, {rune('u')}));
}

TEST_F(MenuLoop, MouseOpensAndRuns) {
  typeSomething();
  // Press on the Edit title, press on Undo's row, release on it.
  EXPECT_TRUE(closed(File, false, {click(8, 0), click(9, 2), click(9, 2, screen::MouseRelease)}));
  EXPECT_EQ(e->Text(), "");
  // A press outside the bar and the box closes the menus without running anything.
  EXPECT_TRUE(closed(File, true, {click(60, 12)}));
  // Pressing the open menu's title closes its box but keeps the bar.
  EXPECT_FALSE(closed(File, true, {click(2, 0)}));
}

TEST_F(MenuLoop, ChoosingDropsAnEmptySelection) {
  e->view.select(0, 0, 0, 0);
  EXPECT_TRUE(closed(Help, true, {rune('a')}));  // About, which leaves the selection alone
  EXPECT_FALSE(e->view.sel);
}

TEST(MenuKey, OpensTheMenus) {
  ScriptedScreen scr;
  auto e = editorOn(scr);
  for (const Event& k : {alt('f'), alt('F'), alt('h'), key(screen::KeyEsc), key(screen::KeyF10),
                         key(screen::KeyAltTap)}) {
    EXPECT_TRUE(e->menuKey(k).has_value()) << k.Key << " " << k.Rune;
  }
  for (const Event& k : {alt('z'), rune('f'), key(screen::KeyEsc, screen::ModShift)}) {
    EXPECT_FALSE(e->menuKey(k).has_value()) << k.Key << " " << k.Rune;
  }
  // Alt+S pulls the Search menu down, where f runs Find... and closes it.
  scr.script({rune('f')});
  auto act = e->menuKey(alt('s'));
  ASSERT_TRUE(act);
  EXPECT_TRUE((*act)());
}

TEST(MenuMouse, Answers) {
  ScriptedScreen scr(80, 25);
  auto e = editorOn(scr);
  const auto& ms = menus();
  struct Case {
    const char* name;
    int a, i;
    bool pulled;
    Event ev;
    menuAnswer want;
  };
  using screen::MouseDrag;
  using screen::MouseRelease;
  const Case cases[] = {
      {"press on another title", File, 0, true, click(8, 0), {Edit, 0, true}},
      {"press on the open title", File, 2, true, click(3, 0), {File, 2, false}},
      {"press on a closed title", File, 2, false, click(3, 0), {File, 0, true}},
      {"drag over the open title", File, 2, true, click(3, 0, MouseDrag), {File, 2, true}},
      {"drag along the bar", File, 2, true, click(14, 0, MouseDrag), {Search, 0, true}},
      {"press on an item", File, 0, true, click(5, 5), {File, 3, true}},
      {"drag onto a separator", File, 3, true, click(5, 6, MouseDrag), {File, 3, true}},
      {"press on a separator closes", File, 3, true, click(5, 6), {File, 3, true, -1, true}},
      {"press on the frame closes", File, 0, true, click(1, 3), {File, 0, true, -1, true}},
      {"press between titles closes", File, 0, false, click(40, 0), {File, 0, false, -1, true}},
      {"release runs", File, 0, true, click(5, 9, MouseRelease), {File, 7, true, 7, true}},
      {"release elsewhere", File, 0, true, click(50, 9, MouseRelease), {File, 0, true}},
      {"release on a disabled item", Edit, 0, true, click(9, 2, MouseRelease), {Edit, 0, true}},
      {"the wheel", File, 0, true, click(5, 9, screen::MouseWheelDown), {File, 0, true}},
  };
  for (const auto& c : cases) {
    const menuAnswer got = e->menuMouse(ms, c.a, c.i, c.pulled, c.ev);
    EXPECT_EQ(got.menu, c.want.menu) << c.name;
    EXPECT_EQ(got.item, c.want.item) << c.name;
    EXPECT_EQ(got.pulled, c.want.pulled) << c.name;
    EXPECT_EQ(got.run, c.want.run) << c.name;
    EXPECT_EQ(got.close, c.want.close) << c.name;
  }
}

TEST(MenuMouse, TitlesAndItemsUnderTheMouse) {
  ScriptedScreen scr(80, 25, exactKeys());
  auto e = editorOn(scr);
  const auto& ms = menus();
  struct Case {
    int x, want;
  };
  for (const Case c : {Case{0, -1},
                       {1, File},
                       {6, File},
                       {7, Edit},
                       {29, Opts},
                       {30, -1},
                       {73, Help},
                       {78, Help},
                       {79, -1}}) {
    EXPECT_EQ(e->menuAt(ms, c.x), c.want) << c.x;
  }
  struct ItemCase {
    int x, y, want;
  };
  // The File box spans columns 1..29 and rows 1..10.
  for (const ItemCase c : {ItemCase{2, 2, 0},
                           {1, 2, -1},
                           {28, 2, 0},
                           {29, 2, -1},
                           {5, 1, -1},
                           {5, 6, -1},
                           {5, 9, 7},
                           {5, 10, -1}}) {
    EXPECT_EQ(e->menuItemAt(ms, File, c.x, c.y), c.want) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace editor
