// Each key binding of both schemes reaches its command, shown by what it does to a small text.
// The texts mark the cursor with "|" and a selection's anchor with "^".
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "support/marked.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using namespace screen;
using testsupport::alt;
using testsupport::ctrl;
using testsupport::key;
using testsupport::rune;
using testsupport::ScriptedScreen;

// Adds m to the modifiers ev already has, so with(ctrl('z'), ModShift) is Ctrl and Shift together.
// The event is taken by value, and the caller's own stays as it was.
Event with(Event ev, Mod m) {
  ev.Mod |= m;
  return ev;
}

// One row of a table: the marked text to start from, the keys pressed in order and the marked text
// they must leave. The name is used in failure messages only.
struct Case {
  const char* name;
  const char* before;
  std::vector<Event> keys;
  const char* after;
};

// Plays one row in an editor of its own, so that text cut, an undo step or overtype mode from one
// row cannot reach the next. There is no file system behind it; rows must keep to keys that need
// none.
void run(KeyMode scheme, const Case& c) {
  ScriptedScreen scr(80, 25);
  Options o;
  o.Keys = scheme;
  o.KeysSet = true;
  auto e = Editor::New(&scr, nullptr, o);
  testsupport::setMarked(*e, c.before);
  // The keys go straight to handle and not through Run, so the layout is done by hand before the
  // first of them.
  e->layout();
  // A failed ASSERT returns from run alone, not from the test that called it: this row's
  // comparison is skipped and the table goes on with the next row.
  for (const Event& ev : c.keys)
    ASSERT_TRUE(e->handle(ev)) << c.name;
  // The marks put text, cursor and anchor into one string, so a single comparison also catches a
  // selection left over or lost. The scheme is in the message because the common rows are run
  // under both.
  EXPECT_EQ(testsupport::marked(*e), c.after) << String(scheme) << ": " << c.name;
}

