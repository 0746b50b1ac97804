// Key bindings of both schemes, the prefixes, bookmarks and Option characters.
#include <gtest/gtest.h>

#include "editor/commands/keys.h"
#include "editor/editor.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using namespace screen;
using testsupport::alt;
using testsupport::ctrl;
using testsupport::key;
using testsupport::rune;
using testsupport::ScriptedScreen;

// An editor in one key scheme, fed events through the event loop's handler.
struct Keyed {
  // Declared before e because e is given its address: members are destroyed in reverse order, so
  // the screen outlives the editor.
  ScriptedScreen scr;
  std::unique_ptr<Editor> e;
  // The third value of caps says whether the terminal sends Option characters. It is off unless a
  // test turns it on.
  explicit Keyed(KeyMode keys, std::string text = "", Caps caps = {16, false, false})
      : scr(80, 25, caps) {
    Options o;
    o.Keys = keys;
    o.KeysSet = true;
    e = Editor::New(&scr, nullptr, o);
    e->SetText(std::move(text));
    e->layout();
  }
  // Stops at the first event that handle does not accept, but the ASSERT returns only from press;
  // the test that called it runs on.
  void press(std::initializer_list<Event> evs) {
    for (const Event& ev : evs)
      ASSERT_TRUE(e->handle(ev));
  }
};

// Adds Shift and keeps the modifiers already there, so shift(ctrl('z')) is Shift+Ctrl+Z.
Event shift(Event ev) {
  ev.Mod |= ModShift;
  return ev;
}

// In the modern scheme Ctrl+Q quits at once, and so does Q after Ctrl+K, be it plain, a capital or
// held with Ctrl. In WordStar Ctrl+Q is a prefix that waits for another key, and none of the three
// rows may quit.
TEST(Keys, ExitInEachScheme) {
  struct Case {
    KeyMode keys;
    std::vector<Event> evs;
    bool quits;
  };
  const Case cases[] = {
      {KeysModern, {ctrl('q')}, true},
      {KeysModern, {alt('x')}, true},
      {KeysModern, {alt('X')}, true},
      {KeysModern, {ctrl('k'), rune('q')}, true},
      {KeysModern, {ctrl('k'), ctrl('q')}, true},
      {KeysModern, {ctrl('k'), rune('Q')}, true},
      {KeysWordStar, {ctrl('q')}, false},
      {KeysWordStar, {alt('x')}, false},
      {KeysWordStar, {ctrl('k'), rune('q')}, false},
  };
  for (const Case& c : cases) {
    Keyed k(c.keys);
    for (const Event& ev : c.evs)
      ASSERT_TRUE(k.e->handle(ev));
    // The flag is what tells: handle returns true for the keys that quit as well.
    EXPECT_EQ(k.e->quit, c.quits) << String(c.keys) << " after " << c.evs.size() << " keys";
  }
}

// A pending prefix is kept as its letter, and 0 means none. Ctrl+K is a prefix in both schemes,
// Ctrl+Q and Ctrl+P in WordStar only.
TEST(Keys, PrefixesLastOneKey) {
  struct Case {
    KeyMode keys;
    char32_t letter;
    char32_t prefix;  // what the Ctrl+letter leaves pending
  };
  const Case cases[] = {
      {KeysModern, 'k', 'k'},   {KeysModern, 'q', 0},     {KeysModern, 'p', 0},
      {KeysWordStar, 'k', 'k'}, {KeysWordStar, 'q', 'q'}, {KeysWordStar, 'p', 'p'},
  };
  for (const Case& c : cases) {
    Keyed k(c.keys);
    k.press({ctrl(c.letter)});
    EXPECT_EQ(k.e->prefix, c.prefix) << String(c.keys) << " Ctrl+" << char(c.letter);
    // Esc only cancels it: the next key is an ordinary one again. (Without a prefix Esc would
    // open the menu bar.)
    if (c.prefix) k.press({key(KeyEsc)});
    // A d typed as text proves that no prefix is left, since after Ctrl+K it would have been taken
    // as a command. In the modern row for q the editor has already been told to quit, yet handle
    // still types the d.
    k.press({rune('d')});
    EXPECT_EQ(k.e->prefix, 0u);
    EXPECT_EQ(k.e->Text(), "d");
  }
}

