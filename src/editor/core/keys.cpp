// Key bindings of the editing window: the keys common to both schemes, the modern and the WordStar
// Ctrl+letter tables, the prefixes Ctrl+K, Ctrl+Q and Ctrl+P, and the bookmarks.
#include "editor/core/keys.h"

#include <algorithm>

#include "editor/core/text.h"
#include "editor/editor.h"

namespace editor {

using screen::Mod;
using screen::ModAlt;
using screen::ModCtrl;
using screen::ModShift;

namespace {

// A line ends at its width: tabs expanded, wide characters two columns.
int endCol(const Editor& e, int row) {
  return lineWidth(e.buf->Line(row), e.tabStop);
}

// ---- Movements. The horizontal ones and the jumps remember the column they reach in `want`.

void jump(Editor& e, int x, int y, bool extend) {
  // The column asked for and the column reached can differ, so `want` is read back from `cx` after
  // the move instead of being set to `x`.
  e.move(x, y, extend);
  e.want = e.cx;
}
// The member of the same name gives a column only, so the row passed on is the current one. The
// word movements get both a column and a row, and so can change line.
void charLeft(Editor& e, bool extend) {
  jump(e, e.charLeft(), e.cy, extend);
}
void charRight(Editor& e, bool extend) {
  jump(e, e.right(), e.cy, extend);
}
void wordLeft(Editor& e, bool extend) {
  const auto [x, y] = e.wordLeft();
  jump(e, x, y, extend);
}
void wordRight(Editor& e, bool extend) {
  const auto [x, y] = e.wordRight();
  jump(e, x, y, extend);
}
// Shared by Ctrl+Enter and WordStar's Ctrl+J. The row is passed as `cy + 1` even on the last line:
// keeping it within the document is left to `move`.
void nextLineStart(Editor& e) {
  e.move(0, e.cy + 1, false);
  e.want = 0;
}
void lineHome(Editor& e, bool extend) {
  jump(e, e.firstNonBlank(e.cy), e.cy, extend);
}
void lineEnd(Editor& e, bool extend) {
  jump(e, endCol(e, e.cy), e.cy, extend);
}
void docStart(Editor& e, bool extend) {
  jump(e, 0, 0, extend);
}
void docEnd(Editor& e, bool extend) {
  const int last = e.buf->Lines() - 1;
  jump(e, endCol(e, last), last, extend);
}

// `quit` is set only when askSave returns true; otherwise the editor goes on running. The
// signature is that of a prefix binding, so kModern can list this function directly.
void exitEditor(Editor& e) {
  if (e.askSave()) e.quit = true;
}

// ---- Keys common to both schemes

bool shifted(Mod m) {
  return m & ModShift;
}

// The handlers for named keys share one signature so that the `common` table can hold them. Those
// whose action has no shifted form leave the modifiers unnamed.
void enterKey(Editor& e, Mod) {
  e.enter();
}
void ctrlEnterKey(Editor& e, Mod) {
  nextLineStart(e);
}
void tabKey(Editor& e, Mod m) {
  shifted(m) ? e.indent(-1) : e.tab();
}
// Alt turns the key into Undo, and Alt+Shift into Redo. The Ctrl row uses this handler too, so
// Ctrl+Backspace without Alt deletes just as Backspace does.
void backspaceKey(Editor& e, Mod m) {
  if (!(m & ModAlt)) return e.backspace();
  shifted(m) ? e.Redo() : e.Undo();
}
void upKey(Editor& e, Mod m) {
  e.vertical(-1, shifted(m));
}
void downKey(Editor& e, Mod m) {
  e.vertical(1, shifted(m));
}
// With Shift this does what Shift+Up does, extending the selection by a row; only without Shift
// does it scroll.
void ctrlUpKey(Editor& e, Mod m) {
  shifted(m) ? e.vertical(-1, true) : e.scroll(-1);
}
void ctrlDownKey(Editor& e, Mod m) {
  shifted(m) ? e.vertical(1, true) : e.scroll(1);
}
void leftKey(Editor& e, Mod m) {
  charLeft(e, shifted(m));
}
void ctrlLeftKey(Editor& e, Mod m) {
  wordLeft(e, shifted(m));
}
void rightKey(Editor& e, Mod m) {
  charRight(e, shifted(m));
}
void ctrlRightKey(Editor& e, Mod m) {
  wordRight(e, shifted(m));
}
void homeKey(Editor& e, Mod m) {
  lineHome(e, shifted(m));
}
void ctrlHomeKey(Editor& e, Mod m) {
  docStart(e, shifted(m));
}
void endKey(Editor& e, Mod m) {
  lineEnd(e, shifted(m));
}
void ctrlEndKey(Editor& e, Mod m) {
  docEnd(e, shifted(m));
}
void pgUpKey(Editor& e, Mod m) {
  e.page(-1, shifted(m));
}
void pgDnKey(Editor& e, Mod m) {
  e.page(1, shifted(m));
}
void ctrlPgUpKey(Editor& e, Mod) {
  e.scrollSide(-1);
}
void ctrlPgDnKey(Editor& e, Mod) {
  e.scrollSide(1);
}
void insKey(Editor& e, Mod m) {
  // Toggling `over` yields a bool while Paste yields nothing; the cast to void gives both branches
  // of the conditional the same type.
  shifted(m) ? e.Paste() : void(e.over = !e.over);
}
void ctrlInsKey(Editor& e, Mod) {
  e.Copy();
}
void delKey(Editor& e, Mod m) {
  shifted(m) ? e.Cut() : e.del();
}
void f3Key(Editor& e, Mod m) {
  shifted(m) ? e.findPrevious() : e.repeatFind();
}

// Rows are matched on the key and on Ctrl alone; Shift and Alt are passed to the handler, which
// decides what they mean. keyName takes its names from the rows without Ctrl, so a key that has
// only a Ctrl row would be shown as "?".
constexpr keyBinding common[] = {
    {screen::KeyEnter, false, "Enter", enterKey},
    {screen::KeyEnter, true, "Ctrl+Enter", ctrlEnterKey},
    {screen::KeyTab, false, "Tab", tabKey},
    {screen::KeyTab, true, "Ctrl+Tab", tabKey},
    {screen::KeyBackspace, false, "Backspace", backspaceKey},
    {screen::KeyBackspace, true, "Ctrl+Backspace", backspaceKey},
    {screen::KeyUp, false, "Up", upKey},
    {screen::KeyUp, true, "Ctrl+Up", ctrlUpKey},
    {screen::KeyDown, false, "Down", downKey},
    {screen::KeyDown, true, "Ctrl+Down", ctrlDownKey},
    {screen::KeyLeft, false, "Left", leftKey},
    {screen::KeyLeft, true, "Ctrl+Left", ctrlLeftKey},
    {screen::KeyRight, false, "Right", rightKey},
    {screen::KeyRight, true, "Ctrl+Right", ctrlRightKey},
    {screen::KeyHome, false, "Home", homeKey},
    {screen::KeyHome, true, "Ctrl+Home", ctrlHomeKey},
    {screen::KeyEnd, false, "End", endKey},
    {screen::KeyEnd, true, "Ctrl+End", ctrlEndKey},
    {screen::KeyPgUp, false, "PgUp", pgUpKey},
    {screen::KeyPgUp, true, "Ctrl+PgUp", ctrlPgUpKey},
    {screen::KeyPgDn, false, "PgDn", pgDnKey},
    {screen::KeyPgDn, true, "Ctrl+PgDn", ctrlPgDnKey},
    {screen::KeyIns, false, "Ins", insKey},
    {screen::KeyIns, true, "Ctrl+Ins", ctrlInsKey},
    {screen::KeyDel, false, "Del", delKey},
    {screen::KeyDel, true, "Ctrl+Del", delKey},
    {screen::KeyF3, false, "F3", f3Key},
    {screen::KeyF3, true, "Ctrl+F3", f3Key},
};

// ---- Ctrl+letter

template <char32_t P>
void startPrefix(Editor& e, bool) {
  // Nothing else happens yet: the next call of editKey finds `prefix` set and hands its key to
  // prefixKey. The letter is a template argument because a table entry is called with the editor
  // and Shift only.
  e.prefix = P;
}
// The modern scheme keeps six of WordStar's keys as they are.
template <char32_t L>
void asWordStar(Editor& e, bool shift) {
  // Going through ctrlKey runs whatever the WordStar table holds for the letter, so a change to
  // that row changes the modern key as well.
  e.ctrlKey(L, shift);
}

// runCtrl finds a row by its position, not by its letter, so the rows must run from 'a' to 'z'
// without a gap. A letter with nothing to do keeps its place with nullptr.
constexpr ctrlTable modern = {{
    {'a', [](Editor& e, bool) { e.selectAll(); }},
    {'b', nullptr},
    {'c', [](Editor& e, bool) { e.Copy(); }},
    {'d', asWordStar<'d'>},
    {'e', asWordStar<'e'>},
    {'f', [](Editor& e, bool) { e.findDialog(); }},
    {'g', [](Editor& e, bool) { e.gotoDialog(); }},
    {'h', [](Editor& e, bool) { e.replaceDialog(); }},
    {'i', nullptr},
    {'j', asWordStar<'j'>},
    {'k', startPrefix<'k'>},
    {'l', asWordStar<'l'>},
    {'m', nullptr},
    {'n', [](Editor& e, bool) { e.cmdNew(); }},
    {'o', [](Editor& e, bool) { e.cmdOpen(); }},
    {'p', [](Editor& e, bool) { e.cmdPrint(); }},
    {'q', [](Editor& e, bool) { exitEditor(e); }},
    {'r', [](Editor& e, bool) { e.replaceDialog(); }},
    {'s', [](Editor& e, bool shift) { shift ? void(e.saveAs()) : e.cmdSave(); }},
    {'t', asWordStar<'t'>},
    {'u', nullptr},
    {'v', [](Editor& e, bool) { e.Paste(); }},
    {'w', asWordStar<'w'>},
    {'x', [](Editor& e, bool) { e.Cut(); }},
    {'y', [](Editor& e, bool) { e.Redo(); }},
    {'z', [](Editor& e, bool shift) { shift ? e.Redo() : e.Undo(); }},
}};

// WordStar's keys never extend a selection.
constexpr ctrlTable wordStar = {{
    {'a', [](Editor& e, bool) { wordLeft(e, false); }},
    {'b', nullptr},
    {'c', [](Editor& e, bool) { e.page(1, false); }},
    {'d', [](Editor& e, bool) { charRight(e, false); }},
    {'e', [](Editor& e, bool) { e.vertical(-1, false); }},
    {'f', [](Editor& e, bool) { wordRight(e, false); }},
    {'g', [](Editor& e, bool) { e.del(); }},
    {'h', [](Editor& e, bool) { e.backspace(); }},
    {'i', nullptr},
    {'j', [](Editor& e, bool) { nextLineStart(e); }},
    {'k', startPrefix<'k'>},
    {'l', [](Editor& e, bool) { e.repeatFind(); }},
    {'m', nullptr},
    {'n', [](Editor& e, bool) { e.splitHere(); }},
    {'o', nullptr},
    {'p', startPrefix<'p'>},
    {'q', startPrefix<'q'>},
    {'r', [](Editor& e, bool) { e.page(-1, false); }},
    {'s', [](Editor& e, bool) { charLeft(e, false); }},
    {'t', [](Editor& e, bool) { e.deleteWordRest(); }},
    {'u', nullptr},
    {'v', [](Editor& e, bool) { e.over = !e.over; }},
    {'w', [](Editor& e, bool) { e.scroll(-1); }},
    {'x', [](Editor& e, bool) { e.vertical(1, false); }},
    {'y', [](Editor& e, bool) { e.cutLine(); }},
    {'z', [](Editor& e, bool) { e.scroll(1); }},
}};

// ---- After a prefix

template <int N>
void setMark(Editor& e) {
  // Setting a mark again replaces its old place. The leading true is the `set` flag, without which
  // gotoMark ignores the mark.
  e.marks[N] = {true, e.cx, e.cy};
}
template <int N>
void toMark(Editor& e) {
  e.gotoMark(N);
}

// Keys are listed in lower case because prefixKey lowers the typed character before the search; a
// row with a capital would not be found.
constexpr prefixBinding kModern[] = {
    {'0', setMark<0>},
    {'1', setMark<1>},
    {'2', setMark<2>},
    {'3', setMark<3>},
    {'d', [](Editor& e) { e.cmdSave(); }},
    {'q', exitEditor},
    {'s', [](Editor& e) { e.saveAs(); }},
    {'y', [](Editor& e) { e.cutLine(); }},
};

constexpr prefixBinding kWordStar[] = {
    {'0', setMark<0>},
    {'1', setMark<1>},
    {'2', setMark<2>},
    {'3', setMark<3>},
};

// None of these extends a selection.
constexpr prefixBinding q[] = {
    {'a', [](Editor& e) { e.replaceDialog(); }},
    {'d', [](Editor& e) { e.move(endCol(e, e.cy), e.cy, false); }},
    {'e', [](Editor& e) { e.move(e.snap(e.top, e.want), e.top, false); }},
    {'f', [](Editor& e) { e.findDialog(); }},
    {'s', [](Editor& e) { e.move(0, e.cy, false); }},
    {'x',
     [](Editor& e) {
       // The last row in the window, or the document's last line if that comes first: with top 90,
       // winH 20 and 100 lines, min(109, 99) gives row 99.
       const int row = std::min(e.top + e.winH - 1, e.buf->Lines() - 1);
       // The column is worked out from `want`, not `cx`, and must be read here: prefixKey sets
       // `want` to the new `cx` once the binding has run.
       e.move(e.snap(row, e.want), row, false);
     }},
    {'y', [](Editor& e) { e.cutToEnd(); }},
    {'0', toMark<0>},
    {'1', toMark<1>},
    {'2', toMark<2>},
    {'3', toMark<3>},
};

// Changes ASCII capitals only; digits and other characters come back as they are, so the mark keys
// can go through it too.
char32_t lower(char32_t r) {
  return r >= 'A' && r <= 'Z' ? r + ('a' - 'A') : r;
}

void runCtrl(const ctrlTable& table, Editor& e, char32_t letter, bool shift) {
  // This test must come before the lookup, since the letter becomes the index: 'c' gives 2, while
  // a digit or an accented letter would fall outside the table.
  if (letter < 'a' || letter > 'z') return;
  const ctrlBinding& b = table[letter - 'a'];
  if (b.run) b.run(e, shift);
}

// The pointer returned is into the table itself, not the span, so it stays valid after the call.
// It is null when the key has no binding.
const prefixBinding* lookUp(std::span<const prefixBinding> table, char32_t key) {
  for (const prefixBinding& b : table) {
    if (b.key == key) return &b;
  }
  return nullptr;
}

}  // namespace

const ctrlTable& modernCtrlKeys() {
  return modern;
}
const ctrlTable& wordStarCtrlKeys() {
  return wordStar;
}
std::span<const keyBinding> commonKeys() {
  return common;
}
std::span<const prefixBinding> kPrefixKeys(bool ws) {
  // Two returns are needed: the arrays differ in length, so a conditional expression would reduce
  // both to plain pointers and lose the size that a span takes from an array.
  if (ws) return kWordStar;
  return kModern;
}
std::span<const prefixBinding> qPrefixKeys() {
  return q;
}

// Character keys put Ctrl before Shift, as in "Ctrl+Shift+S"; named keys put Shift first, as in
// "Shift+Ctrl+Left".
std::string keyName(const keyPress& k) {
  if (k.key == screen::KeyNone) return "";
  const auto add = [&](std::string& out, Mod m, const char* name) {
    if (k.mod & m) out += name;
  };
  std::string out;
  if (k.key == screen::KeyRune) {
    add(out, ModCtrl, "Ctrl+");
    add(out, ModShift, "Shift+");
    add(out, ModAlt, "Alt+");
    const char32_t r = k.letter >= 'a' && k.letter <= 'z' ? k.letter - ('a' - 'A') : k.letter;
    out += static_cast<char>(r);
    return out;
  }
  add(out, ModShift, "Shift+");
  add(out, ModCtrl, "Ctrl+");
  add(out, ModAlt, "Alt+");
  for (const keyBinding& b : common) {
    // The row without Ctrl is chosen even when Ctrl is held: its modifier is already in `out`, and
    // the other row's name would repeat it.
    if (b.key == k.key && !b.ctrl) return out + b.name;
  }
  return out + "?";
}

void Editor::editKey(const screen::Event& ev) {
  if (prefix != 0) {
    const char32_t p = prefix;
    // Cleared before the key is handled, so a prefix lasts for one key, whether or not that key
    // has a binding.
    prefix = 0;
    prefixKey(p, ev);
    return;
  }
  const bool wordStarKeys = settings.keys == KeysWordStar;
  if (ev.Key == screen::KeyRune) {
    const char32_t r = static_cast<char32_t>(ev.Rune);
    // Ctrl is tested before Alt, so a character with both held is treated as a Ctrl key.
    if (ev.Mod & ModCtrl) {
      wordStarKeys ? ctrlKey(lower(r), ev.Mod & ModShift) : modernCtrl(lower(r), ev.Mod & ModShift);
    } else if (ev.Mod & ModAlt) {
      // WordStar's scheme gives Alt with a character no meaning; the character is dropped, not
      // typed.
      if (wordStarKeys) return;
      if (lower(r) == 'x') exitEditor(*this);
      // Ctrl+P is Print here, so the tab character has a key of its own.
      if (lower(r) == 'i') typeRune(U'\t');
      if (r >= '0' && r <= '3') gotoMark(static_cast<int>(r - '0'));
    } else {
      typeRune(r);
    }
    return;
  }
  const bool withCtrl = ev.Mod & ModCtrl;
  for (const keyBinding& b : common) {
    if (b.key == ev.Key && b.ctrl == withCtrl) return b.run(*this, ev.Mod);
  }
}

void Editor::modernCtrl(char32_t letter, bool shift) {
  runCtrl(modern, *this, letter, shift);
}
void Editor::ctrlKey(char32_t letter, bool shift) {
  runCtrl(wordStar, *this, letter, shift);
}

void Editor::prefixKey(char32_t p, const screen::Event& ev) {
  // Typed directly, the tab character goes in even where the Tab key would insert spaces or, in
  // overtype mode, only move.
  if (p == 'p' && ev.Key == screen::KeyTab && ev.Mod == 0) return typeRune(U'\t');
  // Any other named key after a prefix is used up: the prefix is gone and the key's usual action
  // does not run.
  if (ev.Key != screen::KeyRune) return;
  const char32_t r = static_cast<char32_t>(ev.Rune);
  if (p == 'p') {
    // A Ctrl+letter becomes its control character: 'a' is 97 and gives 1, 'i' gives 9, a tab. 'j'
    // gives 10, the line feed, which typeRune ignores.
    typeRune((ev.Mod & ModCtrl) && r >= 'a' && r <= 'z' ? r - 96 : r);
    return;
  }
  const auto table = p == 'q' ? qPrefixKeys() : kPrefixKeys(settings.keys == KeysWordStar);
  if (const prefixBinding* b = lookUp(table, lower(r))) {
    b->run(*this);
    // The Ctrl+Q movements call `move` directly and leave `want` alone, so it is brought up to
    // date here for all of them.
    if (p == 'q') want = cx;
  }
}

void Editor::gotoMark(int n) {
  if (n < 0 || n >= static_cast<int>(marks.size()) || !marks[n].set) return;
  // The document may have become shorter since the mark was set: a mark on row 50 of a document
  // now 10 lines long leads to row 9.
  move(marks[n].x, std::min(marks[n].y, buf->Lines() - 1), false);
  want = cx;
}

}  // namespace editor