// Rows that must hold under both schemes, hence no Ctrl+letter among them. Where the marks cannot
// show a result, later keys bring it out: for Shift+Down on the last line, the first press goes
// from ab to the start of cd, the second to the end of cd, Shift+Del leaves only x, and Shift+Ins
// puts ab and cd back as whole lines above it. Had cd been left out of the selection, it would
// still stand below x. In the row where Enter carries tabs, the x shows that the third line got
// the tab while the second kept none.
const Case common[] = {
    {"Left", "ab|c", {key(KeyLeft)}, "a|bc"},
    {"Left at the start", "|abc", {key(KeyLeft)}, "|abc"},
    {"Shift+Left", "ab|c", {key(KeyLeft, ModShift)}, "a|b^c"},
    {"Right", "a|bc", {key(KeyRight)}, "ab|c"},
    {"Shift+Right twice", "|abc", {key(KeyRight, ModShift), key(KeyRight, ModShift)}, "^ab|c"},
    {"Ctrl+Left", "foo bar|", {key(KeyLeft, ModCtrl)}, "foo |bar"},
    {"Shift+Ctrl+Left", "foo bar|", {key(KeyLeft, ModCtrl | ModShift)}, "foo |bar^"},
    {"Ctrl+Right", "|foo bar", {key(KeyRight, ModCtrl)}, "foo |bar"},
    {"Up", "ab\nc|d", {key(KeyUp)}, "a|b\ncd"},
    {"Down", "a|b\ncd", {key(KeyDown)}, "ab\nc|d"},
    {"Shift+Down", "a|b\ncd", {key(KeyDown, ModShift)}, "a^b\nc|d"},
    {"Shift+Ctrl+Up", "ab\nc|d", {key(KeyUp, ModCtrl | ModShift)}, "a|b\nc^d"},
    // The last line of the file can be selected: Cut, Copy, Tab and Shift+Tab take it with the
    // rest. Pasted back above the first line, whole lines show what was cut or copied.
    {"Shift+Down onto the last line leaves it out",
     "|ab\ncd",
     {key(KeyDown, ModShift)},
     "^ab\n|cd"},
    {"Shift+Down on the last line goes to its end and takes it in",
     "x\n|ab\ncd",
     {key(KeyDown, ModShift), key(KeyDown, ModShift), key(KeyDel, ModShift), key(KeyIns, ModShift)},
     "ab\ncd\n|x"},
    {"Shift+Ctrl+Down on the last line too",
     "x\n|ab\ncd",
     {key(KeyDown, ModShift | ModCtrl), key(KeyDown, ModShift | ModCtrl), key(KeyDel, ModShift),
      key(KeyIns, ModShift)},
     "ab\ncd\n|x"},
    {"Shift+Down past the end of a short last line still leaves it out",
     "x\nabcdef|\ncd",
     {key(KeyDown, ModShift), key(KeyDel, ModShift), key(KeyIns, ModShift)},
     "x\nabcdef\n|cd"},
    {"Shift+Up from the last line's end goes back to the column",
     "x\na|b\ncd",
     {key(KeyDown, ModShift), key(KeyDown, ModShift), key(KeyUp, ModShift)},
     "x\na^|b\ncd"},
    {"Shift+Ctrl+End takes the last line in",
     "x\na|b\ncd",
     {key(KeyEnd, ModShift | ModCtrl), key(KeyIns, ModCtrl), key(KeyHome, ModCtrl),
      key(KeyIns, ModShift)},
     "ab\ncd\n|x\nab\ncd"},
    {"a selection started at the end of the text takes the last line in",
     "x\nab\ncd|",
     {key(KeyUp, ModShift), key(KeyDel, ModShift), key(KeyIns, ModShift)},
     "ab\ncd\n|x"},
    {"Tab and Tab again indent the last line with the others",
     "x\n|ab\ncd",
     {key(KeyEnd, ModShift | ModCtrl), key(KeyTab), key(KeyTab)},
     "x\n^                ab\n                cd|"},
    {"Shift+Tab unindents the last line with the others",
     "x\n|\tab\n    cd",
     {key(KeyDown, ModShift), key(KeyDown, ModShift), key(KeyTab, ModShift)},
     "x\n^ab\ncd|"},
    {"Ctrl+Down scrolls", "|a\nb\nc", {key(KeyDown, ModCtrl)}, "a\n|b\nc"},
    {"Home", "  ab|c", {key(KeyHome)}, "  |abc"},
    {"Home twice goes on to the start of the line",
     "\t ab|c",
     {key(KeyHome), key(KeyHome)},
     "|\t abc"},
    {"Home a third time goes back to the text",
     "  ab|c",
     {key(KeyHome), key(KeyHome), key(KeyHome)},
     "  |abc"},
    {"Home from the start of an indented line", "|  abc", {key(KeyHome)}, "  |abc"},
    {"Home on a line without indentation", "ab|c", {key(KeyHome), key(KeyHome)}, "|abc"},
    {"Home on a line of blanks", "  |  ", {key(KeyHome), key(KeyHome)}, "|    "},
    {"Shift+Home selects to the text, then to the start",
     "  ab|c",
     {key(KeyHome, ModShift), key(KeyHome, ModShift)},
     "|  ab^c"},
    {"Ctrl+Home", "ab\ncd|", {key(KeyHome, ModCtrl)}, "|ab\ncd"},
    {"End", "a|bc", {key(KeyEnd)}, "abc|"},
    {"Shift+End", "a|bc", {key(KeyEnd, ModShift)}, "a^bc|"},
    {"Ctrl+End", "|ab\ncd", {key(KeyEnd, ModCtrl)}, "ab\ncd|"},
    {"End past a tab and a wide character",
     "|\tab\u4e2d",
     {key(KeyEnd), rune(U'x')},
     "\tab\u4e2dx|"},
    {"PgDn", "|a\nb\nc", {key(KeyPgDn)}, "a\nb\n|c"},
    {"PgUp", "a\nb\n|c", {key(KeyPgUp)}, "|a\nb\nc"},
    {"Enter", "ab|cd", {key(KeyEnter)}, "ab\n|cd"},
    {"Enter carries tabs, and again leaves no blanks behind",
     "\tfoo|",
     {key(KeyEnter), key(KeyEnter), rune('x')},
     "\tfoo\n\n\tx|"},
    {"Ctrl+Enter", "a|b\ncd", {key(KeyEnter, ModCtrl)}, "ab\n|cd"},
    {"Tab", "|ab", {key(KeyTab)}, "        |ab"},
    {"Shift+Tab", "    |ab", {key(KeyTab, ModShift)}, "|ab"},
    {"Backspace", "ab|c", {key(KeyBackspace)}, "a|c"},
    {"Ctrl+Backspace", "ab|c", {key(KeyBackspace, ModCtrl)}, "a|c"},
    {"Del", "a|bc", {key(KeyDel)}, "a|c"},
    {"Ctrl+Del", "a|bc", {key(KeyDel, ModCtrl)}, "a|c"},
    {"Shift+Del cuts, Shift+Ins pastes",
     "^ab|c",
     {key(KeyDel, ModShift), key(KeyEnd), key(KeyIns, ModShift)},
     "cab|"},
    {"Ctrl+Ins copies",
     "^ab|c",
     {key(KeyIns, ModCtrl), key(KeyEnd), key(KeyIns, ModShift)},
     "abcab|"},
    {"Shift+Ctrl+Ins copies",
     "^ab|c",
     {key(KeyIns, ModCtrl | ModShift), key(KeyEnd), key(KeyIns, ModShift)},
     "abcab|"},
    {"a character", "a|b", {rune('x')}, "ax|b"},
    {"a character with Shift", "a|b", {rune('X', ModShift)}, "aX|b"},
};

