#include "support/session.h"

#include <algorithm>
#include <random>

#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/files/fileformat.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace testsupport {

using screen::Event;
using screen::ModAlt;
using screen::ModCtrl;
using screen::ModShift;

namespace {

const char32_t* const wideWords[] = {U"日本", U"語", U"テキスト", U"é", U"ж"};
// Characters of several code points: decomposed accents, Indic, Thai and Hangul clusters, emoji
// sequences, flags, and marks with nothing before them.
const char32_t* const clusterWords[] = {
    U"E\u0301le\u0300ve",
    U"Vie\u0302\u0323t",
    U"\u0915\u094D\u0937\u093F",
    U"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35",
    U"\u1112\u1161\u11AB",
    U"\U0001F468\u200D\U0001F469\u200D\U0001F467",
    U"\U0001F44D\U0001F3FD",
    U"\u2764\uFE0F",
    U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
    U"\u0301\u0302x",
};
// What may be typed onto a character: marks, a joiner, a selector, a flag's half.
const char32_t joiners[] = {0x0301, 0x0323, 0x093F, 0x200D, 0xFE0F, 0x1F3FD, 0x1F1EB, 0x11AB};
const char* const words[] = {"foo", "bar", "x", "if", "return", "a_b", "42", ",", ".", "(", ")"};

struct picker {
  std::mt19937_64 rng;
  // Takes a plain remainder because std::uniform_int_distribution may give other numbers from the
  // same seed in another standard library. n must be above zero; the result runs from 0 to n - 1.
  int below(int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T, std::size_t N>
  const T& of(const T (&a)[N]) {
    return a[below(static_cast<int>(N))];
  }
};

std::string word(picker& p) {
  if (p.chance(15)) return base::utf8::encode(p.of(wideWords));
  if (p.chance(15)) return base::utf8::encode(p.of(clusterWords));
  return p.of(words);
}

// Gives one line without its line ending. One roll in six gives an empty line, one a tab and one
// four spaces before the words, one a long line, and the remaining two start with no indent. The
// short forms add 0 to 7 words, so a line may also be nothing but its indent.
std::string line(picker& p) {
  std::string s;
  switch (p.below(6)) {
    case 0:
      return s;
    case 1:
      s = "\t";
      break;
    case 2:
      s = "    ";
      break;
    case 3:
      // Longer than any window is wide.
      for (int n = 150 + p.below(150); static_cast<int>(s.size()) < n;)
        s += word(p) + (p.chance(10) ? "\t" : " ");
      return s;
    default:
      break;
  }
  for (int n = p.below(8); n > 0; --n)
    s += word(p) + (p.chance(10) ? "\t" : " ");
  return s;
}

Event k(screen::Key key, screen::Mod m = 0) {
  // The parameter hides the function of the same name, so the call has to be qualified.
  return testsupport::key(key, m);
}

Event pasteOf(picker& p) {
  Event e;
  e.Key = screen::KeyPaste;
  const char* const ends[] = {"\n", "\r\n", "\r"};
  // n counts down to 0 inclusive, which gives one to five lines. The last gets no line ending, and
  // each ending is drawn on its own, so one paste can mix all three kinds.
  for (int n = p.below(5); n >= 0; --n) {
    e.Text += line(p);
    if (p.chance(10)) e.Text += "\x1b[A\x07";  // controls a paste may carry: dropped
    if (n > 0) e.Text += p.of(ends);
  }
  return e;
}

// The mouse anywhere below the menu bar (whose titles would open a menu): on the text, the
// frame, the scroll bars, beyond the screen.
Event mouseOf(picker& p) {
  static const screen::MouseKind kinds[] = {
      screen::MousePress,   screen::MouseDrag,    screen::MouseDrag,
      screen::MouseRelease, screen::MouseWheelUp, screen::MouseWheelDown,
  };
  Event e = click(p.below(100), 1 + p.below(40), p.of(kinds));
  if (p.chance(15)) e.Mod = ModShift;
  return e;
}

// One event a user might give: mostly typing and moving, now and then everything else.
std::vector<Event> next(picker& p, editor::KeyMode keys, bool mouse) {
  const bool ws = keys == editor::KeysWordStar;
  if (mouse && p.chance(8)) return {mouseOf(p)};
  const int roll = p.below(100);
  if (roll < 30) {
    if (p.chance(10)) return {rune(p.of(wideWords)[0])};
    if (p.chance(10)) return {rune(p.of(joiners))};
    return {rune(U"abcxyz _.,;()0189"[p.below(17)])};
  }
  if (roll < 55) {
    static const screen::Key moves[] = {
        screen::KeyUp,   screen::KeyDown, screen::KeyLeft, screen::KeyRight,
        screen::KeyHome, screen::KeyEnd,  screen::KeyPgUp, screen::KeyPgDn,
    };
    screen::Mod m = 0;
    if (p.chance(30)) m |= ModShift;
    if (p.chance(20)) m |= ModCtrl;
    return {k(p.of(moves), m)};
  }
  if (roll < 75) {
    static const Event edits[] = {
        k(screen::KeyEnter),
        k(screen::KeyEnter, ModCtrl),
        k(screen::KeyTab),
        k(screen::KeyTab, ModShift),
        k(screen::KeyBackspace),
        k(screen::KeyBackspace),
        k(screen::KeyDel),
        k(screen::KeyIns),                           // insert or overtype
        k(screen::KeyDel, ModShift),                 // Cut
        k(screen::KeyIns, ModCtrl),                  // Copy
        k(screen::KeyIns, ModShift),                 // Paste
        k(screen::KeyBackspace, ModAlt),             // Undo
        k(screen::KeyBackspace, ModAlt | ModShift),  // Redo
        ctrl('t'),
        ctrl('w'),
    };
    return {p.of(edits)};
  }
  if (roll < 88) {
    // Keys of the scheme in force, prefixes included.
    static const std::vector<Event> modern[] = {
        {ctrl('a')},
        {ctrl('c')},
        {ctrl('x')},
        {ctrl('v')},
        {ctrl('z')},
        {ctrl('y')},
        {ctrl('d')},
        {ctrl('e')},
        {ctrl('k'), rune('y')},
        {ctrl('k'), rune('1')},
        {alt('1')},
        {alt('i')},
        {ctrl('j')},
    };
    static const std::vector<Event> wordStar[] = {
        {ctrl('y')},
        {ctrl('n')},
        {ctrl('g')},
        {ctrl('h')},
        {ctrl('v')},
        {ctrl('z')},
        {ctrl('a')},
        {ctrl('f')},
        {ctrl('c')},
        {ctrl('r')},
        {ctrl('q'), rune('y')},
        {ctrl('q'), rune('s')},
        {ctrl('q'), rune('d')},
        {ctrl('q'), rune('e')},
        {ctrl('q'), rune('x')},
        {ctrl('k'), rune('2')},
        {ctrl('q'), rune('2')},
        {ctrl('p'), k(screen::KeyTab)},
        {ctrl('p'), ctrl('a')},
    };
    return ws ? p.of(wordStar) : p.of(modern);
  }
  if (roll < 93) return {pasteOf(p)};
  // Over the editing screen and away again: the menu bar, the help viewer.
  if (roll < 95)
    return p.chance(50) ? std::vector<Event>{k(screen::KeyEsc), k(screen::KeyEsc)}
                        : std::vector<Event>{k(screen::KeyF1), k(screen::KeyEsc)};
  // Now and then very small: the layout's minimum is larger than the terminal.
  if (p.chance(10)) return {resizeEvent(10 + p.below(15), 3 + p.below(5))};
  return {resizeEvent(20 + p.below(100), 6 + p.below(35))};
}

// The cursor stands between characters, never among the code points of one (past the end of its
// line it stands on no character at all).
bool betweenCharacters(const editor::Editor& e, std::string& why) {
  const editor::Line line = e.doc.line(e.view.cy);
  const auto [i, start] = editor::colIndex(line, e.view.cx, e.view.tabStop);
  if (start == e.view.cx || i >= static_cast<int>(line.size())) return true;
  why = "the cursor at column " + std::to_string(e.view.cx) + " stands inside the character at " +
        std::to_string(start) + " of \"" + line.utf8() + "\"";
  return false;
}

bool inView(const editor::Editor& e, const ScriptedScreen& scr, std::string& why) {
  if (e.view.wrap) {
    const auto rows = e.view.shownRows(e.doc);
    const auto c = e.view.cursorRow(e.doc);
    if (e.view.left != 0 || e.view.topRow(e.doc).r.col != e.view.topCol) {
      why = "the window begins at column " + std::to_string(e.view.topCol) + " of line " +
            std::to_string(e.view.top) + ", no row's start, or scrolls sideways";
      return false;
    }
    if (std::find(rows.begin(), rows.end(), c) == rows.end() || e.view.cx < c.r.col ||
        e.view.cx >= c.r.col + e.view.winW) {
      why = "the cursor (" + std::to_string(e.view.cx) + ", " + std::to_string(e.view.cy) +
            ") is on no row of the window from column " + std::to_string(e.view.topCol) +
            " of line " + std::to_string(e.view.top);
      return false;
    }
  } else if (e.view.cy < e.view.top || e.view.cy >= e.view.top + e.view.winH ||
             e.view.cx < e.view.left || e.view.cx >= e.view.left + e.view.winW) {
    why = "the cursor (" + std::to_string(e.view.cx) + ", " + std::to_string(e.view.cy) +
          ") is outside the window at (" + std::to_string(e.view.left) + ", " +
          std::to_string(e.view.top) + ") of " + std::to_string(e.view.winW) + "x" +
          std::to_string(e.view.winH);
    return false;
  }
  const auto c = scr.cursor();
  if (c.shape != screen::CursorHidden &&
      (c.x < 1 || c.x > e.ui.cols - 2 || c.y < 2 || c.y > e.ui.rows - 3)) {
    why = "the screen's cursor is at the cell (" + std::to_string(c.x) + ", " +
          std::to_string(c.y) + ")";
    return false;
  }
  return true;
}

// Bookmarks follow their text, so a set one is always on a line of the document.
bool marksInside(const editor::Editor& e, std::string& why) {
  for (const editor::mark& m : e.view.marks) {
    if (m.set && (m.y < 0 || m.y >= e.doc.lines() || m.x < 0)) {
      why = "a bookmark stands at (" + std::to_string(m.x) + ", " + std::to_string(m.y) +
            ") of a document of " + std::to_string(e.doc.lines()) + " lines";
      return false;
    }
  }
  return true;
}

// The frame a fresh editor in the same state draws from scratch.
bool sameAsFresh(editor::Editor& e, ScriptedScreen& scr, std::string& why) {
  const auto size = scr.Size();
  ScriptedScreen fresh(static_cast<int>(size.w), static_cast<int>(size.h));
  auto f = editor::Editor::New(&fresh, nullptr, {});
  f->settings = e.settings;
  f->ui.theme = e.ui.theme;
  f->SetText(e.Text());
  f->view = e.view;  // its window's size too, which draw lays out afresh
  f->over = e.over;
  f->opts.ReadOnly = e.opts.ReadOnly;
  if (e.doc.modified()) f->doc.markChanged();
  f->doc.file.name = e.doc.file.name;
  f->ui.message = e.ui.message;
  f->draw();
  for (int y = 0; y < size.h; ++y) {
    for (int x = 0; x < size.w; ++x) {
      if (scr.cell(x, y) == fresh.cell(x, y)) continue;
      why = "the frame differs from a fresh one at the cell (" + std::to_string(x) + ", " +
            std::to_string(y) + "):\n" + scr.text() + "\n-- fresh --\n" + fresh.text();
      return false;
    }
  }
  const auto a = scr.cursor(), b = fresh.cursor();
  if (a.x != b.x || a.y != b.y || a.shape != b.shape) {
    why = "the cursor differs from a fresh frame's";
    return false;
  }
  return true;
}

}  // namespace

session randomSession(std::uint64_t seed, int n, bool wrap) {
  picker p{std::mt19937_64(seed)};
  session s;
  s.keys = p.chance(50) ? editor::KeysWordStar : editor::KeysModern;
  s.wrap = wrap;
  // One session in four, whatever the picker's first draws.
  s.readOnly = seed % 4 == 3;
  for (int i = 20 + p.below(40); i > 0; --i)
    s.text += line(p) + (i > 1 ? "\n" : "");
  while (static_cast<int>(s.events.size()) < n) {
    for (Event& e : next(p, s.keys, wrap))
      s.events.push_back(std::move(e));
  }
  return s;
}

namespace {

// The sizes of the bursts the events come in: all ones without a seed.
class burster {
 public:
  explicit burster(std::uint64_t seed) : seed_(seed), rng_(seed) {}
  std::size_t next() { return seed_ == 0 ? 1 : 1 + rng_() % 8; }

