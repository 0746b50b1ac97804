/*
 * Feeds hand-built Windows console records to consoleInput and consoleRead and compares the events
 * that come out, spelled as text by termtest::names, with an expected list. The key tables go
 * through keyRecord into consoleInput::key and the mouse tables into consoleInput::mouse. Each
 * table case gets a consoleInput of its own, because that object remembers things from one record
 * to the next: a pending Alt tap, half of a surrogate pair, the buttons held, part of a wheel
 * notch. The ConsoleRead tests put a consoleRead on top, which gathers the text of one read into a
 * paste until take hands the events out. The comparison covers the whole list, so a missing, extra
 * or misplaced event fails a case.
 */
#include "term/winkeys.h"

#include <gtest/gtest.h>

#include "event_names.h"

namespace term {
namespace {

using Names = std::vector<std::string>;

// One key record, as the console reports it.
struct rec {
  bool down;
  // 0 in the surrogate cases, where a character arrives with no key of its own.
  std::uint16_t vk;
  // One UTF-16 unit, 0 when the key makes no character. A character above U+FFFF needs two
  // records.
  std::uint16_t ch;
  // The modifier and lock bits as they stand at this record, so a release of Alt normally no
  // longer has the Alt bit.
  std::uint32_t state = 0;
  // How many presses the record stands for; the cases expect 0 to count as one press.
  std::uint16_t repeat = 1;
};

// The record starts zeroed and the scan code is never filled in, so what a case expects can rest
// only on the virtual key, the character, the state and the count.
KEY_EVENT_RECORD keyRecord(const rec& r) {
  KEY_EVENT_RECORD k{};
  k.bKeyDown = r.down;
  k.wRepeatCount = r.repeat;
  k.wVirtualKeyCode = r.vk;
  k.uChar.UnicodeChar = static_cast<WCHAR>(r.ch);
  k.dwControlKeyState = r.state;
  return k;
}

// The records are fed in order to one consoleInput; an empty want means that they must give no
// event at all.
struct KeyCase {
  const char* name;
  std::vector<rec> records;
  Names want;
};

// A mismatch is reported under the case's name and the loop goes on, so one run shows all the
// failing cases of a table.
void checkKeys(const std::vector<KeyCase>& cases) {
  for (const auto& c : cases) {
    consoleInput in;  // fresh state per case
    std::vector<screen::Event> out;
    for (const auto& r : c.records)
      in.key(out, keyRecord(r));
    EXPECT_EQ(termtest::names(out), c.want) << c.name;
  }
}

// The sides are kept apart because Windows reports AltGr as left Ctrl with right Alt: with a
// character, that pair types it, while right Ctrl with right Alt stays a Ctrl+Alt chord.
constexpr std::uint32_t lCtrl = LEFT_CTRL_PRESSED, rCtrl = RIGHT_CTRL_PRESSED;
constexpr std::uint32_t lAlt = LEFT_ALT_PRESSED, rAlt = RIGHT_ALT_PRESSED;
constexpr std::uint32_t shift = SHIFT_PRESSED;

// A tap can only be known at Alt's release, so the event is due there and not at the press. A
// letter, Shift or a held Ctrl spoils it; Caps Lock, the Windows key and Alt's own auto-repeat do
// not. The release uses the tap up, so a second release gives nothing. Some presses lack the Alt
// bit in their state, so the key itself has to start the tap.
TEST(ConsoleKeys, AltTappedAlone) {
  checkKeys({
      {"Alt down and up", {{true, VK_MENU, 0}, {false, VK_MENU, 0, lAlt}}, {"AltTap"}},
      {"right Alt alone", {{true, VK_MENU, 0, rAlt}, {false, VK_MENU, 0}}, {"AltTap"}},
      {"Alt+F is a chord, not a tap",
       {{true, VK_MENU, 0, lAlt},
        {true, 'F', 'f', lAlt},
        {false, 'F', 'f', lAlt},
        {false, VK_MENU, 0}},
       {"Alt+f"}},
      {"Ctrl held, Alt tapped",
       {{true, VK_CONTROL, 0, lCtrl}, {true, VK_MENU, 0, lCtrl | lAlt}, {false, VK_MENU, 0, lCtrl}},
       {}},
      {"Caps Lock inside the tap",
       {{true, VK_MENU, 0, lAlt},
        {true, VK_CAPITAL, 0, lAlt},
        {false, VK_CAPITAL, 0, lAlt},
        {false, VK_MENU, 0, CAPSLOCK_ON}},
       {"AltTap"}},
      {"Windows key inside the tap",
       {{true, VK_MENU, 0, lAlt}, {true, VK_LWIN, 0, lAlt}, {false, VK_MENU, 0}},
       {"AltTap"}},
      {"Shift inside the tap spoils it",
       {{true, VK_MENU, 0, lAlt}, {true, VK_SHIFT, 0, lAlt | shift}, {false, VK_MENU, 0, shift}},
       {}},
      {"auto-repeat of Alt is still one tap",
       {{true, VK_MENU, 0, lAlt},
        {true, VK_MENU, 0, lAlt},
        {true, VK_MENU, 0, lAlt},
        {false, VK_MENU, 0}},
       {"AltTap"}},
      {"AltGr (left Ctrl with right Alt) taps nothing",
       {{true, VK_CONTROL, 0, lCtrl},
        {true, VK_MENU, 0, lCtrl | rAlt},
        {false, VK_MENU, 0, lCtrl},
        {false, VK_CONTROL, 0}},
       {}},
      {"a second release does not tap again",
       {{true, VK_MENU, 0}, {false, VK_MENU, 0}, {false, VK_MENU, 0}},
       {"AltTap"}},
  });
}

// A character composed while Alt was held comes on Alt's release, as microsoft/terminal #3323 and
// #9052 describe the console's records: that release is the character and never a tap.
TEST(ConsoleKeys, CharactersOnAltsRelease) {
  constexpr std::uint32_t num = NUMLOCK_ON;
  // A numpad key with no character of its own: the composed one comes only on Alt's release, as
  // typing 0169 ends in 0xA9, which is 169. The cast is needed because VK_NUMPAD0 + d is an int,
  // and braces refuse to narrow it.
  auto digit = [](bool down, int d) { return rec{down, WORD(VK_NUMPAD0 + d), 0, lAlt | num}; };
  checkKeys({
      {"a pasted character the layout has no key for",
       {{true, VK_MENU, 0, lAlt}, {false, VK_MENU, 0x201C}},
       {"U+201C"}},
      {"Alt+0169 typed on the numpad",
       {{true, VK_MENU, 0, lAlt | num},
        digit(true, 0),
        digit(false, 0),
        digit(true, 1),
        digit(false, 1),
        digit(true, 6),
        digit(false, 6),
        digit(true, 9),
        digit(false, 9),
        {false, VK_MENU, 0xA9, num}},
       {"U+00A9"}},
      {"a paste with numpad digits between, as the input code page spells it",
       {{true, VK_MENU, 0, lAlt}, digit(true, 1), digit(false, 1), {false, VK_MENU, 0x2013}},
       {"U+2013"}},
      {"numpad digits that carry their digits, as Wine's console gives them",
       {{true, VK_MENU, 0, lAlt | num},
        {true, VK_NUMPAD0 + 4, '4', lAlt | num},
        {false, VK_NUMPAD0 + 4, 0, lAlt | num},
        {false, VK_MENU, 0, num}},
       {}},
      {"numpad digits without Alt are digits", {{true, VK_NUMPAD0 + 7, '7', num}}, {"7"}},
      {"a pasted character outside the Basic Multilingual Plane, a half a release",
       {{true, VK_MENU, 0, lAlt},
        {false, VK_MENU, 0xD83D},
        {true, VK_MENU, 0, lAlt},
        {false, VK_MENU, 0xDE00}},
       {"U+1F600"}},
      {"two pasted characters in a row",
       {{true, VK_MENU, 0, lAlt},
        {false, VK_MENU, 0x201C},
        {true, VK_MENU, 0, lAlt},
        {false, VK_MENU, 0x201D}},
       {"U+201C", "U+201D"}},
      {"a control character made with Alt types nothing, and is no tap",
       {{true, VK_MENU, 0, lAlt}, digit(true, 1), digit(false, 1), {false, VK_MENU, 1}},
       {}},
      {"a character on the release of AltGr",
       {{true, VK_MENU, 0, lCtrl | rAlt}, {false, VK_MENU, 'x'}},
       {"x"}},
      {"the release of a letter key types nothing more",
       {{true, 'A', 'a'}, {false, 'A', 'a'}},
       {"a"}},
  });
}

// Control characters are ambiguous, so the virtual key has to decide: 8 is Ctrl+H from the H key
// but Backspace from VK_BACK. Where the key is no letter the character counts: 29 + 64 = 93 gives
// Ctrl+], while 27 is taken as plain Esc.
TEST(ConsoleKeys, ControlLettersAndNamedKeys) {
  checkKeys({
      {"Ctrl+S", {{true, 'S', 19, lCtrl}}, {"Ctrl+s"}},
      {"Ctrl+H is a letter", {{true, 'H', 8, lCtrl}}, {"Ctrl+h"}},
      {"Backspace is its own key", {{true, VK_BACK, 8}}, {"Backspace"}},
      {"Ctrl+Backspace", {{true, VK_BACK, 127, rCtrl}}, {"Ctrl+Backspace"}},
      {"Enter", {{true, VK_RETURN, 13}}, {"Enter"}},
      {"Shift+Tab", {{true, VK_TAB, 9, shift}}, {"Shift+Tab"}},
      {"Esc", {{true, VK_ESCAPE, 27}}, {"Esc"}},
      {"Ctrl+[ is Esc without Ctrl", {{true, 0xDB, 27, lCtrl}}, {"Esc"}},
      {"Ctrl+] (no letter key)", {{true, 0xDD, 29, lCtrl}}, {"Ctrl+]"}},
      {"Ctrl+Shift+Up", {{true, VK_UP, 0, lCtrl | shift | ENHANCED_KEY}}, {"Ctrl+Shift+Up"}},
      {"every named key",
       {{true, VK_DOWN, 0},
        {true, VK_LEFT, 0},
        {true, VK_RIGHT, 0},
        {true, VK_HOME, 0},
        {true, VK_END, 0},
        {true, VK_PRIOR, 0},
        {true, VK_NEXT, 0},
        {true, VK_INSERT, 0},
        {true, VK_DELETE, 0},
        {true, VK_F1, 0},
        {true, VK_F12, 0}},
       {"Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1", "F12"}},
      {"Alt+F4", {{true, VK_F1 + 3, 0, lAlt}}, {"Alt+F4"}},
      {"Ctrl+Alt+A with no character", {{true, 'A', 0, lCtrl | lAlt}}, {"Ctrl+Alt+a"}},
      {"Ctrl+2 with no character", {{true, '2', 0, lCtrl}}, {"Ctrl+2"}},
      {"Ctrl+Space", {{true, VK_SPACE, ' ', lCtrl}}, {"Ctrl+ "}},
      {"a key that types nothing", {{true, 0xAD, 0}}, {}},
      {"Shift alone", {{true, VK_SHIFT, 0, shift}}, {}},
      {"key releases are ignored", {{false, 'A', 'a'}, {false, VK_UP, 0}}, {}},
  });
}

// A character already has Shift and Caps Lock in it, so neither is reported beside it; with Alt
// the event names the key in lower case instead. A surrogate pair is joined across records: 0xD83D
// and 0xDE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A low half with no high half before it
// becomes U+FFFD, and a high half serves only one pair.
TEST(ConsoleKeys, Characters) {
  checkKeys({
      {"a", {{true, 'A', 'a'}}, {"a"}},
      {"Shift+A is A with no modifier", {{true, 'A', 'A', shift}}, {"A"}},
      {"Caps Lock does not count", {{true, 'A', 'A', CAPSLOCK_ON}}, {"A"}},
      {"Alt+Shift+A is Alt+a", {{true, 'A', 'A', lAlt | shift}}, {"Alt+a"}},
      {"Alt+1", {{true, '1', '1', lAlt}}, {"Alt+1"}},
      {"AltGr+E types the euro sign", {{true, 'E', 0x20AC, lCtrl | rAlt}}, {"U+20AC"}},
      {"AltGr+Q types @", {{true, 'Q', '@', lCtrl | rAlt}}, {"@"}},
      {"right Ctrl with right Alt is no AltGr", {{true, 'E', 'e', rCtrl | rAlt}}, {"Ctrl+Alt+e"}},
      {"AltGr without a character keeps the modifiers",
       {{true, 'E', 0, lCtrl | rAlt}},
       {"Ctrl+Alt+e"}},
      {"left Ctrl with left Alt types AltGr's character", {{true, 'Q', '@', lCtrl | lAlt}}, {"@"}},
      {"Ctrl+Alt+letter without a character stays a shortcut",
       {{true, 'Q', 0, lCtrl | lAlt}},
       {"Ctrl+Alt+q"}},
      {"a dead key types nothing, the next key the accented letter",
       {{true, 0xDC, 0}, {false, 0xDC, 0}, {true, 'E', 0xEA}},
       {"U+00EA on e"}},
      {"a layout's own letter names its key for the menus", {{true, 'F', 0x430}}, {"U+0430 on f"}},
      {"with Shift too", {{true, 'F', 0x410, shift}}, {"U+0410 on f"}},
      {"with Alt the key is the letter", {{true, 'F', 0x430, lAlt}}, {"Alt+f"}},
      {"a Latin letter is its own name", {{true, 'Y', 'z'}}, {"z"}},
      {"a character from AltGr is no letter of its key",
       {{true, 'E', 0x20AC, lCtrl | rAlt}},
       {"U+20AC"}},
      {"accented letter", {{true, 0xDE, 0xE9}}, {"U+00E9"}},
      {"a surrogate pair is one character", {{true, 0, 0xD83D}, {true, 0, 0xDE00}}, {"U+1F600"}},
      {"a lone low surrogate", {{true, 0, 0xDE00}}, {"U+FFFD"}},
      {"the pair is used once",
       {{true, 0, 0xD83D}, {true, 0, 0xDE00}, {true, 0, 0xDE00}},
       {"U+1F600", "U+FFFD"}},
      {"a pair typed with Alt has no modifiers",
       {{true, 0, 0xD83D, lAlt}, {true, 0, 0xDE00, lAlt}},
       {"U+1F600"}},
      {"repeat count 3", {{true, 'X', 'x', 0, 3}}, {"x", "x", "x"}},
      {"repeat count 0 is once", {{true, 'X', 'x', 0, 0}}, {"x"}},
  });
}

struct mouseRec {
  // A cell of the console's whole screen buffer, not of the visible window.
  short x, y;
  // The buttons held at this moment, not the one that changed; for a wheel record the high 16 bits
  // hold the signed turn.
  std::uint32_t buttons;
  std::uint32_t state;
  // What kind of event it is; 0 stands for a button pressed or released.
  std::uint32_t flags;
};

struct MouseCase {
  const char* name;
  std::vector<mouseRec> records;
  Names want;
  // The window's top left cell within the buffer, taken off each position: (12,130) with origin
  // (10,100) is reported as 2,30. Without an origin the position passes through unchanged.
  std::optional<COORD> origin = COORD{0, 0};
};

// One consoleInput serves all records of a case, since a press, a drag or a release shows only by
// comparing the buttons with those of the record before.
void checkMice(const std::vector<MouseCase>& cases) {
  for (const auto& c : cases) {
    consoleInput in;
    std::vector<screen::Event> out;
    for (const auto& m : c.records) {
      MOUSE_EVENT_RECORD r{};
      r.dwMousePosition = COORD{m.x, m.y};
      r.dwButtonState = m.buttons;
      r.dwControlKeyState = m.state;
      r.dwEventFlags = m.flags;
      in.mouse(out, r, c.origin);
    }
    EXPECT_EQ(termtest::names(out), c.want) << c.name;
  }
}

constexpr std::uint32_t leftBtn = FROM_LEFT_1ST_BUTTON_PRESSED;
// 120 is one full notch of the wheel, kept in the upper half of the button word.
constexpr std::uint32_t wheelUp = 120u << 16;
// Going through uint16_t first keeps the sign bits inside the upper half: -120 becomes 0xFF88, and
// the shifted word 0xFF880000.
constexpr std::uint32_t wheelDown = std::uint32_t(std::uint16_t(-120)) << 16;
// For turns that are not exactly one notch: wheel(40) is a third of one, wheel(-360) three notches
// down.
constexpr std::uint32_t wheel(int delta) {
  return std::uint32_t(std::uint16_t(delta)) << 16;
}

// One read of the console: the records of a key typed, or of a paste, as a console gives them.
struct ReadCase {
  const char* name;
  // All of these go into one consoleRead before take is called, so the list marks where the read
  // begins and ends.
  std::vector<rec> records;
  Names want;
};

// typedKey: a key as a person types it, pressed and released.
std::vector<rec> typedKey(std::uint16_t vk, std::uint16_t ch, std::uint32_t state = 0) {
  // The release carries the same character as the press, so a reader that counted releases would
  // double the text.
  return {{true, vk, ch, state}, {false, vk, ch, state}};
}

std::vector<rec> join(std::initializer_list<std::vector<rec>> parts) {
  std::vector<rec> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// pastedOutside: a pasted character the layout cannot type, as conhost makes it with the UTF-8
// code page.
std::vector<rec> pastedOutside(std::uint16_t ch) {
  // The character rides on Alt's release and the press has none. One call carries one UTF-16 unit,
  // so a pair takes two calls.
  return {{true, VK_MENU, 0, lAlt}, {false, VK_MENU, ch}};
}

// Two or more characters of text in one read make a paste, while a single one stays a key, even
// with a repeat count of 3. A key that is no text, or a chord, closes the run, and what follows is
// counted afresh: a, b, Left, c gives a paste of "ab", then Left, then a plain c. Enter's 13 goes
// into the paste as a newline.
TEST(ConsoleRead, BurstsOfTextAreOnePaste) {
  // The Shift records around the H make no event and must not cut the run, or the paste would come
  // out in pieces.
  const std::vector<rec> shiftH = {{true, VK_SHIFT, 0, shift},
                                   {true, 'H', 'H', shift},
                                   {false, 'H', 'H', shift},
                                   {false, VK_SHIFT, 0}};
  const ReadCase cases[] = {
      {"a key typed", typedKey('A', 'a'), {"a"}},
      {"a key held, repeated by its record's count, is typing",
       {{true, 'X', 'x', 0, 3}},
       {"x", "x", "x"}},
      {"two keys in one read are a paste",
       join({typedKey('A', 'a'), typedKey('B', 'b')}),
       {"Paste[ab]"}},
      {"a paste with characters outside the layout",
       join({shiftH, typedKey('E', 'e'), typedKey(VK_SPACE, ' '), pastedOutside(0x201C),
             typedKey('F', 'f'), pastedOutside(0x201D)}),
       {"Paste[He \u201Cf\u201D]"}},
      {"lines, with Tab and Enter",
       join({typedKey('A', 'a'), typedKey(VK_RETURN, 13), typedKey(VK_TAB, 9), typedKey('B', 'b')}),
       {"Paste[a\n\tb]"}},
      {"a single pasted character is typed", pastedOutside(0x201C), {"U+201C"}},
      {"a key that is no text ends the paste",
       join({typedKey('A', 'a'), typedKey('B', 'b'), typedKey(VK_LEFT, 0, ENHANCED_KEY),
             typedKey('C', 'c')}),
       {"Paste[ab]", "Left", "c"}},
      {"so does a chord", join({typedKey('A', 'a'), typedKey('S', 19, lCtrl)}), {"a", "Ctrl+s"}},
      {"Shift+Tab is a key",
       join({typedKey('A', 'a'), typedKey(VK_TAB, 9, shift)}),
       {"a", "Shift+Tab"}},
      {"a surrogate pair is one character of the paste",
       join({typedKey('A', 'a'), pastedOutside(0xD83D), pastedOutside(0xDE00)}),
       {"Paste[a\U0001F600]"}},
      {"nothing read", {}, {}},
  };
  for (const auto& c : cases) {
    consoleInput in;
    consoleRead read(in);
    for (const auto& r : c.records)
      read.key(keyRecord(r));
    // Nothing after the last key closes its run, so take itself has to give out the text still
    // held.
    EXPECT_EQ(termtest::names(read.take()), c.want) << c.name;
  }
}

// The half pair must live in the consoleInput, which both reads share; kept in the first
// consoleRead, it would be lost with that read.
TEST(ConsoleRead, AReadEndingInsideAPairFinishesItInTheNext) {
  consoleInput in;
  consoleRead first(in);
  for (const auto& r : join({typedKey('A', 'a'), pastedOutside(0xD83D)}))
    first.key(keyRecord(r));
  EXPECT_TRUE(first.inText());
  // The open half neither makes the lone a into a paste nor comes out as U+FFFD.
  EXPECT_EQ(termtest::names(first.take()), Names{"a"});
  consoleRead second(in);
  for (const auto& r : pastedOutside(0xDE00))
    second.key(keyRecord(r));
  EXPECT_EQ(termtest::names(second.take()), Names{"U+1F600"});
}

TEST(ConsoleRead, APasteIsHandedOnWhenFull) {
  consoleInput in;
  consoleRead read(in);
  // Presses alone are enough to fill it, and the loop ends only because full turns true at the
  // limit.
  while (!read.full())
    read.key(keyRecord({true, 'A', 'a'}));
  const auto got = read.take();
  // An assertion that stops the test, since the lines below index the first event.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Key, screen::KeyPaste);
  // Each a is one byte, so full must turn true at exactly pasteMost bytes, with nothing dropped
  // and nothing beyond.
  EXPECT_EQ(got[0].Text, std::string(pasteMost, 'a'));
}

TEST(ConsoleRead, TheMouseEndsARun) {
  consoleInput in;
  consoleRead read(in);
  for (const auto& r : join({typedKey('A', 'a'), typedKey('B', 'b')}))
    read.key(keyRecord(r));
  MOUSE_EVENT_RECORD m{};
  m.dwMousePosition = COORD{2, 3};
  m.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
  read.mouse(m, COORD{0, 0});
  // The run is closed as soon as the mouse record arrives, not at take, which keeps the paste
  // ahead of the press.
  EXPECT_FALSE(read.inText());
  // This starts a new run of one character, so it comes out as a key and does not join the text
  // before the click.
  read.key(keyRecord({true, 'C', 'c'}));
  EXPECT_EQ(termtest::names(read.take()), (Names{"Paste[ab]", "Press@2,3", "c"}));
}

// Only the left button and the vertical wheel make events. Parts of a notch are summed: 40 + 40 +
// 50 = 130 gives one WheelUp and leaves 10, and 110 more makes the second. A change of direction
// drops the remainder: after 100 up, two turns of -60 make a full notch down. Left Ctrl with right
// Alt counts as plain modifiers here, because a click types no character.
TEST(ConsoleMice, ButtonsAndWheel) {
  checkMice({
      {"press, drag, release",
       {{3, 4, leftBtn, 0, 0}, {5, 4, leftBtn, 0, MOUSE_MOVED}, {5, 4, 0, 0, 0}},
       {"Press@3,4", "Drag@5,4", "Release@5,4"}},
      {"moving with no button", {{1, 1, 0, 0, MOUSE_MOVED}}, {}},
      {"right button", {{1, 1, RIGHTMOST_BUTTON_PRESSED, 0, 0}, {1, 1, 0, 0, 0}}, {}},
      {"right button while left is held is no new press",
       {{1, 1, leftBtn, 0, 0}, {1, 1, leftBtn | RIGHTMOST_BUTTON_PRESSED, 0, 0}},
       {"Press@1,1"}},
      {"double click is a press", {{2, 2, leftBtn, 0, DOUBLE_CLICK}}, {"Press@2,2"}},
      {"wheel up", {{7, 8, wheelUp, 0, MOUSE_WHEELED}}, {"WheelUp@7,8"}},
      {"wheel down", {{7, 8, wheelDown, 0, MOUSE_WHEELED}}, {"WheelDown@7,8"}},
      {"fractions of a notch add up",
       {{1, 1, wheel(40), 0, MOUSE_WHEELED},
        {1, 1, wheel(40), 0, MOUSE_WHEELED},
        {1, 1, wheel(50), 0, MOUSE_WHEELED},
        {1, 1, wheel(110), 0, MOUSE_WHEELED}},
       {"WheelUp@1,1", "WheelUp@1,1"}},
      {"a big turn is several notches",
       {{1, 1, wheel(-360), 0, MOUSE_WHEELED}},
       {"WheelDown@1,1", "WheelDown@1,1", "WheelDown@1,1"}},
      {"a turn back starts afresh",
       {{1, 1, wheel(100), 0, MOUSE_WHEELED},
        {1, 1, wheel(-60), 0, MOUSE_WHEELED},
        {1, 1, wheel(-60), 0, MOUSE_WHEELED}},
       {"WheelDown@1,1"}},
      {"no turn", {{1, 1, wheel(0), 0, MOUSE_WHEELED}}, {}},
      {"horizontal wheel", {{7, 8, wheelUp, 0, MOUSE_HWHEELED}}, {}},
      {"modifiers, with no AltGr exception",
       {{0, 0, leftBtn, lCtrl | rAlt | shift, 0}},
       {"Ctrl+Alt+Shift+Press@0,0"}},
      {"a scrolled window", {{12, 130, leftBtn, 0, 0}}, {"Press@2,30"}, COORD{10, 100}},
      {"no window position known", {{12, 130, leftBtn, 0, 0}}, {"Press@12,130"}, std::nullopt},
  });
}

}  // namespace
}  // namespace term
