// The keyboard topic and the menus' shortcuts against the key handler: every key the topic names is
// bound, every binding of the tables is named, keys the topic gives as doing the same do the same
// to a document, and each menu shortcut does what its item does.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "editor/core/keys.h"
#include "editor/editor.h"
#include "editor/ui/menu.h"
#include "editor/ui/topics.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using screen::Mod;
using testsupport::ScriptedScreen;

using stroke = std::vector<Event>;  // a key, or a prefix key and the key after it

const std::map<std::string, screen::Key, std::less<>> namedKeys = {
    {"Left", screen::KeyLeft},
    {"Right", screen::KeyRight},
    {"Up", screen::KeyUp},
    {"Down", screen::KeyDown},
    {"Home", screen::KeyHome},
    {"End", screen::KeyEnd},
    {"PgUp", screen::KeyPgUp},
    {"PgDn", screen::KeyPgDn},
    {"Ins", screen::KeyIns},
    {"Del", screen::KeyDel},
    {"Enter", screen::KeyEnter},
    {"Tab", screen::KeyTab},
    {"Esc", screen::KeyEsc},
    {"F1", screen::KeyF1},
    {"F3", screen::KeyF3},
    {"F10", screen::KeyF10},
    {"Backspace", screen::KeyBackspace},
};

Event ofKey(screen::Key k, Mod m) {
  Event e;
  e.Key = k;
  e.Mod = m;
  return e;
}

Event ofRune(char32_t r, Mod m) {
  Event e;
  e.Key = screen::KeyRune;
  e.Rune = std::int32_t(r);
  e.Mod = m;
  return e;
}

// parseKey reads one key as the topic writes it ("Shift+Ctrl+Home", "Ctrl+Q,E", "Alt+0-3"), the
// modifiers of `held` added (the topic writes "Shift+Ctrl+Left, Right" for both). A range gives
// one stroke per digit; a description such as "Ctrl+key" gives nothing.
std::optional<std::vector<stroke>> parseKey(std::string_view text, Mod held, Mod* mods = nullptr) {
  Mod m = held;
  for (;;) {
    if (text.starts_with("Shift+")) {
      m |= screen::ModShift, text.remove_prefix(6);
    } else if (text.starts_with("Ctrl+")) {
      m |= screen::ModCtrl, text.remove_prefix(5);
    } else if (text.starts_with("Alt+")) {
      m |= screen::ModAlt, text.remove_prefix(4);
    } else {
      break;
    }
  }
  if (mods) *mods = m;
  if (text == "Alt" && m == 0) return std::vector<stroke>{{ofKey(screen::KeyAltTap, 0)}};
  if (const auto it = namedKeys.find(text); it != namedKeys.end()) {
    return std::vector<stroke>{{ofKey(it->second, m)}};
  }
  const auto letter = [](char c) -> char32_t { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  const bool single = text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]));
  if (single) return std::vector<stroke>{{ofRune(letter(text[0]), m)}};
  // A range of digits: Alt+0-3.
  if (text.size() == 3 && text[1] == '-' && std::isdigit(text[0]) && std::isdigit(text[2])) {
    std::vector<stroke> all;
    for (char d = text[0]; d <= text[2]; ++d)
      all.push_back({ofRune(char32_t(d), m)});
    return all;
  }
  // A prefix key and what follows it: Ctrl+K,D or Ctrl+Q,0-3.
  if (text.size() >= 3 && text[1] == ',') {
    const auto after = parseKey(text.substr(2), 0);
    if (!after) return std::nullopt;
    std::vector<stroke> all;
    for (stroke s : *after) {
      s.insert(s.begin(), ofRune(letter(text[0]), m));
      all.push_back(std::move(s));
    }
    return all;
  }
  return std::nullopt;
}

// parseList reads "Left, Right" or "Ctrl+Q,E, Ctrl+Q,X": one entry per key named, nullopt where
// a name is not a key.
std::vector<std::optional<std::vector<stroke>>> parseList(std::string_view text) {
  std::vector<std::optional<std::vector<stroke>>> out;
  Mod held = 0;
  for (;;) {
    const std::size_t comma = text.find(", ");
    const std::string_view one = text.substr(0, comma);
    Mod mods = 0;
    // A bare key after a modified one shares its modifiers.
    const bool bare = one.find('+') == std::string_view::npos && out.size() > 0;
    out.push_back(parseKey(one, bare ? held : 0, &mods));
    held = mods;
    if (comma == std::string_view::npos) return out;
    text.remove_prefix(comma + 2);
  }
}

// The keys of a row and those its description gives in brackets as doing the same, when the
// brackets hold nothing but keys.
struct rowKeys {
  std::vector<std::optional<std::vector<stroke>>> keys;
  std::vector<std::vector<stroke>> same;
};

rowKeys readRow(const keyRow& row) {
  rowKeys r{parseList(row.keys), {}};
  const std::string_view what = row.what;
  const std::size_t open = what.find('('), close = what.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos) return r;
  for (auto& k : parseList(what.substr(open + 1, close - open - 1))) {
    if (!k) return {r.keys, {}};
    r.same.push_back(*k);
  }
  return r;
}

