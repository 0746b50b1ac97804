// The keys common to both schemes, the movements they share with the schemes' own keys, the names
// of keys, and the bookmarks.
#include "editor/commands/keys.h"

#include <algorithm>
#include <utility>

#include "editor/commands/key_moves.h"
#include "editor/core/text.h"
#include "editor/editor.h"

namespace editor {

using screen::Mod;
using screen::ModAlt;
using screen::ModCtrl;
using screen::ModShift;

// Carries out cursor and editing keys through calls on the editor and its view, and writes key
// presses as text. The movement functions work out a target from the view and the document and
// pass it on with a flag that tells whether to extend the selection. The small key handlers take
// that flag from Shift and are reached through one table, which also supplies the names of keys.
// The last functions work out what a terminal would deliver for a press, and move the cursor to a
// stored mark.
int endCol(const Editor& e, int row) {
  return lineWidth(e.doc.line(row), e.view.tabStop);
}

// The view gives only a column and the row passed is the current one, so a step left or right
// never asks for another line; the word moves get a row as well.
void charLeft(Editor& e, bool extend) {
  e.view.jump(e.doc, e.view.charLeft(e.doc), e.view.cy, extend);
}
void charRight(Editor& e, bool extend) {
  e.view.jump(e.doc, e.view.right(e.doc), e.view.cy, extend);
}
void wordLeft(Editor& e, bool extend) {
  const auto [x, y] = e.view.wordLeft(e.doc);
  e.view.jump(e.doc, x, y, extend);
}
void wordRight(Editor& e, bool extend) {
  const auto [x, y] = e.view.wordRight(e.doc);
  e.view.jump(e.doc, x, y, extend);
}
void nextLineStart(Editor& e) {
  e.view.jump(e.doc, 0, e.view.cy + 1, false);
}
void lineHome(Editor& e, bool extend) {
  // A wrapped line's row first, then the line.
  if (const auto row = e.view.rowHome(e.doc)) return e.view.jump(e.doc, *row, e.view.cy, extend);
  // The first character of the text first, and from there the very start of the line, so that a
  // second press reaches column 1 of an indented line and a third goes back to the text.
  const int text = e.view.firstNonBlank(e.doc, e.view.cy);
  // With the text at column 4, a cursor at 10 goes to 4, then to 0, then to 4 again. Where text is
  // 0 both choices give 0.
  e.view.jump(e.doc, e.view.cx == text ? 0 : text, e.view.cy, extend);
}
void lineEnd(Editor& e, bool extend) {
  if (const auto row = e.view.rowEnd(e.doc)) return e.view.jump(e.doc, *row, e.view.cy, extend);
  e.view.jump(e.doc, endCol(e, e.view.cy), e.view.cy, extend);
}
void docStart(Editor& e, bool extend) {
  e.view.jump(e.doc, 0, 0, extend);
}
void docEnd(Editor& e, bool extend) {
  const int last = e.doc.lines() - 1;
  if (extend) {
    e.view.extendToEnd(e.doc, endCol(e, last));
    // Later moves up or down aim at the column reached here; lineDown leaves `want` alone at the
    // same point.
    e.view.want = e.view.cx;
    return;
  }
  e.view.jump(e.doc, endCol(e, last), last, false);
}

void exitEditor(Editor& e) {
  // Only the flag is set, and only when askSave() agrees; otherwise the editor goes on running.
  if (e.askSave()) e.quit = true;
}

namespace {

// ---- Keys common to both schemes

bool shifted(Mod m) {
  return m & ModShift;
}

void enterKey(Editor& e, Mod) {
  e.enter();
}
void ctrlEnterKey(Editor& e, Mod) {
  nextLineStart(e);
}
void tabKey(Editor& e, Mod m) {
  shifted(m) ? e.indent(-1) : e.tab();
}
void backspaceKey(Editor& e, Mod m) {
  // Without Alt, Shift is ignored. Ctrl is not looked at, as both Backspace rows of the table lead
  // here.
  if (!(m & ModAlt)) return e.backspace();
  shifted(m) ? e.Redo() : e.Undo();
}
// lineDown: a line down. Selecting, from the last line it goes on to that line's end, which
// takes the last line into a selection of whole lines; the column aimed at stays for the way
// back up.
void lineDown(Editor& e, bool extend) {
  const int last = e.doc.lines() - 1;
  if (extend && e.view.cy == last) {
    // A cursor already past the end of the line keeps its column: with the end at 5 and the cursor
    // at 9, the selection goes to 9, not back to 5.
    e.view.extendToEnd(e.doc, std::max(e.view.cx, endCol(e, last)));
    return;
  }
  e.view.vertical(e.doc, 1, extend);
}
void upKey(Editor& e, Mod m) {
  e.view.vertical(e.doc, -1, shifted(m));
}
void downKey(Editor& e, Mod m) {
  lineDown(e, shifted(m));
}
void ctrlUpKey(Editor& e, Mod m) {
  shifted(m) ? e.view.vertical(e.doc, -1, true) : e.view.scroll(e.doc, -1);
}
void ctrlDownKey(Editor& e, Mod m) {
  // Goes through lineDown rather than the view, so that on the last line it selects to the end as
  // Shift+Down does.
  shifted(m) ? lineDown(e, true) : e.view.scroll(e.doc, 1);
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
  e.view.page(e.doc, -1, shifted(m));
}
void pgDnKey(Editor& e, Mod m) {
  e.view.page(e.doc, 1, shifted(m));
}
void ctrlPgUpKey(Editor& e, Mod) {
  e.view.scrollSide(e.doc, -1);
}
void ctrlPgDnKey(Editor& e, Mod) {
  e.view.scrollSide(e.doc, 1);
}
void insKey(Editor& e, Mod m) {
  // The cast gives both arms of the conditional the same type, void.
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

// Each key has a row with Ctrl and one without. keyName looks for the one without, so a key that
// had only a Ctrl row would be written as "?".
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

// The keys of the event loop, which commonKeys() does not hold.
constexpr std::pair<screen::Key, const char*> loopKeys[] = {
    {screen::KeyEsc, "Esc"},
    {screen::KeyF1, "F1"},
    {screen::KeyF10, "F10"},
    {screen::KeyAltTap, "Alt"},
};

}  // namespace

std::span<const keyBinding> commonKeys() {
  return common;
}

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
    // Only a to z change: 's' (115) less 32 is 'S' (83). Digits and signs stay as they are.
    const char32_t r = k.letter >= 'a' && k.letter <= 'z' ? k.letter - ('a' - 'A') : k.letter;
    out += static_cast<char>(r);
    return out;
  }
  add(out, ModShift, "Shift+");
  add(out, ModCtrl, "Ctrl+");
  add(out, ModAlt, "Alt+");
  for (const keyBinding& b : common) {
    // The modifiers are in `out` already; the Ctrl row's name would give "Ctrl+Ctrl+Left".
    if (b.key == k.key && !b.ctrl) return out + b.name;
  }
  for (const auto& [key, name] : loopKeys) {
    if (key == k.key) return out + name;
  }
  return out + "?";
}