TEST(Keys, ModernCtrlKThenDSavesOnlyInTheModernScheme) {
  for (const KeyMode scheme : {KeysModern, KeysWordStar}) {
    SCOPED_TRACE(String(scheme));
    // Saving needs files, and Keyed gives its editor none, so this test builds its own.
    testsupport::MemFiles fs;
    fs.put("/home/user/notes.txt", "old\n");
    ScriptedScreen scr(80, 25);
    Options o;
    o.Keys = scheme;
    o.KeysSet = true;
    auto e = Editor::New(&scr, &fs, o);
    // Opened by its bare name, the file is found in /home/user, where it was put above.
    ASSERT_TRUE(e->Open("notes.txt"));
    e->layout();
    for (const Event& ev : {rune('x'), ctrl('k'), rune('d')})
      ASSERT_TRUE(e->handle(ev));
    if (scheme == KeysModern) {
      EXPECT_EQ(fs.get("/home/user/notes.txt"), "xold\n");
      EXPECT_FALSE(e->Modified());
    } else {
      // WordStar's Ctrl+K,D is no save: the file is untouched and the d is not typed either.
      EXPECT_EQ(fs.get("/home/user/notes.txt"), "old\n");
      // Text() leaves out the line end that closes the file, while saving writes it: hence xold
      // here and "xold\n" in the modern branch.
      EXPECT_EQ(e->Text(), "xold");
    }
  }
}

// After Ctrl+P a Ctrl+letter types the control character of its place in the alphabet: a is 1, c
// is 3, z is 26 or 0x1A, with Shift making no difference. A plain or Alt letter types itself, and
// Enter uses up the prefix without typing anything.
TEST(Keys, CtrlPTypesControlCharacters) {
  struct Case {
    std::vector<Event> evs;
    std::u32string typed;
  };
  const Case cases[] = {
      {{ctrl('p'), ctrl('a')}, U"\x01"},
      {{ctrl('p'), ctrl('z')}, U"\x1a"},
      {{ctrl('p'), shift(ctrl('c'))}, U"\x03"},
      {{ctrl('p'), rune('x')}, U"x"},
      {{ctrl('p'), alt('x')}, U"x"},
      {{ctrl('p'), key(KeyEnter)}, U""},
      {{ctrl('p'), key(KeyEnter), rune('y')}, U"y"},
  };
  for (const Case& c : cases) {
    Keyed k(KeysWordStar);
    for (const Event& ev : c.evs)
      ASSERT_TRUE(k.e->handle(ev));
    EXPECT_EQ(k.e->doc.line(0).runes(), c.typed);
    EXPECT_EQ(k.e->prefix, 0u);
  }
}

TEST(Keys, OvertypeToggles) {
  struct Case {
    KeyMode keys;
    Event ev;
    bool toggles;
  };
  const Case cases[] = {
      {KeysModern, key(KeyIns), true},
      {KeysWordStar, key(KeyIns), true},
      {KeysModern, key(KeyIns, ModShift), false},  // Paste
      {KeysModern, key(KeyIns, ModCtrl), false},   // Copy
      {KeysModern, key(KeyIns, ModCtrl | ModShift), false},
      {KeysWordStar, ctrl('v'), true},
      {KeysModern, ctrl('v'), false},  // Paste
  };
  for (const Case& c : cases) {
    Keyed k(c.keys);
    k.press({c.ev});
    // A new editor inserts, so after one key the flag is on exactly when that key toggled it.
    EXPECT_EQ(k.e->over, c.toggles)
        << String(c.keys) << " key " << c.ev.Key << " mod " << int(c.ev.Mod);
  }
}

// The two letters typed in a row are one undo step: a single undo empties the text and a single
// redo brings back both. The WordStar rows use Backspace with Alt, because there Ctrl+Z scrolls
// and Ctrl+Y deletes a line.
TEST(Keys, UndoAndRedoKeys) {
  struct Case {
    KeyMode keys;
    Event undo, redo;
  };
  const Case cases[] = {
      {KeysModern, ctrl('z'), ctrl('y')},
      {KeysModern, ctrl('z'), shift(ctrl('z'))},
      {KeysModern, key(KeyBackspace, ModAlt), key(KeyBackspace, ModAlt | ModShift)},
      {KeysWordStar, key(KeyBackspace, ModAlt), key(KeyBackspace, ModAlt | ModShift)},
      {KeysWordStar, key(KeyBackspace, ModAlt | ModCtrl),
       key(KeyBackspace, ModAlt | ModCtrl | ModShift)},
  };
  for (const Case& c : cases) {
    Keyed k(c.keys);
    k.press({rune('a'), rune('b'), c.undo});
    EXPECT_EQ(k.e->Text(), "") << String(c.keys);
    k.press({c.redo});
    EXPECT_EQ(k.e->Text(), "ab") << String(c.keys);
  }
}

