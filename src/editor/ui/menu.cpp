// The menu bar: its table, its geometry, its drawing, its mouse and the modal loop that runs a
// command.
#include <algorithm>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"

namespace editor {

using screen::Event;
using screen::KeyBackspace;
using screen::KeyDel;
using screen::KeyF3;
using screen::KeyIns;
using screen::ModAlt;
using screen::ModCtrl;
using screen::ModShift;

char32_t menuItem::hot() const {
  return hotOf(label);
}
std::u32string menuItem::text() const {
  return labelText(label);
}

namespace {

bool hasSelection(const Editor& e) {
  return e.view.hasSel();
}

// Shortcuts are written as the key presses they are, so the text a menu shows is the name of the
// key that runs the item (the tests press each one against its item).
constexpr keyPress none{};
// Letters are given in lower case even with Shift, so Ctrl+Shift+S is ctrl('s', ModShift).
constexpr keyPress ctrl(char32_t letter, screen::Mod more = 0) {
  return {screen::KeyRune, static_cast<screen::Mod>(screen::ModCtrl | more), letter};
}
constexpr keyPress alt(char32_t letter) {
  return {screen::KeyRune, screen::ModAlt, letter};
}
constexpr keyPress named(screen::Key k, int mods = 0) {
  return {k, static_cast<screen::Mod>(mods), 0};
}

// Has neither label nor action. Code that walks the items must test sep, as firstItem, nextItem
// and drawMenu do.
menuItem separator() {
  menuItem it;
  it.sep = true;
  return it;
}

// Of an item's two key presses the first is WordStar's and the second the modern one. An item
// without a condition at its end is always enabled. Help must stay last, because menuX sets the
// last title at the right edge.
std::vector<menu> buildMenus() {
  using E = Editor;
  return {
      {"&File",
       {
           {"&New", none, ctrl('n'), "Removes the file from memory, to start a new one", false,
            [](E& e) { e.cmdNew(); }},
           {"&Open...", none, ctrl('o'), "Loads a file from disk", false,
            [](E& e) { e.cmdOpen(); }},
           {"&Save", none, ctrl('s'), "Saves the file", false, [](E& e) { e.cmdSave(); }},
           {"Save &As...", none, ctrl('s', ModShift), "Saves the file under a new name", false,
            [](E& e) { e.cmdSaveAs(); }},
           separator(),
           {"&Print...", none, ctrl('p'), "Prints all or part of the file", false,
            [](E& e) { e.cmdPrint(); }},
           separator(),
           {"E&xit", none, alt('x'), "Leaves the editor", false, [](E& e) { e.cmdExit(); }},
       }},
      {"&Edit",
       {
           {"&Undo", named(KeyBackspace, ModAlt), ctrl('z'), "Takes back the last change", false,
            [](E& e) { e.Undo(); }, [](const E& e) { return e.doc.canUndo(); }},
           {"Re&do", named(KeyBackspace, ModShift | ModAlt), ctrl('y'), "Puts back what Undo took",
            false, [](E& e) { e.Redo(); }, [](const E& e) { return e.doc.canRedo(); }},
           separator(),
           {"Cu&t", named(KeyDel, ModShift), ctrl('x'), "Moves the selected text to the Clipboard",
            false, [](E& e) { e.Cut(); }, hasSelection},
           {"&Copy", named(KeyIns, ModCtrl), ctrl('c'), "Copies the selected text to the Clipboard",
            false, [](E& e) { e.Copy(); }, hasSelection},
           {"&Paste", named(KeyIns, ModShift), ctrl('v'), "Puts the Clipboard's text at the cursor",
            false, [](E& e) { e.Paste(); },
            [](const E& e) { return !e.clip.empty() || e.opts.Clipboard != nullptr; }},
           {"Cl&ear", named(KeyDel), named(KeyDel), "Erases the selected text", false,
            [](E& e) { e.Clear(); }, hasSelection},
           separator(),
           {"Select &All", none, ctrl('a'), "Selects the whole file", false,
            [](E& e) { e.view.selectAll(e.doc); }},
           {"&Go To Line...", none, ctrl('g'), "Moves the cursor to a line", false,
            [](E& e) { e.gotoDialog(); }},
       }},
      {"&Search",
       {
           {"&Find...", none, ctrl('f'), "Finds text", false, [](E& e) { e.findDialog(); }},
           {"Find &Next", named(KeyF3), named(KeyF3),
            "Finds the text of the last Find or Replace again", false,
            [](E& e) { e.repeatFind(); }},
           {"Find &Previous", named(KeyF3, ModShift), named(KeyF3, ModShift),
            "Finds the text of the last Find or Replace again, backwards", false,
            [](E& e) { e.findPrevious(); }},
           {"&Replace...", none, ctrl('h'), "Finds text and replaces it", false,
            [](E& e) { e.replaceDialog(); }},
       }},
      {"&Options",
       {
           {"&Display...", none, none, "Sets the colours, the scroll bars and the tab stops", false,
            [](E& e) { e.displayDialog(); }},
           {"&Keys...", none, none,
            "Chooses the shortcut keys: modern, or WordStar's as in the Kestrel Editor", false,
            [](E& e) { e.keysDialog(); }},
       }},
      {"&Help",
       {
           {"&Getting Started", none, none, "How to start using the editor", false,
            [](E& e) { e.helpGettingStarted(); }},
           {"&Keyboard", none, none, "The keys of the editor", false,
            [](E& e) { e.helpKeyboard(); }},
           {"Key &Codes", none, none,
            "What each key sends on a terminal, the Windows console and a browser", false,
            [](E& e) { e.helpKeyCodes(); }},
           separator(),
           {"&About...", none, none, "The version of Scribbly", false, [](E& e) { e.cmdAbout(); }},
       }},
  };
}

// Widths are counted as one column for each code point.
int codePoints(std::u32string_view s) {
  return static_cast<int>(s.size());
}

constexpr std::string_view barRef = "F1=Help  Enter=Display Menu  Esc=Cancel  Arrow=Next Item";

}  // namespace

// The conditions are functions of the editor, evaluated when an item is drawn or chosen, so the
// table itself never changes and is built once.
const std::vector<menu>& menus() {
  // Built at the first call and kept until the program ends, so references to its menus and items
  // stay valid, such as those menuLoop holds while a command runs.
  static const std::vector<menu> table = buildMenus();
  return table;
}

// The 0 for a menu of nothing but separators, or of no items, is no usable choice: menuLoop reads
// that item unchecked, so each menu needs a real item.
int firstItem(const menu& m) {
  for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
    if (!m.items[i].sep) return i;
  }
  return 0;
}

