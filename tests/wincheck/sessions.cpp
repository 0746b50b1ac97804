#include "wincheck/sessions.h"

#include "wincheck/records.h"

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

// on: a step whose records are the ones given, one write each, standing for the events.
step on(std::vector<records> writes, std::vector<Event> events, std::string snap = "") {
  step st{std::move(events), std::move(snap)};
  for (auto& w : writes)
    st.windows.push_back({std::move(w)});
  return st;
}

std::vector<Event> runes(std::u32string_view text) {
  std::vector<Event> out;
  for (char32_t r : text)
    out.push_back(rune(r));
  return out;
}

// onKey: a character typed on a letter key that the layout gives another character.
Event onKey(char32_t r, char letter) {
  Event e = rune(r);
  e.Letter = letter;
  return e;
}

std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Event pasted(std::string text) {
  Event e;
  e.Key = KeyPaste;
  e.Text = std::move(text);
  return e;
}

// Typing as Windows users type: AltGr on German and French layouts and left Ctrl with left Alt
// in its place, dead keys, Alt+numpad codes, a key held down, a character outside the Basic
// Multilingual Plane split over two reads, a paste with characters the layout has no key for in
// one read, undone and redone whole, and a save from the File menu picked by its letters on a
// Russian layout. The file is checked as saved.
session layouts() {
  session s{"layouts", {{"input.txt", "start\r\n"}}, "input.txt", {}};
  auto& st = s.steps;
  st.push_back({{key(KeyEnd), key(KeyEnter)}, ""});
  // German: AltGr+Q, AltGr+E, AltGr+ß, left Ctrl+Alt+Q, the dead circumflex before e and before
  // the space bar.
  constexpr WORD deCircumflex = 0xDC, frCircumflex = 0xDD, deSharpS = 0xDB;
  st.push_back(
      on({altGr('Q', '@'), altGr('E', u'€'), altGr(deSharpS, '\\'), ctrlAlt('Q', '@'),
          deadKey(deCircumflex, false, 'E', u'ê'), deadKey(deCircumflex, false, VK_SPACE, '^')},
         runes(U"@€\\@") + std::vector{onKey(U'ê', 'e'), rune('^')}, "german"));
  st.push_back({{key(KeyEnter)}, ""});
  // French: AltGr+à, AltGr+", AltGr+E, the é key, Shift for a digit, the dead circumflex and,
  // with Shift, the dead diaeresis.
  st.push_back(
      on({altGr('0', '@'), altGr('3', '#'), altGr('E', u'€'), pressed('2', u'é'), shifted('1', '1'),
          deadKey(frCircumflex, false, 'O', u'ô'), deadKey(frCircumflex, true, 'U', u'ü')},
         runes(U"@#€é1") + std::vector{onKey(U'ô', 'o'), onKey(U'ü', 'u')}, "french"));
  st.push_back({{key(KeyEnter)}, ""});
  // Alt+0169 typed on the numpad; a pasted ½ as conhost gives it under the UTF-8 code page, and
  // a pasted en dash as it gives it since microsoft/terminal #19511 (the numpad digits of the
  // input code page between); x held for three presses; 😀 pasted, its halves in two reads.
  step numpad = on({altNumpad("0169", u'©'), altNumpad("", u'½'), altNumpad("0150", u'–'),
                    pressed('X', 'x', 0, 3)},
                   runes(U"©½–xxx😀"), "alt numpad");
  numpad.windows.push_back({altNumpad("", 0xD83D), false});
  numpad.windows.push_back({altNumpad("", 0xDE00)});
  st.push_back(numpad);
  std::vector<Event> indent = {key(KeyEnter)};
  for (const Event& e : typed(U"    "))
    indent.push_back(e);
  st.push_back({indent, ""});
  // The paste: inserted as it came (Enter adds no indentation of its own), one step to undo,
  // though its records are more than one read of the console takes.
  std::u16string words;
  std::string wordsUTF8;
  for (int i = 0; i < 100; ++i) {
    words += u" Word";
    wordsUTF8 += " Word";
  }
  st.push_back(on({pastedUS(u"He said “fix it”\r  then\r" + words + u"\r")},
                  {pasted("He said “fix it”\n  then\n" + wordsUTF8 + "\n")}, "paste"));
  st.push_back({{ctrl('z')}, "paste undone"});
  st.push_back({{ctrl('y')}, "paste redone"});
  // Alt tapped, then the keys of F and S, which type а and ы on a Russian layout: File, Save.
  step russian = on({consoleRecords(key(KeyAltTap)), pressed('F', u'а')},
                    {key(KeyAltTap), onKey(U'а', 'f')}, "russian file menu");
  russian.posix = {key(KeyF10), onKey(U'а', 'f')};
  st.push_back(russian);
  st.push_back(on({pressed('S', u'ы')}, {onKey(U'ы', 's')}, "saved"));
  s.saved = {
      {"input.txt", "start\r\n@€\\@ê^\r\n@#€é1ôü\r\n©½–xxx😀\r\n    He said “fix it”\r\n  then\r\n" +
                        wordsUTF8 + "\r\n\r\n"}};
  return s;
}

// The wheel by the size of its turn: a notch is three lines, fractions of one add up, a big
// turn scrolls more.
session wheel(const std::string& longText) {
  session s{"wheel", {{"long.txt", longText}}, "long.txt", {}};
  step fractions = on({wheeled(20, 10, -40), wheeled(20, 10, -40)}, {}, "");
  for (auto& w : fractions.windows)
    w.drawn = false;
  s.steps.push_back(fractions);
  s.steps.push_back(
      on({wheeled(20, 10, -40)}, {mouse(20, 10, MouseWheelDown)}, "a notch in thirds"));
  s.steps.push_back(on({wheeled(20, 10, -360)},
                       std::vector<Event>(3, mouse(20, 10, MouseWheelDown)),
                       "three notches at once"));
  s.steps.push_back(
      on({wheeled(20, 10, 240)}, std::vector<Event>(2, mouse(20, 10, MouseWheelUp)), "two back"));
  return s;
}

// ended: a change typed into a file, then the session's end in order, which leaves the changed
// text in a recovery copy.
session ended(std::string name, ending how, std::vector<file> files, std::string open) {
  session s{std::move(name), files, open, {{{rune('x')}, "changed"}}};
  s.end = how;
  s.copy = "x" + files[0].text;
  return s;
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
  s.push_back(layouts());
  s.push_back(wheel(longText));
  s.push_back(ended("ctrl break", ending::ctrlBreak, {{"notes.txt", notes}}, "notes.txt"));
  // The close of the window, with a document large enough that its copies are written in the
  // background: the first change, at once followed by the close, leaves the whole document to
  // copy in the seconds Windows allows.
  std::string large;
  for (int i = 1; i <= 200'000; ++i)
    large += "line " + std::to_string(i) + " of a document that is large\r\n";
  s.push_back(ended("close", ending::closed, {{"large.txt", large}}, "large.txt"));
  return s;
}

}  // namespace

std::span<const session> sessions() {
  static const std::vector<session> all = build();
  return all;
}

}  // namespace wincheck