// WordStar returns to a bookmark with two keys, Ctrl+Q and the digit; the modern scheme needs only
// Alt and the digit, so the x in its rows fills the field and is never pressed.
TEST(Bookmarks, SetAndReturn) {
  struct Case {
    KeyMode keys;
    Event set1, set2, back1, back2;
  };
  const Case cases[] = {
      {KeysWordStar, ctrl('k'), rune('2'), ctrl('q'), rune('2')},
      {KeysWordStar, ctrl('k'), ctrl('2'), ctrl('q'), ctrl('2')},
      {KeysModern, ctrl('k'), rune('0'), alt('0'), rune('x')},
      {KeysModern, ctrl('k'), rune('3'), alt('3'), rune('x')},
  };
  for (const Case& c : cases) {
    Keyed k(c.keys, "one\ntwo\nthree\nfour");
    k.e->view.move(k.e->doc, 2, 2, false);
    k.press({c.set1, c.set2});
    k.e->view.move(k.e->doc, 0, 0, false);
    k.press({c.back1});
    if (c.keys == KeysWordStar) k.press({c.back2});
    EXPECT_EQ(k.e->view.cy, 2) << String(c.keys);
    EXPECT_EQ(k.e->view.cx, 2);
    // The column that Up and Down aim for must come back too, or the next of them would jump to
    // the old one.
    EXPECT_EQ(k.e->view.want, 2);
  }
}

TEST(Bookmarks, UnsetDoesNothingAndAShrunkDocumentClampsTheLine) {
  // 59 line ends make 60 empty lines, rows 0 to 59.
  Keyed k(KeysWordStar, std::string(59, '\n'));
  k.e->view.move(k.e->doc, 1, 1, false);
  k.press({ctrl('q'), rune('1')});
  EXPECT_EQ(k.e->view.cy, 1);
  k.e->view.move(k.e->doc, 7, 50, false);
  k.press({ctrl('k'), rune('1')});
  // Takes the rows from 20 on out of the buffer, which leaves 0 to 19. The bookmark set on row 50
  // now lies past the end, and returning to it must stop at row 19.
  k.e->doc.buf->deleteLines(20, 60);
  k.e->view.move(k.e->doc, 0, 0, false);
  k.press({ctrl('q'), rune('1')});
  EXPECT_EQ(k.e->view.cy, 19);
  EXPECT_EQ(k.e->view.cx, 7);  // beyond the end of the empty line
}

TEST(Bookmarks, WordStarAltDigitsDoNothing) {
  Keyed k(KeysWordStar, "a\nb\nc");
  k.e->view.move(k.e->doc, 0, 2, false);
  // The bookmark has to be set, on row 2: returning to an unset one does nothing, and the check
  // below would then pass even if Alt+0 were bound.
  k.press({ctrl('k'), rune('0')});
  k.e->view.move(k.e->doc, 0, 0, false);
  k.press({alt('0')});
  EXPECT_EQ(k.e->view.cy, 0);
}

// A character becomes Alt and its letter only if the terminal sends Option characters, no Shift is
// held and the letter is among hots. In every other row the event comes back unchanged, including
// é, although e is a hot letter there.
TEST(AltLetter, OptionCharactersBecomeAltLetters) {
  struct Case {
    bool optionChars;
    Event in;
    std::u32string_view hots;
    Event want;
  };
  const Case cases[] = {
      {true, rune(U'ƒ'), U"fesoh", alt('f')},
      {true, rune(U'Ω'), U"zx", alt('z')},
      {true, rune(U'ƒ'), U"esoh", rune(U'ƒ')},    // no such hot letter
      {false, rune(U'ƒ'), U"fesoh", rune(U'ƒ')},  // the terminal sends no Option characters
      {true, rune(U'ƒ', ModShift), U"f", rune(U'ƒ', ModShift)},
      {true, rune('f'), U"f", rune('f')},
      {true, rune(U'é'), U"e", rune(U'é')},
      {true, key(KeyEnter), U"f", key(KeyEnter)},
  };
  for (const Case& c : cases) {
    ScriptedScreen scr(80, 25, {16, false, c.optionChars});
    auto e = Editor::New(&scr, nullptr, {});
    EXPECT_EQ(e->altLetter(c.in, c.hots), c.want) << int(c.in.Rune);
  }
}

// In the text itself the character is not turned into Alt+F, even on a terminal that sends Option
// characters, so ƒ can still be typed.
TEST(AltLetter, TheEditingWindowTypesOptionCharacters) {
  Keyed k(KeysModern, "", {16, false, true});
  k.press({rune(U'ƒ')});
  EXPECT_EQ(k.e->Text(), "ƒ");
}

}  // namespace
}  // namespace editor