// Steps round the menu past separators. In File, going down from Save As (3) skips the separator
// at 4 and gives Print (5); going up from New (0) wraps to Exit (7). With no other item to go to,
// the index comes back unchanged.
int nextItem(const menu& m, int index, int dir) {
  const int n = static_cast<int>(m.items.size());
  const int step = dir < 0 ? -1 : 1;
  int i = index;
  for (int k = 0; k < n; ++k) {
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: for n = 8, -1 becomes 7.
    i = ((i + step) % n + n) % n;
    if (!m.items[i].sep) return i;
  }
  return index;
}

int menuWithHot(const std::vector<menu>& ms, char32_t letter) {
  for (int i = 0; i < static_cast<int>(ms.size()); ++i) {
    // 0 means no hotkey, so it must not match a label that has none.
    if (letter != 0 && hotOf(ms[i].label) == letter) return i;
  }
  return -1;
}

// Gathers the letters that mean something at this moment, for menuLoop to hand to altLetter and
// keyLetter. A letter may occur twice, and letters of disabled items are included; menuLoop sorts
// that out when it acts on the key.
std::u32string menuHotkeys(const std::vector<menu>& ms, int index, bool pulled) {
  std::u32string out;
  for (const menu& m : ms) {
    if (char32_t h = hotOf(m.label)) out.push_back(h);
  }
  if (pulled && index >= 0 && index < static_cast<int>(ms.size())) {
    for (const menuItem& it : ms[index].items) {
      if (char32_t h = it.hot(); h && !it.sep) out.push_back(h);
    }
  }
  return out;
}