bool isCtrlLetter(const Event& e) {
  return e.Key == screen::KeyRune && (e.Mod & screen::ModCtrl) && e.Rune >= 'a' && e.Rune <= 'z';
}

const ctrlTable& ctrlKeys(KeyMode scheme) {
  return scheme == KeysWordStar ? wordStarCtrlKeys() : modernCtrlKeys();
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
// round the cursor, a change to undo and an undone one to redo, bookmarks, a clipboard, files to
// save to, and a selection when asked for.
outcome pressed(KeyMode scheme, bool selection, const std::function<void(Editor&)>& act) {
  ScriptedScreen scr{80, 25};
  testsupport::MemFiles files;
  auto e = Editor::New(&scr, &files, {});
  e->settings.keys = scheme;
  std::string text;
  for (int i = 0; i < 90; ++i)
    text += (i % 3 ? "  alpha beta gamma " : "delta epsilon ") + std::to_string(i) + "\n";
  e->SetText(text);
  e->move(5, 40, false);
  (void)e->handle(testsupport::rune('x'));
  e->move(5, 41, false);
  (void)e->handle(testsupport::rune('y'));
  e->Undo();
  e->marks = {mark{true, 3, 10}, mark{true, 0, 80}, mark{true, 9, 2}, mark{true, 1, 60}};
  e->clip = U"pasted";
  e->top = 30;
  e->move(9, 44, false);
  e->want = 9;
  if (selection) {
    e->sel = true;
    e->ax = 2;
    e->ay = 43;
  }
  act(*e);
  std::vector<int> marks;
  for (const mark& m : e->marks)
    marks.insert(marks.end(), {m.set, m.x, m.y});
  return {e->Text(), e->cx,   e->cy,   e->top,   e->left,   e->want, e->sel, e->ax,
          e->ay,     e->over, e->quit, e->dirty, e->prefix, e->clip, marks,  scr.text()};
}

outcome press(KeyMode scheme, bool selection, const stroke& s) {
  return pressed(scheme, selection, [&](Editor& e) {
    for (const Event& ev : s)
      (void)e.handle(ev);
  });
}

// Every key and key range the topic names anywhere, keys column or description.
std::set<std::string> mentioned(KeyMode scheme) {
  std::set<std::string> all;
  for (const keyRow& row : keyTable(scheme)) {
    for (const auto& k : parseList(row.keys)) {
      if (!k) continue;
      for (const stroke& s : *k)
        all.insert(describe(s));
    }
  }
  const std::string text = keyboardTopic(scheme);
  static const std::regex named(
      R"((?:(?:Shift|Ctrl|Alt)\+)+[A-Za-z0-9]+(?:,[A-Z0-9](?:-[0-9])?)?)");
  for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
    if (const auto k = parseKey(it->str(), 0)) {
      for (const stroke& s : *k)
        all.insert(describe(s));
    }
  }
  return all;
}

// The prefix a Ctrl+letter starts in a scheme, 0 for none, as the handler shows it.
char32_t prefixOf(KeyMode scheme, const Event& ev) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->settings.keys = scheme;
  e->editKey(ev);
  return e->prefix;
}

// bound tells whether the handler does something with a stroke: the binding tables for Ctrl and
// the keys both schemes share, the event loop for the menu keys and F1, and the handler's own
// rules for Alt and a character.
bool bound(KeyMode scheme, const stroke& s) {
  const Event& ev = s.front();
  if (s.size() == 2) {
    const char32_t p = isCtrlLetter(ev) ? prefixOf(scheme, ev) : 0;
    const char32_t after = char32_t(s[1].Rune);
    if (p == 'p') return press(scheme, false, s) != press(scheme, false, {});
    const auto table = p == 'k'   ? kPrefixKeys(scheme == KeysWordStar)
                       : p == 'q' ? qPrefixKeys()
                                  : std::span<const prefixBinding>{};
    for (const prefixBinding& b : table) {
      if (b.key == after) return true;
    }
    return false;
  }
  if (isCtrlLetter(ev)) return ctrlKeys(scheme)[ev.Rune - 'a'].run != nullptr;
  if (ev.Key == screen::KeyF1) {
    ScriptedScreen scr;
    auto e = Editor::New(&scr, nullptr, {});
    (void)e->dispatch(ev);
    return scr.flushes() > 0;  // the help viewer drew
  }
  {
    auto e = Editor::New(nullptr, nullptr, {});
    if (e->menuKey(ev)) return true;
  }
  if (ev.Key == screen::KeyRune) {
    return press(scheme, false, s) != press(scheme, false, {});
  }
  for (const keyBinding& b : commonKeys()) {
    if (b.key == ev.Key && b.ctrl == bool(ev.Mod & screen::ModCtrl)) return b.run != nullptr;
  }
  return false;
}

