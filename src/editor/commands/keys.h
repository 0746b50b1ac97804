// The key bindings of the editing window, kept as data. Each scheme's keys are one list of rows:
// the handler runs a key from the row that names it, and the keyboard topic shows the same rows,
// so a key added to a scheme or moved within one is shown where it is without a second edit. The
// keys both schemes share are a table of their own, named by the rows of each scheme.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "screen/screen.h"

namespace editor {

class Editor;

// The key scheme: the modern keys or WordStar's.
enum KeyMode : std::uint8_t {
  KeysModern = 0,
  KeysWordStar = 1,
};
// "wordstar" for KeysWordStar, "modern" for every other value.
const char* String(KeyMode k);

// A key that means the same in both schemes. `ctrl` tells which of the two rows of the key this
// is; Shift and Alt are handled by `run`.
struct keyBinding {
  screen::Key key;
  bool ctrl;
  const char* name;  // as the help shows it, e.g. "Ctrl+Left"
  void (*run)(Editor& e, screen::Mod mods);
};

std::span<const keyBinding> commonKeys();

// One key press as a shortcut: a letter (KeyRune, lower case) or a named key, with its
// modifiers. KeyNone stands for no shortcut.
struct keyPress {
  screen::Key key = screen::KeyNone;
  screen::Mod mod = 0;
  char32_t letter = 0;

  friend bool operator==(const keyPress&, const keyPress&) = default;
};

// A key as a scheme's handler takes it: a key press and, after a prefix key (Ctrl+K, Ctrl+Q,
// Ctrl+P), the key typed next, in lower case ('\t' for Tab). After a prefix, Ctrl makes no
// difference.
struct keyStroke {
  keyPress press;
  char32_t after = 0;

  friend bool operator==(const keyStroke&, const keyStroke&) = default;
};

// A key of a row and what it runs. `run` is null for a key that commonKeys() or the event loop
// runs: the row names it, and the handler finds it there.
struct schemeKey {
  keyStroke stroke;
  void (*run)(Editor& e) = nullptr;
};

// One row of a scheme's keys: a heading (empty on most rows), the keys, what they do, and keys that
// do the same (shown in brackets after `what`, before `note`). `label` names keys that are no
// single key press ("Shift+a cursor key") in place of `keys`; with `shareMods`, the keys after
// the first are written without the modifiers they share with it ("Shift+Ctrl+Left, Right").
struct schemeRow {
  const char* heading = "";
  std::array<schemeKey, 4> keys{};
  const char* what = "";
  std::array<schemeKey, 3> same{};
  const char* note = "";
  const char* label = "";
  bool shareMods = false;
};

std::span<const schemeRow> schemeRows(KeyMode scheme);

// The row key of a scheme that runs a stroke, or null for none.
const schemeKey* findStroke(KeyMode scheme, const keyStroke& s);

// keyName writes a key press as the menus and the help write keys: "Ctrl+Shift+S", "Alt+X",
// "Shift+Del", "Shift+Alt+Backspace"; Shift comes first on a named key and after Ctrl on a
// letter. A named key takes its name from commonKeys() or, for the keys of the event loop (Esc,
// F1, F10, Alt alone), from a list of its own. Empty for KeyNone.
std::string keyName(const keyPress& k);
// A stroke after a prefix is written with a comma: "Ctrl+K,S", "Ctrl+P,Tab".
std::string keyName(const keyStroke& s);

// sentAs is the key a terminal without exact keys (screen::Caps::ExactKeys) delivers for k:
// Ctrl+Shift+letter comes as Ctrl+letter, Ctrl+H, Ctrl+I, Ctrl+M as Backspace, Tab, Enter,
// Ctrl+Enter as Enter and Shift+Alt+Backspace as Alt+Backspace; every other key as itself.
keyPress sentAs(const keyPress& k);
// reaches tells whether a stroke arrives as itself: always with exact keys, otherwise unless a
// key of it is sent as another.
bool reaches(const keyStroke& s, bool exact);

// shownStroke is the stroke the menus and the help give for s in a session: s itself where it
// reaches the editor, otherwise a key of the scheme's row of s that runs the same command and
// does reach it; KeyNone when there is none.
keyStroke shownStroke(KeyMode scheme, const keyStroke& s, bool exact);

}  // namespace editor
