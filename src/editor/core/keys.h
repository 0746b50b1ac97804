// The key bindings of the editing window, kept as data: the handler looks keys up in these tables,
// the menus name their shortcuts through keyName, and the tests hold the keyboard topic's rows
// to the same tables.
#pragma once

#include <array>
#include <span>
#include <string>

#include "screen/screen.h"

namespace editor {

class Editor;

// A Ctrl+letter binding of one scheme; shift tells whether Shift was held. A letter that does
// nothing has no `run`. What the keys do is told once, in the keyboard topic (ui/key_rows.cpp).
struct ctrlBinding {
  char32_t letter;  // a..z
  void (*run)(Editor& e, bool shift);
};
using ctrlTable = std::array<ctrlBinding, 26>;  // in letter order: row i is for 'a' + i

const ctrlTable& modernCtrlKeys();
const ctrlTable& wordStarCtrlKeys();

// A key that means the same in both schemes. `ctrl` tells which of the two rows of the key this
// is; Shift and Alt are handled by `run`.
struct keyBinding {
  screen::Key key;
  bool ctrl;
  const char* name;  // as the help shows it, e.g. "Ctrl+Left"
  void (*run)(Editor& e, screen::Mod mods);
};

std::span<const keyBinding> commonKeys();

// The key typed after a prefix (Ctrl+K, Ctrl+Q), compared in lower case; Ctrl makes no difference.
struct prefixBinding {
  char32_t key;
  void (*run)(Editor& e);
};

// The prefix tables of a scheme: Ctrl+K differs between the schemes, Ctrl+Q exists only as
// WordStar's prefix.
std::span<const prefixBinding> kPrefixKeys(bool wordStar);
std::span<const prefixBinding> qPrefixKeys();

// One key press as a shortcut: a letter (KeyRune, lower case) or a named key, with its
// modifiers. KeyNone stands for no shortcut.
struct keyPress {
  screen::Key key = screen::KeyNone;
  screen::Mod mod = 0;
  char32_t letter = 0;
};

// keyName writes a key press as the menus and the help write keys: "Ctrl+Shift+S", "Alt+X",
// "Shift+Del", "Shift+Alt+Backspace"; Shift comes first on a named key and after Ctrl on a
// letter. A named key takes its name from commonKeys(). Empty for KeyNone.
std::string keyName(const keyPress& k);

}  // namespace editor