// A closed menu gives a topic such as "File menu"; a pulled-down one gives the item's own name, so
// "&Open..." leads to "Open".
std::string menuTopic(const menu& m, int item, bool pulled) {
  if (!pulled || item < 0 || item >= static_cast<int>(m.items.size())) {
    return base::utf8::encode(labelText(m.label)) + " menu";
  }
  std::string name = base::utf8::encode(m.items[item].text());
  if (name.ends_with("...")) name.resize(name.size() - 3);
  return name;
}

keyStroke shortcut(const menuItem& it, KeyMode scheme, bool exact) {
  return shownStroke(scheme, {scheme == KeysWordStar ? it.key : it.mkey}, exact);
}

// The shortcut of the scheme in force, as this terminal can send it: a menu never offers a key
// that arrives as another (Ctrl+Shift+S as Ctrl+S would save over the file).
std::string Editor::keyOf(const menuItem& it) const {
  // Without a screen the terminal counts as one that does not send exact keys.
  std::string name = keyName(shortcut(it, settings.keys, scr && scr->Caps().ExactKeys));
  // The shortcut column is narrow.
  if (name.ends_with("Backspace")) name.replace(name.size() - 9, 9, "Bksp");
  return name;
}

// Asks the condition afresh at each call, so the answer follows the document, the selection and
// the clipboard.
bool Editor::enabled(const menuItem& it) const {
  return !it.sep && (!it.ok || it.ok(*this));
}

// Gives the column of the space before each title. A title takes its width and two spaces, so one
// 4 wide at column 1 puts the next at 7. On 80 columns a last title 4 wide starts at 73 and leaves
// column 79 free.
std::vector<int> Editor::menuX(const std::vector<menu>& ms) const {
  std::vector<int> xs;
  int x = 1;
  for (std::size_t i = 0; i < ms.size(); ++i) {
    const int w = labelWidth(ms[i].label);
    if (i + 1 == ms.size()) {
      xs.push_back(ui.cols - w - 3);  // the last title keeps to the right edge
    } else {
      xs.push_back(x);
      x += w + 2;
    }
  }
  return xs;
}

// Returns the left column and the full width, frame included. The width is the widest item plus a
// frame column and a space on each side.
std::pair<int, int> Editor::menuGeometry(const std::vector<menu>& ms, int index) const {
  int a = 0;
  for (const menuItem& it : ms[index].items) {
    int w = codePoints(it.text());
    if (const std::string k = keyOf(it); !k.empty()) {
      // At least three columns part the text from its shortcut.
      w += static_cast<int>(base::utf8::decode(k).size()) + 3;
    }
    a = std::max(a, w);
  }
  int x = menuX(ms)[index];
  // With 80 columns and a widest item of 30, a menu that would start at 73 moves to 44: its 34
  // columns end at 77 and the shadow has 78 and 79.
  if (x + a + 6 > ui.cols) x = ui.cols - a - 6;  // leave two columns for the shadow
  return {x, a + 4};
}

// An index that matches no title, such as -1, highlights none. Without hots the hotkey letters
// take the colour of the rest of the title.
void Editor::drawMenuBar(int highlighted, bool hots) {
  const std::vector<menu>& ms = menus();
  fill(0, 0, ui.cols, 1, U' ', roleMenu);
  const std::vector<int> xs = menuX(ms);
  for (int i = 0; i < static_cast<int>(ms.size()); ++i) {
    const bool sel = i == highlighted;
    const role r = sel ? roleMenuSel : roleMenu;
    const role h = !hots ? r : sel ? roleMenuSelHot : roleMenuHot;
    int x = put(xs[i], 0, U" ", r);
    x = label(x, 0, ms[i].label, r, h);
    put(x, 0, U" ", r);
  }
}

