// The menu bar's records and the pure rules that walk them. The table itself is data (menus());
// which shortcut column shows and whether an item is enabled are decided by the editor when the
// menu is drawn or chosen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/commands/keys.h"

namespace editor {

class Editor;

struct menuItem {
  std::string label;  // with "&" before its hot letter; empty for a separator
  keyPress key;       // the shortcut in the WordStar scheme; KeyNone for none (shown: shortcut())
  keyPress mkey;      // the shortcut in the modern scheme; KeyNone for none
  std::string ref;    // the status-line hint while the item is highlighted
  bool sep = false;
  void (*do_)(Editor&) = nullptr;       // the command ("do" is a keyword)
  bool (*ok)(const Editor&) = nullptr;  // null: always enabled

  char32_t hot() const;
  std::u32string text() const;  // the label as shown
};

struct menu {
  std::string label;
  std::vector<menuItem> items;
};

// The menu bar, in bar order.
const std::vector<menu>& menus();

// firstItem: the first item that is not a separator, or 0 when there is none.
int firstItem(const menu& m);
// nextItem: the next (dir > 0) or previous item that is not a separator, wrapping round.
int nextItem(const menu& m, int index, int dir);
// menuWithHot: the first menu whose title has this hot letter, or -1.
int menuWithHot(const std::vector<menu>& ms, char32_t letter);
// menuHotkeys: the titles' hot letters, then, while menu `index` is pulled down, its items'.
std::u32string menuHotkeys(const std::vector<menu>& ms, int index, bool pulled);
// menuTopic: the help topic for F1 in the menus: the highlighted item's, or the menu's own.
std::string menuTopic(const menu& m, int item, bool pulled);
// shortcut: the key a menu shows for an item in a scheme: its own where the terminal sends it as
// itself (exact: screen::Caps::ExactKeys), else one that runs the same command and arrives, else
// none (KeyNone). Pressed, it runs the item.
keyStroke shortcut(const menuItem& it, KeyMode scheme, bool exact);

// What a mouse report does to the menu loop.
struct menuAnswer {
  int menu = 0;  // the highlighted menu
  int item = 0;  // its highlighted item
  bool pulled = false;
  int run = -1;  // an item of `menu` to run, or -1
  bool close = false;
};

}  // namespace editor
