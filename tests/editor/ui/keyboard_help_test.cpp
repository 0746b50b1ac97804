// The rows of each scheme's keys and the menus' shortcuts against the key handler: every key a row
// names runs what the row says, every key that does something has a row, keys the topic gives as
// doing the same do the same to a document, and each menu shortcut does what its item does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "editor/commands/keys.h"
#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"
#include "editor/ui/topics.h"
#include "support/lines.h"
#include "support/marked.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using screen::Mod;
using testsupport::ScriptedScreen;

using stroke = std::vector<Event>;  // a key, or a prefix key and the key after it

// The events of a stroke: the key, and after a prefix the key typed next.
stroke eventsOf(const keyStroke& k) {
  const keyPress& p = k.press;
  const Event first = p.key == screen::KeyRune ? testsupport::rune(p.letter, p.mod)
                                               : testsupport::key(p.key, p.mod);
  if (k.after == 0) return {first};
  return {first,
          k.after == U'\t' ? testsupport::key(screen::KeyTab, 0) : testsupport::rune(k.after, 0)};
}

// Every key a scheme's rows name, in the keys column or in brackets.
std::vector<const schemeKey*> rowStrokes(KeyMode scheme) {
  std::vector<const schemeKey*> all;
  for (const schemeRow& row : schemeRows(scheme)) {
    for (const schemeKey& k : row.keys)
      if (k.stroke.press.key != screen::KeyNone) all.push_back(&k);
    for (const schemeKey& k : row.same)
      if (k.stroke.press.key != screen::KeyNone) all.push_back(&k);
  }
  return all;
}

bool named(KeyMode scheme, const keyStroke& s) {
  const auto all = rowStrokes(scheme);
  return std::ranges::any_of(all, [&](const schemeKey* k) { return k->stroke == s; });
}

std::string describe(const stroke& s) {
  std::string out;
  for (const Event& e : s) {
    if (!out.empty()) out += ",";
    out += std::to_string(e.Key) + "/" + std::to_string(e.Mod);
    if (e.Key == screen::KeyRune) out += "/" + std::string(1, char(e.Rune));
  }
  return out;
}

// What a key did: everything a user could tell apart afterwards.
struct outcome {
  std::string text;
  int cx, cy, top, left, want;
  bool sel;
  int ax, ay;
  bool over, quit, dirty;
  char32_t prefix;
  std::u32string clip;
  std::vector<int> marks;
  std::string screen;

  friend bool operator==(const outcome&, const outcome&) = default;
};

// pressed runs act on a document with work for every kind of key: words and indentation
// round the cursor, a change to undo and an undone one to redo, bookmarks, a clipboard, a file
// of its own and folders to save to, and a selection when asked for.
outcome pressed(KeyMode scheme, bool selection, const std::function<void(Editor&)>& act) {
  ScriptedScreen scr{80, 25};
  testsupport::MemFiles files;
  auto e = Editor::New(&scr, &files, {});
  e->settings.keys = scheme;
  std::string text;
  for (int i = 0; i < 90; ++i)
    text += (i % 3 ? "  alpha beta gamma " : "delta epsilon ") + std::to_string(i) + "\n";
  // A named file, so that Save and Save As differ: one writes, the other asks for a name.
  files.put("/home/user/notes.txt", text);
  EXPECT_TRUE(e->Open("notes.txt"));
  e->view.move(e->doc, 5, 40, false);
  (void)e->handle(testsupport::rune('x'));
  e->view.move(e->doc, 5, 41, false);
  (void)e->handle(testsupport::rune('y'));
  e->Undo();
  e->view.marks = {mark{true, 3, 10}, mark{true, 0, 80}, mark{true, 9, 2}, mark{true, 1, 60}};
  e->clip = U"pasted";
  e->view.scrollTo(30, 0);
  e->view.jump(e->doc, 9, 44, false);
  if (selection) e->view.select(2, 43, 9, 44);
  act(*e);
  std::vector<int> marks;
  for (const mark& m : e->view.marks)
    marks.insert(marks.end(), {m.set, m.x, m.y});
  return {e->Text(),   e->view.cx, e->view.cy, e->view.top, e->view.left, e->view.want,
          e->view.sel, e->view.ax, e->view.ay, e->over,     e->quit,      e->doc.dirty,
          e->prefix,   e->clip,    marks,      scr.text()};
}