TEST(KeyboardTopic, EveryKeyItNamesIsBound) {
  for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
    SCOPED_TRACE(String(scheme));
    std::vector<std::string> descriptions;
    for (const keyRow& row : keyTable(scheme)) {
      const auto keys = parseList(row.keys);
      for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i]) {
          descriptions.push_back(std::string(row.keys));
          continue;
        }
        for (const stroke& s : *keys[i])
          EXPECT_TRUE(bound(scheme, s)) << row.keys << ": " << describe(s);
      }
      for (const auto& same : readRow(row).same) {
        for (const stroke& s : same)
          EXPECT_TRUE(bound(scheme, s)) << row.what << ": " << describe(s);
      }
    }
    // Only these name keys by what they are rather than by the key.
    const std::vector<std::string> want =
        scheme == KeysWordStar ? std::vector<std::string>{"Shift+a cursor key", "Ctrl+P, Ctrl+key"}
                               : std::vector<std::string>{"Shift+a cursor key"};
    EXPECT_EQ(descriptions, want);
  }
}

TEST(KeyboardTopic, EveryBindingIsNamed) {
  for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
    SCOPED_TRACE(String(scheme));
    const auto named = mentioned(scheme);
    const auto has = [&](const stroke& s) { return named.contains(describe(s)); };
    for (const ctrlBinding& b : ctrlKeys(scheme)) {
      if (!b.run) continue;
      const Event ev = ofRune(b.letter, screen::ModCtrl);
      const char32_t p = prefixOf(scheme, ev);
      const auto table = p == 'k'   ? kPrefixKeys(scheme == KeysWordStar)
                         : p == 'q' ? qPrefixKeys()
                                    : std::span<const prefixBinding>{};
      // A prefix with commands of its own is named with them ("Ctrl+K,Y"), the others alone.
      if (table.empty()) {
        EXPECT_TRUE(has({ev})) << "Ctrl+" << char(b.letter);
      }
      for (const prefixBinding& after : table) {
        EXPECT_TRUE(has({ev, ofRune(after.key, 0)}))
            << "Ctrl+" << char(b.letter) << "," << char(after.key);
      }
    }
    // A Ctrl row that runs what the plain key runs needs no line of its own.
    std::map<screen::Key, void (*)(Editor&, Mod)> plain;
    for (const keyBinding& b : commonKeys()) {
      if (!b.ctrl) plain[b.key] = b.run;
    }
    for (const keyBinding& b : commonKeys()) {
      if (b.ctrl && plain[b.key] == b.run) continue;
      const auto k = parseKey(b.name, 0);
      ASSERT_TRUE(k) << b.name;
      EXPECT_TRUE(has(k->front())) << b.name;
    }
  }
}

// "Keys in brackets do the same": each key in brackets against the key it stands beside, on the
// document with and without a selection.
TEST(KeyboardTopic, KeysInBracketsDoTheSame) {
  int pairs = 0;
  for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
    SCOPED_TRACE(String(scheme));
    for (const keyRow& row : keyTable(scheme)) {
      const rowKeys r = readRow(row);
      for (std::size_t i = 0; i < r.same.size(); ++i) {
        const std::size_t j = r.keys.size() == 1 ? 0 : i;
        ASSERT_LT(j, r.keys.size()) << row.keys;
        ASSERT_TRUE(r.keys[j]) << row.keys;
        const stroke& a = r.keys[j]->front();
        const stroke& b = r.same[i].front();
        for (const bool selection : {false, true}) {
          EXPECT_EQ(press(scheme, selection, a), press(scheme, selection, b))
              << row.keys << " against " << row.what << (selection ? " with a selection" : "");
        }
        ++pairs;
      }
    }
  }
  EXPECT_GT(pairs, 20);
}

// A menu's shortcut is the key that runs its item: in each scheme, pressing it does to the document
// and to the screen what choosing the item does, with a selection and without (where the item is
// enabled), and something that pressing nothing does not.
TEST(MenuShortcuts, EachRunsItsItem) {
  const outcome idle[] = {pressed(KeysModern, false, [](Editor&) {}),
                          pressed(KeysModern, true, [](Editor&) {})};
  int checked = 0;
  for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
    SCOPED_TRACE(String(scheme));
    for (const menu& m : menus()) {
      for (const menuItem& it : m.items) {
        const keyPress& k = scheme == KeysWordStar ? it.key : it.mkey;
        if (it.sep || k.key == screen::KeyNone) continue;
        const Event ev = k.key == screen::KeyRune ? ofRune(k.letter, k.mod) : ofKey(k.key, k.mod);
        bool acts = false;
        for (const bool selection : {false, true}) {
          bool on = false;
          const outcome chosen = pressed(scheme, selection, [&](Editor& e) {
            on = e.enabled(it);
            if (on) e.choose(it);
          });
          if (!on) continue;
          EXPECT_EQ(press(scheme, selection, {ev}), chosen)
              << it.label << ": " << keyName(k) << (selection ? " with a selection" : "");
          acts = acts || chosen != idle[selection];
          ++checked;
        }
        EXPECT_TRUE(acts) << it.label << ": " << keyName(k);
      }
    }
  }
  EXPECT_GT(checked, 30);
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