// Item i stands on row i + 2, below the bar and the top of the frame. menuItemAt turns rows back
// into items by the same rule, so the two must change together.
void Editor::drawMenu(const std::vector<menu>& ms, int index, int highlighted) {
  const auto [x, w] = menuGeometry(ms, index);
  const menu& m = ms[index];
  const int n = static_cast<int>(m.items.size());
  fill(x, 1, w, n + 2, U' ', roleMenu);
  box(x, 1, w, n + 2, "", roleMenu, roleMenu);
  for (int i = 0; i < n; ++i) {
    const menuItem& it = m.items[i];
    const int y = i + 2;
    if (it.sep) {
      divider(x, y, w, roleMenu);
      continue;
    }
    const bool on = enabled(it);
    const bool sel = i == highlighted;
    const role r = sel ? (on ? roleMenuSel : roleMenuSelOff) : (on ? roleMenu : roleMenuOff);
    // A disabled item's letter is not picked out, since pressing it does nothing.
    const role h = !on ? r : sel ? roleMenuSelHot : roleMenuHot;
    fill(x + 1, y, w - 2, 1, U' ', r);
    label(x + 2, y, it.label, r, h);
    if (const std::u32string k = base::utf8::decode(keyOf(it)); !k.empty()) {
      // Right-aligned, with one blank column left before the frame.
      put(x + w - 2 - codePoints(k), y, k, r);
    }
  }
  shadow(x, 1, w, n + 2);
}

// Does not ask whether the item is enabled; the callers have done so. A real selection is left
// alone, because Cut, Copy and Clear work on it.
void Editor::choose(const menuItem& it) {
  if (!view.hasSel()) view.unselect();
  if (it.do_) it.do_(*this);
}

// Runs until an item is run, the menu is dismissed, or drawing or reading fails; only a failure
// gives an error. The state is the menu a, its item i and whether it is pulled down. i must never
// rest on a separator, so whenever a changes by key it is set again with firstItem.
base::Status Editor::menuLoop(int first, bool pulled) {
  if (!scr) return base::ok;
  const std::vector<menu>& ms = menus();
  const int n = static_cast<int>(ms.size());
  int a = std::clamp(first, 0, n - 1);
  int i = firstItem(ms[a]);
  bool open = pulled;
  // Runs an item of the pulled-down menu; the loop ends with it.
  auto run = [&](int k) {
    choose(ms[a].items[k]);
    return base::ok;
  };
  for (;;) {
    // The whole screen is drawn on each pass, the text first and the menu over it, so that a menu
    // closed or left for its neighbour leaves nothing behind.
    draw();
    drawMenuBar(a, true);
    if (open) drawMenu(ms, a, i);
    drawRef(open ? std::string_view(ms[a].items[i].ref) : barRef, false);
    scr->ShowCursor(0, 0, screen::CursorHidden);
    if (auto st = scr->Flush(); !st) return st;
    auto got = poll();
    if (!got) return std::unexpected(got.error());
    if (got->Resize) continue;
    if (got->Key == screen::KeyMouse) {
      // menuMouse only answers; the state changes here. a is set before run, which looks the item
      // up in the current menu, and run is tested before close because a release on an item sets
      // both.
      const menuAnswer ans = menuMouse(ms, a, i, open, *got);
      a = ans.menu;
      if (ans.run >= 0) return run(ans.run);
      if (ans.close) return base::ok;
      i = ans.item;
      open = ans.pulled;
      continue;
    }
    // The letters depend on the state: x counts only while File is pulled down.
    const std::u32string hots = menuHotkeys(ms, a, open);
    const Event ev = keyLetter(altLetter(*got, hots), hots);
    switch (ev.Key) {
      case screen::KeyEsc:
      case screen::KeyAltTap:
        return base::ok;
      case screen::KeyF10:
        if (!open) return base::ok;
        continue;
      case screen::KeyLeft:
      case screen::KeyRight:
        // Wraps both ways: Left from File (0) gives Help (4). open is untouched, so a pulled-down
        // menu gives way to its neighbour's.
        a = ((a + (ev.Key == screen::KeyLeft ? -1 : 1)) % n + n) % n;
        i = firstItem(ms[a]);
        continue;
      case screen::KeyF1:
        // The help viewer has its own loop, and leaving it returns to the editor rather than to
        // the menu.
        helpFor(menuTopic(ms[a], i, open));
        return base::ok;
      case screen::KeyUp:
      case screen::KeyDown:
        if (open) {
          i = nextItem(ms[a], i, ev.Key == screen::KeyUp ? -1 : 1);
        } else {
          open = true;
        }
        continue;
      case screen::KeyEnter:
        if (!open) {
          open = true;
        } else if (enabled(ms[a].items[i])) {
          return run(i);
        }
        continue;
      case screen::KeyRune:
        break;
      default:
        continue;
    }
    // Otherwise Ctrl+S would count as the letter s.
    if (ev.Mod & screen::ModCtrl) continue;
    const char32_t c = lowerRune(static_cast<char32_t>(ev.Rune));
    // While a menu is down, plain letters belong to its items and titles need Alt: in Search, f
    // runs Find but Alt+F goes to File. With only the bar showing, either form opens a menu.
    if (const int t = menuWithHot(ms, c); t >= 0 && (!open || (ev.Mod & screen::ModAlt))) {
      a = t;
      i = firstItem(ms[a]);
      open = true;
      continue;
    }
    if (!open) continue;
    const auto& items = ms[a].items;
    for (int k = 0; k < static_cast<int>(items.size()); ++k) {
      if (!items[k].sep && items[k].hot() == c && enabled(items[k])) return run(k);
    }
  }
}