outcome press(KeyMode scheme, bool selection, const stroke& s) {
  return pressed(scheme, selection, [&](Editor& e) {
    for (const Event& ev : s)
      (void)e.handle(ev);
  });
}

// The prefix a Ctrl+letter starts in a scheme, 0 for none, as the handler shows it.
char32_t prefixOf(KeyMode scheme, const Event& ev) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->settings.keys = scheme;
  e->editKey(ev);
  return e->prefix;
}

// Where the handler finds a key no row runs: the table of keys both schemes share, the menu keys
// or F1 of the event loop.
bool boundElsewhere(const Event& ev) {
  for (const keyBinding& b : commonKeys()) {
    if (b.key == ev.Key && b.ctrl == bool(ev.Mod & screen::ModCtrl)) return true;
  }
  if (ev.Key == screen::KeyF1) {
    ScriptedScreen scr;
    auto e = Editor::New(&scr, nullptr, {});
    (void)e->dispatch(ev);
    return scr.flushes() > 0;  // the help viewer drew
  }
  auto e = Editor::New(nullptr, nullptr, {});
  return e->menuKey(ev).has_value();
}

// Each key of a row does, through the handler, what the row says runs it; a key the row only names
// is one the common table or the event loop runs.
TEST(SchemeKeys, EachRunsWhatItsRowSays) {
  for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
    SCOPED_TRACE(String(scheme));
    for (const schemeKey* k : rowStrokes(scheme)) {
      const stroke evs = eventsOf(k->stroke);
      SCOPED_TRACE(describe(evs));
      if (!k->run) {
        EXPECT_EQ(evs.size(), 1u);
        EXPECT_TRUE(boundElsewhere(evs.front()));
        continue;
      }
      for (const bool selection : {false, true}) {
        // Run as the event loop runs the key's last event, which keeps the bookmarks with their
        // text.
        const outcome ran = pressed(scheme, selection, [&](Editor& e) {
          testsupport::act(e, evs.back(), [&] {
            k->run(e);
            // WordStar's Ctrl+Q commands remember the column they leave the cursor in.
            if (k->stroke.after != 0 && k->stroke.press.letter == 'q') e.view.toColumn(e.view.cx);
          });
        });
        EXPECT_EQ(press(scheme, selection, evs), ran) << (selection ? "with a selection" : "");
      }
    }
  }
}

// The handler takes a key from the first row that runs it, so a second row would show a key that
// never runs what that row says.
TEST(SchemeKeys, NoKeyIsBoundTwice) {
  for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
    SCOPED_TRACE(String(scheme));
    std::set<std::string> seen;
    for (const schemeKey* k : rowStrokes(scheme)) {
      if (k->run) {
        EXPECT_TRUE(seen.insert(describe(eventsOf(k->stroke))).second);
      }
    }
  }
}

// Every key the handler does something with has a row: each Ctrl, Ctrl+Shift and Alt letter or
// digit, each key after a prefix, each key of the common table.
TEST(SchemeKeys, EveryKeyThatActsHasARow) {
  for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
    SCOPED_TRACE(String(scheme));
    const outcome idle[] = {press(scheme, false, {}), press(scheme, true, {})};
    const auto acts = [&](const stroke& s) {
      return press(scheme, false, s) != idle[0] || press(scheme, true, s) != idle[1];
    };
    std::string keys;
    for (char c = 'a'; c <= 'z'; ++c)
      keys += c;
    keys += "0123456789";
    for (const char c : keys) {
      const keyStroke withCtrl{{screen::KeyRune, screen::ModCtrl, char32_t(c)}};
      const keyStroke withShift{{screen::KeyRune, screen::ModCtrl | screen::ModShift, char32_t(c)}};
      const keyStroke withAlt{{screen::KeyRune, screen::ModAlt, char32_t(c)}};
      const char32_t p = prefixOf(scheme, eventsOf(withCtrl).front());
      // Ctrl+Shift+letter does what Ctrl+letter does unless it has a row of its own.
      if (!named(scheme, withShift) && acts(eventsOf(withShift))) {
        EXPECT_TRUE(named(scheme, withCtrl) || p != 0) << "Ctrl+Shift+" << c;
      }
      if (!boundElsewhere(eventsOf(withAlt).front()) && acts(eventsOf(withAlt))) {
        EXPECT_TRUE(named(scheme, withAlt)) << "Alt+" << c;
      }
      if (p == 0) {
        if (acts(eventsOf(withCtrl))) {
          EXPECT_TRUE(named(scheme, withCtrl)) << "Ctrl+" << c;
        }
        continue;
      }
      // Ctrl+P types any key after it (the row "Ctrl+P, Ctrl+key"); Tab has a row of its own.
      std::vector<char32_t> after{U'\t'};
      if (p != 'p') after.insert(after.end(), keys.begin(), keys.end());
      for (const char32_t a : after) {
        const keyStroke then{withCtrl.press, a};
        if (acts(eventsOf(then))) {
          EXPECT_TRUE(named(scheme, then)) << describe(eventsOf(then));
        }
      }
    }
    // A Ctrl row that runs what the plain key runs needs no row of its own.
    std::map<screen::Key, void (*)(Editor&, Mod)> plain;
    for (const keyBinding& b : commonKeys()) {
      if (!b.ctrl) plain[b.key] = b.run;
    }
    for (const keyBinding& b : commonKeys()) {
      if (b.ctrl && plain[b.key] == b.run) continue;
      EXPECT_TRUE(named(scheme, {{b.key, b.ctrl ? screen::ModCtrl : Mod(0), 0}})) << b.name;
    }
  }
}