std::string keyName(const keyStroke& s) {
  std::string out = keyName(s.press);
  if (s.after == 0) return out;
  out += ',';
  // Tab has to go by its named key, since the letter branch would put a raw tab character into the
  // text.
  if (s.after == U'\t') return out + keyName(keyPress{screen::KeyTab});
  return out + keyName(keyPress{screen::KeyRune, 0, s.after});
}

keyPress sentAs(const keyPress& k) {
  keyPress out = k;
  const auto drop = [&](Mod m) { out.mod = Mod(out.mod & ~m); };
  switch (k.key) {
    case screen::KeyRune:
      if (!(k.mod & ModCtrl) || k.letter < 'a' || k.letter > 'z') return out;
      // Shift goes before the letters are compared, so Ctrl+Shift+H ends as Backspace too.
      drop(ModShift);
      // The control codes of these three are those of the keys named.
      for (const auto& [letter, key] : {std::pair{U'h', screen::KeyBackspace},
                                        {U'i', screen::KeyTab},
                                        {U'm', screen::KeyEnter}}) {
        if (k.letter == letter) {
          drop(ModCtrl);
          out.key = key;
          out.letter = 0;
          return sentAs(out);
        }
      }
      return out;
    case screen::KeyEnter:
      drop(ModCtrl | ModShift);
      return out;
    case screen::KeyTab:
      // Shift stays, so Shift+Tab still unindents.
      drop(ModCtrl);
      return out;
    case screen::KeyBackspace:
      // Alt+Shift+Backspace thus arrives as Alt+Backspace, which backspaceKey runs as Undo instead
      // of Redo.
      drop(ModShift);
      return out;
    default:
      return out;
  }
}

bool reaches(const keyStroke& s, bool exact) {
  return exact || sentAs(s.press) == s.press;
}

void Editor::gotoMark(int n) {
  // The range tests come first because marks[n] may be read only for a valid index. An unset mark
  // leaves the cursor where it is.
  if (n < 0 || n >= static_cast<int>(view.marks.size()) || !view.marks[n].set) return;
  // The document may have shrunk since the mark was set: a mark on row 50 of a text now 20 lines
  // long leads to row 19.
  view.jump(doc, view.marks[n].x, std::min(view.marks[n].y, doc.lines() - 1), false);
}

}  // namespace editor