// Letters as the modern scheme has them. Cut and copy are told apart by pasting at the line's end:
// from "^ab|c", Ctrl+X leaves c and the paste makes cab, while Ctrl+C leaves abc and makes abcab.
// Ctrl+Y is redo here, so deleting a line takes Ctrl+K and then Y. Ctrl+T takes the blanks after
// the word along with it. Shift added to Ctrl+D moves the cursor without setting an anchor, unlike
// Shift+Right.
const Case modern[] = {
    {"Ctrl+A", "a|b\ncd", {ctrl('a')}, "^ab\ncd|"},
    {"Ctrl+X, Ctrl+V", "^ab|c", {ctrl('x'), key(KeyEnd), ctrl('v')}, "cab|"},
    {"Ctrl+C", "^ab|c", {ctrl('c'), key(KeyEnd), ctrl('v')}, "abcab|"},
    {"Ctrl+D", "a|bc", {ctrl('d')}, "ab|c"},
    {"Ctrl+E", "ab\nc|d", {ctrl('e')}, "a|b\ncd"},
    {"Ctrl+J", "a|b\ncd", {ctrl('j')}, "ab\n|cd"},
    {"Ctrl+T", "|foo  bar", {ctrl('t')}, "|bar"},
    {"Ctrl+Z, Ctrl+Y", "|", {rune('a'), ctrl('z'), ctrl('y')}, "a|"},
    {"Shift+Ctrl+Z", "|", {rune('a'), ctrl('z'), with(ctrl('z'), ModShift)}, "a|"},
    {"Ctrl+K Y", "ab\n|cd\nef", {ctrl('k'), rune('y')}, "ab\n|ef"},
    {"Shift+Ctrl+D does not select", "a|bc", {with(ctrl('d'), ModShift)}, "ab|c"},
};