// "Keys in brackets do the same": each key in brackets against the key it stands beside, on the
// document with and without a selection. Brackets with words in them say how the keys differ.
TEST(KeyboardTopic, KeysInBracketsDoTheSame) {
  const auto used = [](const auto& keys) {
    return std::ranges::count_if(
        keys, [](const schemeKey& k) { return k.stroke.press.key != screen::KeyNone; });
  };
  int pairs = 0;
  for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
    SCOPED_TRACE(String(scheme));
    for (const schemeRow& row : schemeRows(scheme)) {
      if (*row.note) continue;
      const auto nKeys = used(row.keys), nSame = used(row.same);
      for (std::ptrdiff_t i = 0; i < nSame; ++i) {
        const std::ptrdiff_t j = nKeys == 1 ? 0 : i;
        ASSERT_LT(j, nKeys) << rowKeys(row);
        const stroke a = eventsOf(row.keys[j].stroke), b = eventsOf(row.same[i].stroke);
        for (const bool selection : {false, true}) {
          EXPECT_EQ(press(scheme, selection, a), press(scheme, selection, b))
              << rowKeys(row) << " against " << rowWhat(row)
              << (selection ? " with a selection" : "");
        }
        ++pairs;
      }
    }
  }
  EXPECT_GT(pairs, 20);
}

// How a row's keys are written: ranges of digits, modifiers written once, a prefix's key, the
// brackets.
TEST(KeyboardTopic, WritesRowsAsTheHelpShowsThem) {
  using screen::KeyRune;
  using screen::ModAlt;
  using screen::ModCtrl;
  using screen::ModShift;
  const auto after = [](char32_t p, char32_t a) { return schemeKey{{{KeyRune, ModCtrl, p}, a}}; };
  const auto alt = [](char32_t l) { return schemeKey{{{KeyRune, ModAlt, l}}}; };
  const auto key = [](screen::Key k, Mod m) { return schemeKey{{{k, m, 0}}}; };
  struct Case {
    schemeRow row;
    const char* keys;
    const char* what;
  };
  const Case cases[] = {
      {{"", {after('k', '0'), after('k', '1'), after('k', '2'), after('k', '3')}, "w"},
       "Ctrl+K,0-3",
       "w"},
      {{"", {alt('0'), alt('1'), alt('2')}, "w"}, "Alt+0-2", "w"},
      {{"", {alt('0'), alt('2'), alt('3')}, "w"}, "Alt+0, Alt+2-3", "w"},
      {{"", {after('k', '1'), after('q', '2')}, "w"}, "Ctrl+K,1, Ctrl+Q,2", "w"},
      {{"", {after('p', U'\t'), after('q', 'e')}, "w"}, "Ctrl+P,Tab, Ctrl+Q,E", "w"},
      {{"",
        {key(screen::KeyLeft, ModShift | ModCtrl), key(screen::KeyRight, ModShift | ModCtrl)},
        "w",
        {},
        "",
        "",
        true},
       "Shift+Ctrl+Left, Right",
       "w"},
      {{"", {key(screen::KeyLeft, ModCtrl), key(screen::KeyRight, ModCtrl)}, "w"},
       "Ctrl+Left, Ctrl+Right",
       "w"},
      {{"", {key(screen::KeyEsc, 0), key(screen::KeyF10, 0)}, "w", {alt('x')}},
       "Esc, F10",
       "w (Alt+X)"},
      {{"", {alt('x')}, "w", {alt('y'), key(screen::KeyBackspace, ModShift | ModAlt)}, " too"},
       "Alt+X",
       "w (Alt+Y, Shift+Alt+Backspace too)"},
      {{"", {alt('x')}, "w", {}, "a note"}, "Alt+X", "w (a note)"},
      {{"", {}, "w", {}, "", "Shift+a cursor key"}, "Shift+a cursor key", "w"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rowKeys(c.row), c.keys);
    EXPECT_EQ(rowWhat(c.row), c.what) << c.keys;
  }
}