 private:
  std::uint64_t seed_;
  std::mt19937_64 rng_;
};

// A key that opens the menus or the help viewer, whose loop reads the key after it.
bool opensLayer(const Event& e) {
  return e.Mod == 0 &&
         (e.Key == screen::KeyEsc || e.Key == screen::KeyF10 || e.Key == screen::KeyF1);
}

// The end of the unit of events that starts at i: an event, and with it the one after each that
// opens a layer, which then reads it. A layer left open at the end of a session (as shrinking
// may leave one) meets the end of input over a frame of its own: nothing is checked there.
std::size_t unitEnd(const session& s, std::size_t i) {
  while (i < s.events.size() && opensLayer(s.events[i]))
    ++i;
  return std::min(i + 1, s.events.size());
}

// each runs the session on e in bursts of units, calling after(i) with the index of the last
// event of each burst; it stops at the first failure either gives.
std::optional<std::string> each(
    const session& s, std::uint64_t bursts, editor::Editor& e, ScriptedScreen& scr,
    const std::function<std::optional<std::string>(std::size_t)>& after) {
  burster b(bursts);
  for (std::size_t i = 0; i < s.events.size();) {
    std::size_t end = i;
    for (std::size_t n = b.next(); n > 0 && end < s.events.size(); --n)
      end = unitEnd(s, end);
    for (std::size_t k = i; k < end; ++k)
      scr.push(s.events[k]);
    if (auto st = e.Run(); !st) return "event " + std::to_string(end - 1) + ": " + st.error().text;
    if (opensLayer(s.events[end - 1])) return std::nullopt;
    if (auto why = after(end - 1)) {
      return "after event " + std::to_string(end - 1) + " (" + describe(s.events[end - 1]) +
             "): " + *why;
    }
    i = end;
  }
  return std::nullopt;
}

std::unique_ptr<editor::Editor> editorFor(const session& s, ScriptedScreen& scr,
                                          editor::Files* files = nullptr) {
  auto e = editor::Editor::New(&scr, files, {});
  e->settings.keys = s.keys;
  e->SetText(s.text);
  e->settings.wrapLines = s.wrap;
  e->view.setWrap(e->doc, s.wrap);
  // Presses at one cell are a double or triple click whatever the time they take to run.
  e->clicked.now = [] { return editor::clicks::clock::time_point{}; };
  if (s.readOnly) e->SetReadOnly();
  return e;
}

// The texts that undoing step after step goes through, the one it starts from first.
std::vector<std::string> undoSteps(editor::Editor& e) {
  std::vector<std::string> texts{e.Text()};
  int steps = 0;
  for (; e.doc.canUndo(); ++steps) {
    e.Undo();
    texts.push_back(e.Text());
  }
  for (; steps > 0; --steps)
    e.Redo();
  return texts;
}

}  // namespace

std::optional<std::string> check(const session& s, std::uint64_t bursts) {
  ScriptedScreen scr(80, 25);
  auto e = editorFor(s, scr);
  const std::string start = e->Text();
  if (auto failed = each(s, bursts, *e, scr, [&](std::size_t) -> std::optional<std::string> {
        std::string why;
        if (!inView(*e, scr, why) || !betweenCharacters(*e, why) || !marksInside(*e, why) ||
            !sameAsFresh(*e, scr, why)) {
          return why;
        }
        return std::nullopt;
      })) {
    return failed;
  }
  const std::string end = e->Text();
  int steps = 0;
  for (; e->doc.canUndo(); ++steps)
    e->Undo();
  if (e->Text() != start) return "undoing everything does not give the starting text back";
  for (; steps > 0; --steps)
    e->Redo();
  if (e->Text() != end) return "redoing everything does not give the final text";
  return std::nullopt;
}

std::optional<std::string> sameInBursts(const session& s, std::uint64_t bursts) {
  ScriptedScreen oneScr(80, 25), burstScr(80, 25);
  auto one = editorFor(s, oneScr);
  auto burst = editorFor(s, burstScr);
  std::size_t done = 0;  // events the one-a-frame editor has handled
  return each(s, bursts, *burst, burstScr, [&](std::size_t last) -> std::optional<std::string> {
    while (done <= last) {
      for (const std::size_t end = unitEnd(s, done); done < end; ++done)
        oneScr.push(s.events[done]);
      if (auto st = one->Run(); !st) return "one a frame: " + st.error().text;
    }
    const editor::View &a = one->view, &b = burst->view;
    if (one->Text() != burst->Text()) {
      return "the text differs:\n" + burst->Text() + "\n-- one event a frame --\n" + one->Text();
    }
    if (a.cx != b.cx || a.cy != b.cy || a.top != b.top || a.left != b.left || a.sel != b.sel ||
        a.ax != b.ax || a.ay != b.ay) {
      return "the cursor or the view differs from one event a frame's";
    }
    if (undoSteps(*one) != undoSteps(*burst)) return "the undo steps differ";
    return std::nullopt;
  });
}

std::optional<std::string> lastCopyHolds(const session& s, std::uint64_t bursts) {
  const std::string path = "/home/user/doc.txt";
  MemFiles fs;
  fs.put(path, s.text);
  ScriptedScreen scr(80, 25);
  auto e = editor::Editor::New(&scr, &fs, {});
  e->settings.keys = s.keys;
  if (auto st = e->Open(path); !st) return "the document does not open: " + st.error().text;
  if (s.readOnly) e->SetReadOnly();
  return each(s, bursts, *e, scr, [&](std::size_t) -> std::optional<std::string> {
    const auto own = fs.copies;  // what the editor's own copies hold
    fs.copies.clear();
    const auto last = e->LastCopy();
    const auto copied = fs.copies;
    fs.copies = own;
    if (last.modified != e->Modified())
      return std::string("the record says the wrong thing of changes");
    // A document saved under another name, or given up for a new one, is no longer this one.
    if (!e->Modified() || e->doc.file.name != path) return std::nullopt;
    if (!last.copied) return "the watcher's copy fails: " + last.copied.error().text;
    const std::string want = editor::fileBytes(e->Text(), e->doc.file.fmt);
    // Written now from the record, or not needed because the editor's own copy is whole.
    const auto now = copied.find(path);
    const auto mine = own.find(path);
    const std::string got = now != copied.end() ? now->second
                            : mine != own.end() ? mine->second
                                                : std::string("(no copy)");
    if (got != want) return "the watcher's copy holds\n" + got + "\n-- and not --\n" + want;
    return std::nullopt;
  });
}

session shrink(session s, const std::function<bool(const session&)>& fails) {
  auto failing = [&](const session& t) { return fails ? fails(t) : check(t).has_value(); };
  for (std::size_t chunk = std::max<std::size_t>(s.events.size() / 2, 1); chunk >= 1; chunk /= 2) {
    for (std::size_t i = 0; i + chunk <= s.events.size();) {
      session t = s;
      t.events.erase(t.events.begin() + static_cast<std::ptrdiff_t>(i),
                     t.events.begin() + static_cast<std::ptrdiff_t>(i + chunk));
      if (failing(t)) {
        s = std::move(t);
      } else {
        i += chunk;
      }
    }
    if (chunk == 1) break;
  }
  return s;
}

std::string describe(const Event& e) {
  static const char* const names[] = {
      "None", "Rune",  "Enter", "Tab", "Backspace", "Esc",   "Up",   "Down",
      "Left", "Right", "Home",  "End", "PgUp",      "PgDn",  "Ins",  "Del",
      "F1",   "F2",    "F3",    "F4",  "F5",        "F6",    "F7",   "F8",
      "F9",   "F10",   "F11",   "F12", "AltTap",    "Mouse", "Paste"};
  if (e.Resize) return "Resize " + std::to_string(e.X) + "x" + std::to_string(e.Y);
  std::string s;
  if (e.Key == screen::KeyMouse) {
    static const char* const kinds[] = {"Press",   "Drag",      "Release",
                                        "WheelUp", "WheelDown", "Middle"};
    const auto k = static_cast<std::size_t>(e.Mouse);
    s = (e.Mod & ModShift) ? "Shift+" : "";
    return s + (k < std::size(kinds) ? kinds[k] : "Mouse") + "(" + std::to_string(e.X) + "," +
           std::to_string(e.Y) + ")";
  }
  if (e.Mod & ModShift) s += "Shift+";
  if (e.Mod & ModCtrl) s += "Ctrl+";
  if (e.Mod & ModAlt) s += "Alt+";
  if (e.Key == screen::KeyRune) {
    base::utf8::append(s, static_cast<char32_t>(e.Rune));
    return s;
  }
  if (e.Key == screen::KeyPaste) {
    std::string t;
    for (char c : e.Text) {
      if (c == '\n')
        t += "\\n";
      else if (c == '\r')
        t += "\\r";
      else if (c == '\t')
        t += "\\t";
      else if (static_cast<unsigned char>(c) < 32)
        t += "\\x" + std::to_string(int(c));
      else
        t += c;
    }
    return s + "Paste[" + t + "]";
  }
  const auto key = static_cast<std::size_t>(e.Key);
  return s + (key < std::size(names) ? names[key] : "Key" + std::to_string(key));
}

std::string describe(const std::vector<Event>& events) {
  std::string out;
  for (const Event& e : events)
    out += (out.empty() ? "" : ", ") + describe(e);
  return out;
}

}  // namespace testsupport