// Looks at the column only; the caller makes sure the row is 0.
int Editor::menuAt(const std::vector<menu>& ms, int x) const {
  const std::vector<int> xs = menuX(ms);
  for (int i = 0; i < static_cast<int>(ms.size()); ++i) {
    // The title with one space on each side.
    if (x >= xs[i] && x <= xs[i] + labelWidth(ms[i].label) + 1) return i;
  }
  return -1;
}

// The frame and separators give -1, but disabled items are returned, so the mouse can highlight
// them without running them.
int Editor::menuItemAt(const std::vector<menu>& ms, int m, int x, int y) const {
  if (m < 0 || m >= static_cast<int>(ms.size())) return -1;
  const auto [bx, bw] = menuGeometry(ms, m);
  if (x <= bx || x >= bx + bw - 1 || y < 2) return -1;
  const int k = y - 2;
  const auto& items = ms[m].items;
  if (k >= static_cast<int>(items.size()) || items[k].sep) return -1;
  return k;
}

// Changes nothing itself, being const, and describes the next state for menuLoop to take up.
menuAnswer Editor::menuMouse(const std::vector<menu>& ms, int a, int i, bool pulled,
                             const Event& ev) const {
  const int x = static_cast<int>(ev.X), y = static_cast<int>(ev.Y);
  const menuAnswer same{a, i, pulled};
  // A closed menu still has a geometry, so without this test the mouse would find items that are
  // not on the screen.
  const int g = pulled ? menuItemAt(ms, a, x, y) : -1;
  switch (ev.Mouse) {
    case screen::MousePress:
    case screen::MouseDrag: {
      const bool press = ev.Mouse == screen::MousePress;
      if (const int t = y == 0 ? menuAt(ms, x) : -1; t >= 0) {
        // Pressing the title of the open menu folds it up but stays in the bar. A drag there must
        // not, or the menu would flicker as the mouse moves.
        if (t == a && pulled) return press ? menuAnswer{a, i, false} : same;
        // Dragging along the bar opens each menu in turn.
        return {t, firstItem(ms[t]), true};
      }
      // Pressing only highlights; the item runs on release. One movement can thus open a menu,
      // reach an item and run it.
      if (g >= 0) return {a, g, pulled};
      // A press on the frame, a separator or the text ends the loop with nothing run, while a drag
      // there keeps the last item highlighted.
      if (press) return {a, i, pulled, -1, true};
      return same;
    }
    case screen::MouseRelease:
      // A release on a title or a disabled item changes nothing, so a menu opened with a click
      // stays down.
      if (g >= 0 && enabled(ms[a].items[g])) return {a, g, pulled, g, true};
      return same;
    default:
      return same;
  }
}

}  // namespace editor
