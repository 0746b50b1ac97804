// The keyboard topic: the keys of each scheme as the user reads them. The rows describe the
// bindings of the key tables (editor/core/keys.h); the tests hold the two together.
#include <algorithm>
#include <cstdio>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/ui/topics.h"

namespace editor {

namespace {

constexpr keyRow wordStarRows[] = {
    {"Moving the cursor", "Left, Right", "A character left or right (Ctrl+S, Ctrl+D)"},
    {"", "Up, Down", "A line up or down (Ctrl+E, Ctrl+X)"},
    {"", "Ctrl+Left, Ctrl+Right", "A word left or right (Ctrl+A, Ctrl+F)"},
    {"", "Home", "The first character of the line that isn't a space"},
    {"", "Ctrl+Q,S", "The start of the line"},
    {"", "End", "The end of the line (Ctrl+Q,D)"},
    {"", "Ctrl+Enter", "The start of the next line (Ctrl+J)"},
    {"", "Ctrl+Q,E, Ctrl+Q,X", "The top or the bottom of the window"},
    {"", "Ctrl+Home, Ctrl+End", "The start or the end of the file"},
    {"Scrolling", "Ctrl+Up, Ctrl+Down", "The text a line up or down (Ctrl+W, Ctrl+Z)"},
    {"", "PgUp, PgDn", "A window up or down (Ctrl+R, Ctrl+C)"},
    {"", "Ctrl+PgUp, Ctrl+PgDn", "A window left or right"},
    {"Selecting", "Shift+a cursor key", "Select as the cursor moves; across lines, whole lines"},
    {"", "Shift+Ctrl+Left, Right", "Select a word at a time"},
    {"", "Shift+Ctrl+Home, End", "Select to the start or the end of the file"},
    {"Clipboard", "Shift+Del", "Cut the selection to the Clipboard"},
    {"", "Ctrl+Ins", "Copy the selection to the Clipboard"},
    {"", "Shift+Ins", "Paste the Clipboard at the cursor"},
    {"", "Ctrl+Y", "Cut the line"},
    {"", "Ctrl+Q,Y", "Cut to the end of the line"},
    {"Undo", "Alt+Backspace", "Take back the last change"},
    {"", "Shift+Alt+Backspace", "Put back what Undo took"},
    {"Typing", "Ins", "Insert or overstrike (Ctrl+V)"},
    {"", "Enter", "A new line, indented as the one above"},
    {"", "Home, Ctrl+N", "A new line above (Ctrl+N breaks the line, the cursor stays)"},
    {"", "Tab, Shift+Tab",
     "To the next tab stop (a tab character in a file indented with tabs or a makefile); with "
     "lines selected, indent or unindent them"},
    {"", "Ctrl+P, Ctrl+key", "Type a control character"},
    {"", "Ctrl+P,Tab", "Type a tab character"},
    {"Deleting", "Backspace", "The character left of the cursor (Ctrl+H)"},
    {"", "Del", "The character at the cursor, or the selection (Ctrl+G)"},
    {"", "Ctrl+T", "The rest of the word"},
    {"Searching", "Ctrl+Q,F", "Find"},
    {"", "Ctrl+Q,A", "Replace"},
    {"", "F3", "Find Next (Ctrl+L)"},
    {"", "Shift+F3", "Find Previous"},
    {"Bookmarks", "Ctrl+K,0-3", "Set bookmark 0, 1, 2 or 3"},
    {"", "Ctrl+Q,0-3", "Go to a bookmark"},
    {"Menus and help", "Alt", "The menu bar (Alt+letter: that menu)"},
    {"", "Esc, F10", "The menu bar, where there is no Alt key"},
    {"", "F1", "Help"},
};

constexpr keyRow modernRows[] = {
    {"Moving the cursor", "Left, Right", "A character left or right (Ctrl+D is right)"},
    {"", "Up, Down", "A line up or down (Ctrl+E is up)"},
    {"", "Ctrl+Left, Ctrl+Right", "A word left or right"},
    {"", "Home", "The first character of the line that isn't a space"},
    {"", "End", "The end of the line"},
    {"", "Ctrl+Enter", "The start of the next line (Ctrl+J)"},
    {"", "Ctrl+Home, Ctrl+End", "The start or the end of the file"},
    {"", "Ctrl+G", "Go to a line by its number"},
    {"Scrolling", "Ctrl+Up, Ctrl+Down", "The text a line up or down (Ctrl+W)"},
    {"", "PgUp, PgDn", "A window up or down"},
    {"", "Ctrl+PgUp, Ctrl+PgDn", "A window left or right"},
    {"Selecting", "Shift+a cursor key", "Select as the cursor moves; across lines, whole lines"},
    {"", "Shift+Ctrl+Left, Right", "Select a word at a time"},
    {"", "Shift+Ctrl+Home, End", "Select to the start or the end of the file"},
    {"", "Ctrl+A", "Select the whole file"},
    {"Clipboard", "Ctrl+X", "Cut the selection to the Clipboard (Shift+Del)"},
    {"", "Ctrl+C", "Copy the selection to the Clipboard (Ctrl+Ins)"},
    {"", "Ctrl+V", "Paste the Clipboard at the cursor (Shift+Ins)"},
    {"", "Ctrl+K,Y", "Cut the line"},
    {"Undo", "Ctrl+Z", "Take back the last change (Alt+Backspace)"},
    {"", "Ctrl+Y", "Put back what Undo took (Ctrl+Shift+Z, Shift+Alt+Backspace)"},
    {"Typing", "Ins", "Insert or overstrike"},
    {"", "Enter", "A new line, indented as the one above"},
    {"", "Tab, Shift+Tab",
     "To the next tab stop (a tab character in a file indented with tabs or a makefile); with "
     "lines selected, indent or unindent them"},
    {"", "Alt+I", "Type a tab character"},
    {"Deleting", "Backspace", "The character left of the cursor"},
    {"", "Del", "The character at the cursor, or the selection"},
    {"", "Ctrl+T", "The rest of the word"},
    {"Searching", "Ctrl+F", "Find"},
    {"", "F3, Ctrl+L", "Find Next"},
    {"", "Shift+F3", "Find Previous"},
    {"", "Ctrl+H, Ctrl+R", "Replace (a terminal sends Ctrl+H as Backspace: use Ctrl+R)"},
    {"Bookmarks", "Ctrl+K,0-3", "Set bookmark 0, 1, 2 or 3"},
    {"", "Alt+0-3", "Go to a bookmark"},
    {"Files", "Ctrl+N", "New"},
    {"", "Ctrl+O", "Open"},
    {"", "Ctrl+S, Ctrl+K,D", "Save (the serial console of Plan 9 sends no Ctrl+S: use Ctrl+K,D)"},
    {"", "Ctrl+Shift+S, Ctrl+K,S", "Save As (a terminal can't send Ctrl+Shift+S: use Ctrl+K,S)"},
    {"", "Ctrl+P", "Print"},
    {"", "Alt+X, Ctrl+Q, Ctrl+K,Q",
     "Exit (the serial console of Plan 9 sends no Ctrl+Q: use Ctrl+K,Q)"},
    {"Menus and help", "Alt", "The menu bar (Alt+letter: that menu)"},
    {"", "Esc, F10", "The menu bar, where there is no Alt key"},
    {"", "F1", "Help"},
};

// Where the description column starts, and how wide a line of the help window may be.
constexpr std::size_t whatCol = 2 + 24 + 1;
constexpr std::size_t lineMax = 71;

// appendRow writes "  %-24s %s\n"; a description that would run past the line's limit breaks at
// its last space that fits and goes on under itself, so that no words are lost off the edge of
// an 80-column window.
void appendRow(std::string& out, const keyRow& row) {
  char keys[64];
  std::snprintf(keys, sizeof keys, "  %-24.*s ", int(row.keys.size()), row.keys.data());
  out += keys;
  std::u32string what = base::utf8::decode(row.what);
  const std::size_t room = lineMax - whatCol;
  while (what.size() > room) {
    std::size_t cut = what.rfind(U' ', room);
    if (cut == std::u32string::npos || cut == 0) cut = room;
    out += base::utf8::encode(std::u32string_view(what).substr(0, cut));
    out += '\n';
    out.append(whatCol, ' ');
    what.erase(0, cut < what.size() && what[cut] == U' ' ? cut + 1 : cut);
  }
  out += base::utf8::encode(what);
  out += '\n';
}

}  // namespace

std::span<const keyRow> keyTable(KeyMode scheme) {
  if (scheme == KeysWordStar) return wordStarRows;
  return modernRows;
}

std::string keyboardTopic(KeyMode scheme) {
  std::string text =
      scheme == KeysWordStar
          ? "WordStar keys, as the Kestrel Editor had them. Keys in brackets do the\n"
            "same. Options, Keys chooses the modern keys instead.\n"
          : "The modern keys. Keys in brackets do the same. Options, Keys chooses\n"
            "the WordStar keys of the Kestrel Editor instead.\n";
  for (const keyRow& row : keyTable(scheme)) {
    if (!row.heading.empty()) {
      text += '\n';
      text += row.heading;
      text += '\n';
    }
    appendRow(text, row);
  }
  text += "\n    <Key Codes>    <Getting Started>";
  return text;
}

}  // namespace editor
