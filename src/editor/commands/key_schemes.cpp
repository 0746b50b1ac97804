// The keys of each scheme: the rows the keyboard topic shows, each with what its keys run, and
// the handler of the keys that are a scheme's own (Ctrl+letter, Alt+letter, a prefix's key).
#include <algorithm>

#include "editor/commands/key_moves.h"
#include "editor/commands/keys.h"
#include "editor/editor.h"

namespace editor {

using screen::Mod;
using screen::ModAlt;
using screen::ModCtrl;
using screen::ModShift;

namespace {

// ---- The schemes' own keys

// Builders of a row's keys. A key with no action is one that commonKeys() or the event loop runs.
constexpr schemeKey named(screen::Key k, Mod m = 0) {
  // With no function given, `run` stays null. findStroke passes over such a key, while shownStroke
  // still finds its row and then answers with an empty stroke.
  return {{{k, m, 0}}};
}
constexpr schemeKey ctrl(char32_t letter, void (*run)(Editor&), Mod also = 0) {
  // `letter` has to be lower case, since editKey lowers the typed letter before it looks here. The
  // cast is for the braces: `|` may widen its result to int, and with `also` no constant here,
  // narrowing that back to a smaller Mod would be refused.
  return {{{screen::KeyRune, Mod(ModCtrl | also), letter}}, run};
}
constexpr schemeKey alt(char32_t letter, void (*run)(Editor&)) {
  // The press holds ModAlt alone, and editKey looks up just that, so Shift held along with Alt
  // makes no difference: Alt+Shift+X finds the row of alt('x').
  return {{{screen::KeyRune, ModAlt, letter}}, run};
}
// The key typed after the prefix Ctrl+`prefix`.
constexpr schemeKey then(char32_t prefix, char32_t key, void (*run)(Editor&)) {
  // `key` must not be 0, which stands for a stroke with no second key. Its modifiers aren't kept,
  // so then('k', 'd', save) answers to Ctrl+K,D and to Ctrl+K,Ctrl+D alike.
  return {{{screen::KeyRune, ModCtrl, prefix}, key}, run};
}

// `run` takes nothing but the editor, so the bookmark's number is built into the function: each N
// gives a function of its own whose address fits a row.
template <int N>
void setMark(Editor& e) {
  e.view.setMark(N);
}
template <int N>
void toMark(Editor& e) {
  e.gotoMark(N);
}
// The prefix is a template argument, as the digits are for setMark; both tables pass 'k', which
// makes the keys Ctrl+K,0 to Ctrl+K,3.
template <char32_t P>
constexpr std::array<schemeKey, 4> setMarks() {
  return {then(P, '0', setMark<0>), then(P, '1', setMark<1>), then(P, '2', setMark<2>),
          then(P, '3', setMark<3>)};
}

// None of WordStar's keys extends a selection.
void wsCharLeft(Editor& e) {
  charLeft(e, false);
}
void wsCharRight(Editor& e) {
  charRight(e, false);
}
void wsLineUp(Editor& e) {
  e.view.vertical(e.doc, -1, false);
}
void wsLineDown(Editor& e) {
  e.view.vertical(e.doc, 1, false);
}
void wsScrollUp(Editor& e) {
  e.view.scroll(e.doc, -1);
}
void toNextLine(Editor& e) {
  nextLineStart(e);
}
void deleteWordRest(Editor& e) {
  e.deleteWordRest();
}
void repeatFind(Editor& e) {
  e.repeatFind();
}
void find(Editor& e) {
  e.findDialog();
}
void replace(Editor& e) {
  e.replaceDialog();
}
void cutLine(Editor& e) {
  e.cutLine();
}
// A command with several keys in a row needs one named function, because shownStroke takes equal
// `run` pointers for the same command. Ctrl+Y and Ctrl+Shift+Z both hold this one; two lambdas
// with the same body would count as different commands.
void redo(Editor& e) {
  e.Redo();
}
void save(Editor& e) {
  e.cmdSave();
}
void saveAs(Editor& e) {
  e.saveAs();
}
// This goes past Editor::tab, so a tab character is typed even where Tab would put in spaces,
// indent a selection or, in overtype mode, just move the cursor.
void typeTab(Editor& e) {
  e.typeRune(U'\t');
}

// Rows that read the same in both schemes.
constexpr schemeRow windowSideways{
    "",
    {named(screen::KeyPgUp, ModCtrl), named(screen::KeyPgDn, ModCtrl)},
    "A window left or right"};
// Both key lists are empty, so no lookup can end in this row: it is there for its text.
constexpr schemeRow selectAsMoving{
    "Selecting",
    {},
    "Select as the cursor moves; across lines, whole lines (Shift+Down on the last line takes it "
    "in too)",
    {},
    "",
    "Shift+a cursor key"};
constexpr schemeRow selectWords{
    "",
    {named(screen::KeyLeft, ModShift | ModCtrl), named(screen::KeyRight, ModShift | ModCtrl)},
    "Select a word at a time",
    {},
    "",
    "",
    true};
constexpr schemeRow selectToEnds{
    "",
    {named(screen::KeyHome, ModShift | ModCtrl), named(screen::KeyEnd, ModShift | ModCtrl)},
    "Select to the start or the end of the file",
    {},
    "",
    "",
    true};
constexpr schemeRow menuBar{
    "Menus and help", {named(screen::KeyAltTap)}, "The menu bar (Alt+letter: that menu)"};
constexpr schemeRow menuBarWithoutAlt{
    "", {named(screen::KeyEsc), named(screen::KeyF10)}, "The menu bar, where there is no Alt key"};
constexpr schemeRow help{"", {named(screen::KeyF1)}, "Help"};

// Row order counts: findStroke returns the first match. Ctrl+K has no action of its own and so can
// serve as a prefix; giving it one would make ctrlLetter run that and put every Ctrl+K,key row out
// of reach.
constexpr schemeRow modern[] = {
    {"Moving the cursor",
     {named(screen::KeyLeft), named(screen::KeyRight)},
     "A character left or right",
     {ctrl('d', wsCharRight)},
     " is right"},
    {"",
     {named(screen::KeyUp), named(screen::KeyDown)},
     "A line up or down",
     {ctrl('e', wsLineUp)},
     " is up"},
    {"",
     {named(screen::KeyLeft, ModCtrl), named(screen::KeyRight, ModCtrl)},
     "A word left or right"},
    {"", {named(screen::KeyHome)}, "The line's first character that isn't a blank, then its start"},
    {"", {named(screen::KeyEnd)}, "The end of the line"},
    {"", {named(screen::KeyEnter, ModCtrl)}, "The start of the next line", {ctrl('j', toNextLine)}},
    {"",
     {named(screen::KeyHome, ModCtrl), named(screen::KeyEnd, ModCtrl)},
     "The start or the end of the file"},
    {"",
     {ctrl('g', [](Editor& e) { e.gotoDialog(); })},
     "Go to a line, and a column of it, by their numbers"},
    {"Scrolling",
     {named(screen::KeyUp, ModCtrl), named(screen::KeyDown, ModCtrl)},
     "The text a line up or down",
     {ctrl('w', wsScrollUp)}},
    {"", {named(screen::KeyPgUp), named(screen::KeyPgDn)}, "A window up or down"},
    windowSideways,
    selectAsMoving,
    selectWords,
    selectToEnds,
    {"", {ctrl('a', [](Editor& e) { e.view.selectAll(e.doc); })}, "Select the whole file"},
    {"Clipboard",
     {ctrl('x', [](Editor& e) { e.Cut(); })},
     "Cut the selection to the Clipboard",
     {named(screen::KeyDel, ModShift)}},
    {"",
     {ctrl('c', [](Editor& e) { e.Copy(); })},
     "Copy the selection to the Clipboard",
     {named(screen::KeyIns, ModCtrl)}},
    {"",
     {ctrl('v', [](Editor& e) { e.Paste(); })},
     "Paste the Clipboard at the cursor",
     {named(screen::KeyIns, ModShift)}},
    {"", {then('k', 'y', cutLine)}, "Cut the line"},
    {"Undo",
     {ctrl('z', [](Editor& e) { e.Undo(); })},
     "Take back the last change",
     {named(screen::KeyBackspace, ModAlt)}},
    {"",
     {ctrl('y', redo)},
     "Put back what Undo took",
     {ctrl('z', redo, ModShift), named(screen::KeyBackspace, ModShift | ModAlt)}},
    {"Typing", {named(screen::KeyIns)}, "Insert or overstrike (OVR on the status line)"},
    {"", {named(screen::KeyEnter)}, "A new line, indented as the one above, tabs and spaces alike"},
    {"",
     {named(screen::KeyTab), named(screen::KeyTab, ModShift)},
     "To the next tab stop (a tab character in a file indented with tabs or a makefile); with "
     "lines selected, indent or unindent them"},
    // Ctrl+P is Print here, so the tab character has a key of its own.
    {"", {alt('i', typeTab)}, "Type a tab character"},
    {"Deleting", {named(screen::KeyBackspace)}, "The character left of the cursor"},
    {"", {named(screen::KeyDel)}, "The character at the cursor, or the selection"},
    {"", {ctrl('t', deleteWordRest)}, "The rest of the word"},
    {"Searching", {ctrl('f', find)}, "Find"},
    {"", {named(screen::KeyF3), ctrl('l', repeatFind)}, "Find Next"},
    {"", {named(screen::KeyF3, ModShift)}, "Find Previous"},
    {"", {ctrl('h', replace), ctrl('r', replace)}, "Replace"},
    {"Bookmarks", setMarks<'k'>(), "Set bookmark 0, 1, 2 or 3, which moves with its text"},
    {"",
     {alt('0', toMark<0>), alt('1', toMark<1>), alt('2', toMark<2>), alt('3', toMark<3>)},
     "Go to a bookmark"},
    {"Files", {ctrl('n', [](Editor& e) { e.cmdNew(); })}, "New"},
    {"", {ctrl('o', [](Editor& e) { e.cmdOpen(); })}, "Open"},
    {"",
     {ctrl('s', save), then('k', 'd', save)},
     "Save",
     {},
     "the serial console of Plan 9 sends no Ctrl+S: use Ctrl+K,D"},
    {"", {ctrl('s', saveAs, ModShift), then('k', 's', saveAs)}, "Save As"},
    {"", {ctrl('p', [](Editor& e) { e.cmdPrint(); })}, "Print"},
    {"",
     {alt('x', exitEditor), ctrl('q', exitEditor), then('k', 'q', exitEditor)},
     "Exit",
     {},
     "the serial console of Plan 9 sends no Ctrl+Q: use Ctrl+K,Q"},
    menuBar,
    menuBarWithoutAlt,
    help,
};

// K, Q and P are the prefixes here, and none of them may get a plain ctrl() key. No row uses
// alt(), so in this scheme editKey finds nothing for Alt with a letter or digit.
constexpr schemeRow wordStar[] = {
    {"Moving the cursor",
     {named(screen::KeyLeft), named(screen::KeyRight)},
     "A character left or right",
     {ctrl('s', wsCharLeft), ctrl('d', wsCharRight)}},
    {"",
     {named(screen::KeyUp), named(screen::KeyDown)},
     "A line up or down",
     {ctrl('e', wsLineUp), ctrl('x', wsLineDown)}},
    {"",
     {named(screen::KeyLeft, ModCtrl), named(screen::KeyRight, ModCtrl)},
     "A word left or right",
     {ctrl('a', [](Editor& e) { wordLeft(e, false); }),
      ctrl('f', [](Editor& e) { wordRight(e, false); })}},
    {"", {named(screen::KeyHome)}, "The line's first character that isn't a blank, then its start"},
    {"",
     {then('q', 's', [](Editor& e) { e.view.move(e.doc, 0, e.view.cy, false); })},
     "The start of the line"},
    {"",
     {named(screen::KeyEnd)},
     "The end of the line",
     {then('q', 'd',
           [](Editor& e) { e.view.move(e.doc, endCol(e, e.view.cy), e.view.cy, false); })}},
    {"", {named(screen::KeyEnter, ModCtrl)}, "The start of the next line", {ctrl('j', toNextLine)}},
    {"",
     {then('q', 'e', [](Editor& e) { e.view.toWindowEdge(e.doc, false); }),
      then('q', 'x', [](Editor& e) { e.view.toWindowEdge(e.doc, true); })},
     "The top or the bottom of the window"},
    {"",
     {named(screen::KeyHome, ModCtrl), named(screen::KeyEnd, ModCtrl)},
     "The start or the end of the file"},
    {"Scrolling",
     {named(screen::KeyUp, ModCtrl), named(screen::KeyDown, ModCtrl)},
     "The text a line up or down",
     {ctrl('w', wsScrollUp), ctrl('z', [](Editor& e) { e.view.scroll(e.doc, 1); })}},
    {"",
     {named(screen::KeyPgUp), named(screen::KeyPgDn)},
     "A window up or down",
     {ctrl('r', [](Editor& e) { e.view.page(e.doc, -1, false); }),
      ctrl('c', [](Editor& e) { e.view.page(e.doc, 1, false); })}},
    windowSideways,
    selectAsMoving,
    selectWords,
    selectToEnds,
    {"Clipboard", {named(screen::KeyDel, ModShift)}, "Cut the selection to the Clipboard"},
    {"", {named(screen::KeyIns, ModCtrl)}, "Copy the selection to the Clipboard"},
    {"", {named(screen::KeyIns, ModShift)}, "Paste the Clipboard at the cursor"},
    {"", {ctrl('y', cutLine)}, "Cut the line"},
    {"", {then('q', 'y', [](Editor& e) { e.cutToEnd(); })}, "Cut to the end of the line"},
    {"Undo", {named(screen::KeyBackspace, ModAlt)}, "Take back the last change"},
    {"", {named(screen::KeyBackspace, ModShift | ModAlt)}, "Put back what Undo took"},
    {"Typing",
     {named(screen::KeyIns)},
     "Insert or overstrike (OVR on the status line)",
     {ctrl('v', [](Editor& e) { e.over = !e.over; })}},
    {"", {named(screen::KeyEnter)}, "A new line, indented as the one above, tabs and spaces alike"},
    {"",
     {named(screen::KeyHome), ctrl('n', [](Editor& e) { e.splitHere(); })},
     "A new line above",
     {},
     "Ctrl+N breaks the line, the cursor stays"},
    {"",
     {named(screen::KeyTab), named(screen::KeyTab, ModShift)},
     "To the next tab stop (a tab character in a file indented with tabs or a makefile); with "
     "lines selected, indent or unindent them"},
    // Ctrl+P then any other key types that key; the handler does it, as no row can list them all.
    {"", {}, "Type a control character", {}, "", "Ctrl+P, Ctrl+key"},
    {"", {then('p', U'\t', typeTab)}, "Type a tab character"},
    {"Deleting",
     {named(screen::KeyBackspace)},
     "The character left of the cursor",
     {ctrl('h', [](Editor& e) { e.backspace(); })}},
    {"",
     {named(screen::KeyDel)},
     "The character at the cursor, or the selection",
     {ctrl('g', [](Editor& e) { e.del(); })}},
    {"", {ctrl('t', deleteWordRest)}, "The rest of the word"},
    {"Searching", {then('q', 'f', find)}, "Find"},
    {"", {then('q', 'a', replace)}, "Replace"},
    {"", {named(screen::KeyF3)}, "Find Next", {ctrl('l', repeatFind)}},
    {"", {named(screen::KeyF3, ModShift)}, "Find Previous"},
    {"Bookmarks", setMarks<'k'>(), "Set bookmark 0, 1, 2 or 3, which moves with its text"},
    {"",
     {then('q', '0', toMark<0>), then('q', '1', toMark<1>), then('q', '2', toMark<2>),
      then('q', '3', toMark<3>)},
     "Go to a bookmark"},
    menuBar,
    menuBarWithoutAlt,
    help,
};

// Only A to Z change: 'D' (68) becomes 'd' (100), while digits, signs and letters outside ASCII
// come back as they are. Shift or Caps Lock thus doesn't hide a row.
char32_t lower(char32_t r) {
  return r >= 'A' && r <= 'Z' ? r + ('a' - 'A') : r;
}

// Whether Ctrl+letter starts a prefix in the scheme: some row names a key typed after it.
bool startsPrefix(KeyMode scheme, char32_t letter) {
  // The press is compared whole, modifiers included, so it has to be built just as then() builds
  // it, with ModCtrl alone.
  const keyPress p{screen::KeyRune, ModCtrl, letter};
  for (const schemeRow& row : schemeRows(scheme)) {
    // `same` isn't searched, so a prefix needs at least one of its strokes in some row's `keys`.
    // WordStar's Ctrl+Q,D stands in `same`, but Ctrl+Q,S in `keys` is enough to make Ctrl+Q a
    // prefix.
    for (const schemeKey& k : row.keys) {
      if (k.stroke.after != 0 && k.stroke.press == p) return true;
    }
  }
  return false;
}

// Ctrl+Shift+letter runs what Ctrl+letter runs unless the scheme gives it a row of its own.
void ctrlLetter(Editor& e, KeyMode scheme, char32_t letter, bool shift) {
  const schemeKey* k = nullptr;
  // In the modern scheme Ctrl+Shift+Z stops here with redo. WordStar has no such row, so the same
  // keys fall through to Ctrl+Z and scroll.
  if (shift) k = findStroke(scheme, {{screen::KeyRune, ModCtrl | ModShift, letter}});
  if (!k) k = findStroke(scheme, {{screen::KeyRune, ModCtrl, letter}});
  // `run` needs no check, as findStroke returns no key without one. A prefix's own rows don't
  // match here, because the stroke asked for has no second key.
  if (k) return k->run(e);
  // Nothing runs yet: the letter waits in `prefix` until the next editKey takes it. A letter with
  // neither a row nor a prefix is dropped.
  if (startsPrefix(scheme, letter)) e.prefix = letter;
}

}  // namespace

std::span<const schemeRow> schemeRows(KeyMode scheme) {
  // Any value other than KeysWordStar gets the modern rows. The tables have static storage, so the
  // span, and pointers to keys in it, stay good after the call.
  if (scheme == KeysWordStar) return wordStar;
  return modern;
}

const schemeKey* findStroke(KeyMode scheme, const keyStroke& s) {
  const auto in = [&](std::span<const schemeKey> keys) -> const schemeKey* {
    for (const schemeKey& k : keys) {
      // A match without an action doesn't end the search, so the caller gets either a key it can
      // run or null.
      if (k.run && k.stroke == s) return &k;
    }
    return nullptr;
  };
  for (const schemeRow& row : schemeRows(scheme)) {
    if (const schemeKey* k = in(row.keys)) return k;
    if (const schemeKey* k = in(row.same)) return k;
  }
  return nullptr;
}

keyStroke shownStroke(KeyMode scheme, const keyStroke& s, bool exact) {
  // A stroke that reaches the editor is shown unchanged, even if no row of the scheme names it.
  if (reaches(s, exact)) return s;
  for (const schemeRow& row : schemeRows(scheme)) {
    const std::span<const schemeKey> lists[] = {row.keys, row.same};
    const schemeKey* of = nullptr;
    for (const auto keys : lists) {
      // The loops run on after a match, and `!of` keeps the first one, with `keys` ahead of
      // `same`.
      for (const schemeKey& k : keys)
        if (!of && k.stroke == s) of = &k;
    }
    if (!of) continue;
    // Keys an action-less row names may run different things ("Left, Right"): only a key of the
    // same command stands in.
    if (!of->run) return {};
    // The order within the row decides which key stands in. For Ctrl+Q in the modern scheme, Alt+X
    // is tried first and Ctrl+K,Q last.
    for (const auto keys : lists) {
      for (const schemeKey& k : keys) {
        if (k.run == of->run && reaches(k.stroke, exact)) return k.stroke;
      }
    }
    // The first row that names the stroke settles it: later rows aren't tried, even if one runs
    // the same command.
    return {};
  }
  return {};
}

void Editor::editKey(const screen::Event& ev) {
  if (prefix != 0) {
    const char32_t p = prefix;
    // The prefix is cleared before the key is looked at, so it lasts for one key whether or not
    // that key means anything. After Ctrl+K, a second Ctrl+K finds no row and is dropped, and
    // typing goes on as usual.
    prefix = 0;
    prefixKey(p, ev);
    return;
  }
  if (ev.Key == screen::KeyRune) {
    const char32_t r = static_cast<char32_t>(ev.Rune);
    // Ctrl is tested before Alt, so a letter with both held is looked up as a Ctrl+letter.
    if (ev.Mod & ModCtrl) {
      const bool shift = ev.Mod & ModShift;
      settings.keys == KeysWordStar ? ctrlKey(lower(r), shift) : modernCtrl(lower(r), shift);
    } else if (ev.Mod & ModAlt) {
      if (const schemeKey* k = findStroke(settings.keys, {{screen::KeyRune, ModAlt, lower(r)}})) {
        k->run(*this);
      }
    } else {
      // The rune goes in as it came; lower() is for lookups, and using it here would lose
      // capitals.
      typeRune(r);
    }
    return;
  }
  // Made a bool so that it can be compared with b.ctrl. Shift and Alt play no part in choosing the
  // binding; they reach its function through ev.Mod.
  const bool withCtrl = ev.Mod & ModCtrl;
  for (const keyBinding& b : commonKeys()) {
    if (b.key == ev.Key && b.ctrl == withCtrl) return b.run(*this, ev.Mod);
  }
}

void Editor::modernCtrl(char32_t letter, bool shift) {
  ctrlLetter(*this, KeysModern, letter, shift);
}
void Editor::ctrlKey(char32_t letter, bool shift) {
  ctrlLetter(*this, KeysWordStar, letter, shift);
}

void Editor::prefixKey(char32_t p, const screen::Event& ev) {
  char32_t after = 0;
  // Tab comes as a named key, not as a rune, and is turned into the character that WordStar's
  // Ctrl+P,Tab row holds. With a modifier it isn't taken, and the prefix simply ends.
  if (ev.Key == screen::KeyTab && ev.Mod == 0) {
    after = U'\t';
  } else if (ev.Key == screen::KeyRune) {
    after = lower(static_cast<char32_t>(ev.Rune));
  } else {
    return;
  }
  // The rows come before the literal typing below, so Ctrl+P,Tab runs typeTab.
  if (const schemeKey* k = findStroke(settings.keys, {{screen::KeyRune, ModCtrl, p}, after})) {
    k->run(*this);
    // WordStar's Ctrl+Q moves aim vertical moves at the column they reach.
    if (p == 'q') view.toColumn(view.cx);
    return;
  }
  // Ctrl+P types the key after it as it is, a Ctrl+letter as its control character.
  if (p == 'p' && ev.Key == screen::KeyRune) {
    // The rune is read again because `after` was lowered: Ctrl+P,Shift+D has to type 'D'. In the
    // modern scheme Ctrl+P has an action, so ctrlLetter doesn't make it a prefix there.
    const char32_t r = static_cast<char32_t>(ev.Rune);
    // Ctrl+A gives 97 - 96 = 1 and Ctrl+Z gives 122 - 96 = 26. Ctrl+J gives 10, a line feed, which
    // typeRune drops. Outside a to z the rune is typed unchanged, Ctrl or not.
    typeRune((ev.Mod & ModCtrl) && r >= 'a' && r <= 'z' ? r - 96 : r);
  }
}

}  // namespace editor