// The events a terminal delivers for a stroke: one without exact keys sends some keys as others
// (Ctrl+Shift+S as Ctrl+S).
stroke sentBy(bool exact, const keyStroke& k) {
  keyStroke s = k;
  if (!exact) s.press = sentAs(s.press);
  return eventsOf(s);
}

// A menu's shortcut is the key that runs its item: in each scheme and on a terminal with exact keys
// or without, pressing the key the menu shows, as that terminal sends it, does to the document
// and to the screen what choosing the item does, with a selection and without (where the item is
// enabled), and something that pressing nothing does not.
TEST(MenuShortcuts, EachRunsItsItem) {
  const outcome idle[] = {pressed(KeysModern, false, [](Editor&) {}),
                          pressed(KeysModern, true, [](Editor&) {})};
  int checked = 0;
  for (const bool exact : {false, true}) {
    for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
      SCOPED_TRACE(std::string(String(scheme)) + (exact ? ", exact keys" : ""));
      for (const menu& m : menus()) {
        for (const menuItem& it : m.items) {
          const keyStroke k = shortcut(it, scheme, exact);
          if (it.sep || k.press.key == screen::KeyNone) continue;
          bool acts = false;
          for (const bool selection : {false, true}) {
            bool on = false;
            const outcome chosen = pressed(scheme, selection, [&](Editor& e) {
              on = e.enabled(it);
              if (on) testsupport::act(e, sentBy(exact, k).back(), [&] { e.choose(it); });
            });
            if (!on) continue;
            EXPECT_EQ(press(scheme, selection, sentBy(exact, k)), chosen)
                << it.label << ": " << keyName(k) << (selection ? " with a selection" : "");
            acts = acts || chosen != idle[selection];
            ++checked;
          }
          EXPECT_TRUE(acts) << it.label << ": " << keyName(k);
        }
      }
    }
  }
  EXPECT_GT(checked, 60);
}

// What a session shows for Save As and Replace, in the menu and in the keyboard topic, and that
// the key shown, as the terminal sends it, runs the item.
TEST(MenuShortcuts, TheKeysThisTerminalSends) {
  enum { File = 0, Search = 2 };
  struct Case {
    bool exact;
    int menu, item;
    const char* shown;  // in the menu
    const char* keys;   // the keyboard topic's row
    const char* what;
  };
  const Case cases[] = {
      {false, File, 3, "Ctrl+K,S", "Ctrl+K,S",
       "Save As (this terminal sends Ctrl+Shift+S as Ctrl+S)"},
      {true, File, 3, "Ctrl+Shift+S", "Ctrl+Shift+S, Ctrl+K,S", "Save As"},
      {false, Search, 3, "Ctrl+R", "Ctrl+R", "Replace (this terminal sends Ctrl+H as Backspace)"},
      {true, Search, 3, "Ctrl+H", "Ctrl+H, Ctrl+R", "Replace"},
  };
  for (const Case& c : cases) {
    const menuItem& it = menus()[c.menu].items[c.item];
    SCOPED_TRACE(it.label + (c.exact ? ", exact keys" : ""));
    ScriptedScreen scr(80, 25, {16, false, false, c.exact});
    auto e = Editor::New(&scr, nullptr, {});
    e->layout();
    EXPECT_EQ(e->keyOf(it), c.shown);
    e->drawMenu(menus(), c.menu, -1);
    EXPECT_NE(scr.row(c.item + 2).find(std::string(c.shown) + " │"), std::string::npos)
        << scr.row(c.item + 2);

    const auto rows = keyTable(KeysModern, c.exact);
    EXPECT_EQ(std::ranges::count_if(
                  rows, [&](const keyRow& r) { return r.keys == c.keys && r.what == c.what; }),
              1);
    // The viewer shows the topic for the terminal it runs on: scroll the row to the top.
    const auto lines = testsupport::splitLines(keyboardTopic(KeysModern, c.exact));
    char start[64];
    std::snprintf(start, sizeof start, "  %-24s %.12s", c.keys, c.what);
    const auto at =
        std::ranges::find_if(lines, [&](const std::string& l) { return l.starts_with(start); });
    ASSERT_NE(at, lines.end()) << start;
    scr.script(std::vector<Event>(at - lines.begin(), testsupport::key(screen::KeyDown)));
    e->helpFor("Keyboard");
    EXPECT_NE(scr.text().find(start), std::string::npos) << scr.text();

    const outcome chosen = pressed(KeysModern, false, [&](Editor& ed) { ed.choose(it); });
    EXPECT_EQ(press(KeysModern, false, sentBy(c.exact, shortcut(it, KeysModern, c.exact))), chosen);
  }
}