// Many of the same letters do something else here: Ctrl+C pages down, Ctrl+Z scrolls and Ctrl+Y
// deletes a line, which Shift+Ins can bring back. D, E, J and T have the same rows in both tables,
// so changing one scheme means changing its table only. The key after Ctrl+Q may be plain, a
// capital or held with Ctrl. Ctrl+Q Y cuts from the cursor to the line's end: "ab|cd" becomes ab,
// and pasting cd at the start gives "cd|ab". The last row checks that Ctrl+Q S also resets the
// column Up aims for; otherwise Up would go for column 4 again.
const Case wordStar[] = {
    {"Ctrl+A", "foo bar|", {ctrl('a')}, "foo |bar"},
    {"Ctrl+C", "|a\nb\nc", {ctrl('c')}, "a\nb\n|c"},
    {"Ctrl+R", "a\nb\n|c", {ctrl('r')}, "|a\nb\nc"},
    {"Ctrl+D", "a|bc", {ctrl('d')}, "ab|c"},
    {"Ctrl+S", "ab|c", {ctrl('s')}, "a|bc"},
    {"Shift+Ctrl+S does not select", "ab|c", {with(ctrl('s'), ModShift)}, "a|bc"},
    {"Ctrl+E", "ab\nc|d", {ctrl('e')}, "a|b\ncd"},
    {"Ctrl+X", "a|b\ncd", {ctrl('x')}, "ab\nc|d"},
    {"Ctrl+F", "|foo bar", {ctrl('f')}, "foo |bar"},
    {"Ctrl+G", "a|bc", {ctrl('g')}, "a|c"},
    {"Ctrl+H", "ab|c", {ctrl('h')}, "a|c"},
    {"Ctrl+J", "a|b\ncd", {ctrl('j')}, "ab\n|cd"},
    {"Ctrl+N", "ab|cd", {ctrl('n')}, "ab|\ncd"},
    {"Ctrl+T", "|foo  bar", {ctrl('t')}, "|bar"},
    {"Ctrl+V then typing overtypes", "|abc", {ctrl('v'), rune('x')}, "x|bc"},
    {"Ctrl+Y", "ab\n|cd\nef", {ctrl('y')}, "ab\n|ef"},
    {"Ctrl+Y then Shift+Ins", "ab\n|cd\nef", {ctrl('y'), key(KeyIns, ModShift)}, "ab\ncd\n|ef"},
    {"Ctrl+Z scrolls", "|a\nb\nc", {ctrl('z')}, "a\n|b\nc"},
    {"Ctrl+Q D", "a|bc", {ctrl('q'), rune('d')}, "abc|"},
    {"Ctrl+Q S", "ab|c", {ctrl('q'), rune('s')}, "|abc"},
    {"Ctrl+Q Ctrl+S", "ab|c", {ctrl('q'), ctrl('s')}, "|abc"},
    {"Ctrl+Q E", "ab\ncd\ne|f", {ctrl('q'), rune('e')}, "a|b\ncd\nef"},
    {"Ctrl+Q X", "a|b\ncd\nef", {ctrl('q'), rune('X')}, "ab\ncd\ne|f"},
    {"Ctrl+Q Y", "ab|cd", {ctrl('q'), rune('y'), key(KeyHome), key(KeyIns, ModShift)}, "cd|ab"},
    {"Ctrl+Q S then Up aims at column 0",
     "abc\nabcd|",
     {ctrl('q'), rune('s'), key(KeyUp)},
     "|abc\nabcd"},
};

// Each row is run once per scheme in a new editor. A binding that is to differ between the schemes
// has to leave this table and get a row in each of the other two.
TEST(KeyBindings, CommonToBothSchemes) {
  for (const Case& c : common) {
    run(KeysModern, c);
    run(KeysWordStar, c);
  }
}

TEST(KeyBindings, ModernCtrlLetters) {
  for (const Case& c : modern)
    run(KeysModern, c);
}

TEST(KeyBindings, WordStarCtrlLetters) {
  for (const Case& c : wordStar)
    run(KeysWordStar, c);
}

// Sideways paging is checked on the view's own numbers, as it carries the cursor far beyond the
// three characters of the text.
TEST(KeyBindings, CtrlPgDnScrollsAWindowWidth) {
  ScriptedScreen scr(80, 25);
  auto e = Editor::New(&scr, nullptr, {});
  e->SetText("abc");
  e->layout();
  // The column comes first, then the row. Starting at column 2 and not 0 shows that the cursor
  // keeps its place within the window while the text scrolls.
  e->view.place(2, 0);
  ASSERT_TRUE(e->handle(key(KeyPgDn, ModCtrl)));
  // The 80-column screen scrolls by 78, so the cursor goes from 2 to 2 + 78 = 80 and the left edge
  // from 0 to 78. The cursor is not pulled back to the end of the line.
  EXPECT_EQ(e->view.cx, 80);
  EXPECT_EQ(e->view.left, 78);
  // Shift held as well does not stop the key from paging back: 80 - 78 = 2, and the left edge is
  // at 0 again.
  ASSERT_TRUE(e->handle(key(KeyPgUp, ModCtrl | ModShift)));
  EXPECT_EQ(e->view.cx, 2);
  EXPECT_EQ(e->view.left, 0);
}

}  // namespace
}  // namespace editor
