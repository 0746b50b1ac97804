#include "wincheck/sessions.h"

namespace wincheck {

using namespace screen;

Event key(Key k, Mod m) {
  Event e;
  e.Key = k;
  e.Mod = m;
  return e;
}

Event rune(char32_t r, Mod m) {
  Event e;
  e.Key = KeyRune;
  e.Rune = static_cast<std::int32_t>(r);
  e.Mod = m;
  return e;
}

Event ctrl(char letter) {
  return rune(static_cast<char32_t>(letter), ModCtrl);
}

Event alt(char letter) {
  return rune(static_cast<char32_t>(letter), ModAlt);
}

Event mouse(int x, int y, MouseKind kind) {
  Event e;
  e.Key = KeyMouse;
  e.Mouse = kind;
  e.X = x;
  e.Y = y;
  return e;
}

Event resize(int cols, int rows) {
  Event e;
  e.Resize = true;
  e.X = cols;
  e.Y = rows;
  return e;
}

std::vector<Event> typed(std::u32string_view text) {
  std::vector<Event> out;
  for (char32_t r : text) {
    if (r == U'\t') {
      out.push_back(key(KeyTab));
    } else if (r == U'\n') {
      out.push_back(key(KeyEnter));
    } else {
      out.push_back(rune(r));
    }
  }
  return out;
}

namespace {

const std::string notes =
    "Shopping list\r\n"
    "\tbread\r\n"
    "\tmilk and honey\r\n"
    "Call the plumber about the tap\r\n";

std::vector<Event> times(Event e, int n) {
  return std::vector<Event>(static_cast<std::size_t>(n), e);
}

std::vector<session> build() {
  std::vector<session> s;
  // The menus: the first screen, then each menu pulled down from the one before.
  s.push_back({"menus",
               {{"notes.txt", notes}},
               "notes.txt",
               {
                   {{}, "first"},
                   {{alt('f')}, "file menu"},
                   {{key(KeyRight)}, "edit menu"},
                   {{key(KeyRight)}, "search menu"},
                   {{key(KeyRight)}, "options menu"},
                   {{key(KeyRight)}, "help menu"},
                   {{key(KeyEsc)}, ""},
                   // Alt tapped alone lights the menu bar, as F10 does on a POSIX terminal.
                   {{key(KeyAltTap)}, "menu bar lit", {key(KeyF10)}},
                   {{rune('s')}, "search menu by letter"},
                   {{key(KeyEsc)}, ""},
               }});
  // The dialogs, each closed with Esc before the next, and a message box from a failed search.
  s.push_back({"dialogs",
               {{"notes.txt", notes}, {"b.txt", "b\r\n"}},
               "notes.txt",
               {
                   {{ctrl('f')}, "find dialog"},
                   // Its check boxes by Tab, Shift+Tab and Space, and by the mouse.
                   {{key(KeyTab), key(KeyTab), key(KeyTab, ModShift), rune(' '),
                     mouse(44, 11, MousePress), mouse(44, 11, MouseRelease)},
                    "find dialog options"},
                   {{key(KeyEsc), ctrl('h')}, "replace dialog"},
                   {{key(KeyEsc), ctrl('o')}, "open dialog"},
                   {{key(KeyEsc), alt('o'), rune('d')}, "display dialog"},
                   {{key(KeyEsc), ctrl('f')}, ""},
                   {typed(U"zebra\n"), "message box"},
                   {{key(KeyEnter)}, ""},
               }});
  // The help viewer on its first topic and on the one behind its first link.
  s.push_back({"help",
               {{"notes.txt", notes}},
               "notes.txt",
               {
                   {{key(KeyF1)}, "help topic"},
                   {{key(KeyTab), key(KeyEnter)}, "help link"},
                   {{key(KeyEsc)}, ""},
               }});
  // Typing with wide characters, one outside the Basic Multilingual Plane, and a tab; then a
  // selection over some of them, and a click and a wheel turn of the mouse.
  std::vector<Event> typing = typed(U"Tab\there: 中文 and é,\nwide 😀 end ");
  std::vector<Event> select = times(key(KeyLeft, ModShift), 7);
  s.push_back({"typing",
               {},
               "",
               {
                   {typing, "typed text"},
                   {select, "selection"},
                   {{mouse(10, 3, MousePress), mouse(10, 3, MouseRelease)}, "mouse click"},
                   {{mouse(5, 1, MousePress), mouse(9, 1, MouseDrag), mouse(9, 1, MouseRelease)},
                    "mouse drag"},
                   {{mouse(3, 0, MousePress), mouse(3, 0, MouseRelease)}, "mouse menu"},
                   {{key(KeyEsc)}, ""},
               }});
  // A document longer and wider than the window: the wheel, the page keys, a line scrolled to
  // its end, and the cursor of overtype mode.
  std::string longText;
  for (int i = 1; i <= 60; ++i) {
    longText += "line " + std::to_string(i) + (i == 3 ? std::string(110, '=') + "|" : "") + "\r\n";
  }
  s.push_back({"scrolling",
               {{"long.txt", longText}},
               "long.txt",
               {
                   {{mouse(20, 10, MouseWheelDown), mouse(20, 10, MouseWheelDown)}, "wheel down"},
                   {{mouse(20, 10, MouseWheelUp)}, "wheel up"},
                   {{key(KeyPgDn), key(KeyPgDn)}, "page down"},
                   {{ctrl('g')}, ""},
                   {typed(U"3\n"), ""},
                   {{key(KeyEnd)}, "long line end"},
                   {{key(KeyIns)}, "overtype cursor"},
                   {{key(KeyEnd, ModCtrl)}, "end of file"},
               }});
  // A larger console, then a smaller one, with a dialog open at the end.
  s.push_back({"resize",
               {{"notes.txt", notes}},
               "notes.txt",
               {
                   {{resize(100, 30)}, "larger"},
                   {{resize(60, 20)}, "smaller"},
                   {{ctrl('f')}, "dialog after resize"},
                   {{key(KeyEsc)}, ""},
               }});
  return s;
}

}  // namespace

std::span<const session> sessions() {
  static const std::vector<session> all = build();
  return all;
}

}  // namespace wincheck