// What a terminal without exact keys makes of the keys it cannot send, and of those it can.
TEST(MenuShortcuts, KeysATerminalSendsAsOthers) {
  using screen::KeyBackspace;
  using screen::KeyEnter;
  using screen::KeyRune;
  using screen::KeyTab;
  using screen::ModAlt;
  using screen::ModCtrl;
  using screen::ModShift;
  struct Case {
    keyPress k, sent;
  };
  const Case cases[] = {
      {{KeyRune, ModCtrl | ModShift, 's'}, {KeyRune, ModCtrl, 's'}},
      {{KeyRune, ModCtrl, 'h'}, {KeyBackspace, 0, 0}},
      {{KeyRune, ModCtrl | ModShift, 'h'}, {KeyBackspace, 0, 0}},
      {{KeyRune, ModCtrl | ModAlt, 'h'}, {KeyBackspace, ModAlt, 0}},
      {{KeyRune, ModCtrl, 'i'}, {KeyTab, 0, 0}},
      {{KeyRune, ModCtrl, 'm'}, {KeyEnter, 0, 0}},
      {{KeyEnter, ModCtrl, 0}, {KeyEnter, 0, 0}},
      {{KeyTab, ModCtrl, 0}, {KeyTab, 0, 0}},
      {{KeyBackspace, ModShift | ModAlt, 0}, {KeyBackspace, ModAlt, 0}},
      // Sent as they are:
      {{KeyRune, ModCtrl, 's'}, {KeyRune, ModCtrl, 's'}},
      {{KeyRune, ModAlt, 'x'}, {KeyRune, ModAlt, 'x'}},
      {{KeyRune, ModCtrl | ModShift, '1'}, {KeyRune, ModCtrl | ModShift, '1'}},
      {{KeyTab, ModShift, 0}, {KeyTab, ModShift, 0}},
      {{screen::KeyLeft, ModCtrl | ModShift, 0}, {screen::KeyLeft, ModCtrl | ModShift, 0}},
      {{KeyBackspace, ModAlt, 0}, {KeyBackspace, ModAlt, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sentAs(c.k), c.sent) << keyName(c.k);
    EXPECT_EQ(reaches({c.k}, false), c.k == c.sent) << keyName(c.k);
    EXPECT_TRUE(reaches({c.k}, true)) << keyName(c.k);
  }
}

TEST(MenuShortcuts, NamesAsTheMenusShowThem) {
  struct Case {
    keyPress k;
    const char* name;
  };
  const Case cases[] = {
      {{}, ""},
      {{screen::KeyRune, screen::ModCtrl, 'n'}, "Ctrl+N"},
      {{screen::KeyRune, screen::ModCtrl | screen::ModShift, 's'}, "Ctrl+Shift+S"},
      {{screen::KeyRune, screen::ModAlt, 'x'}, "Alt+X"},
      {{screen::KeyDel, screen::ModShift, 0}, "Shift+Del"},
      {{screen::KeyHome, screen::ModShift | screen::ModCtrl, 0}, "Shift+Ctrl+Home"},
      {{screen::KeyBackspace, screen::ModShift | screen::ModAlt, 0}, "Shift+Alt+Backspace"},
      {{screen::KeyF3, 0, 0}, "F3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keyName(c.k), c.name);
}

}  // namespace
}  // namespace editor
