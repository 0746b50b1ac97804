/*
 * Feeds hand-made Windows console records to consoleInput and compares the events that come out,
 * written as text by termtest::names; foldPaste is checked on lists of finished events. Each key
 * or mouse row gets a new consoleInput and passes its records in order, because the object
 * remembers things between records: a pending Alt tap, the first half of a surrogate pair, whether
 * the left button was down. A row therefore describes a whole sequence, and its result must not
 * depend on the rows before it.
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
  std::uint16_t vk;
  // One UTF-16 unit, or 0 when the key types nothing; a character above U+FFFF takes two records.
  std::uint16_t ch;
  std::uint32_t state = 0;
  std::uint16_t repeat = 1;
};

KEY_EVENT_RECORD keyRecord(const rec& r) {
  // The braces zero the scan code, which no row sets.
  KEY_EVENT_RECORD k{};
  k.bKeyDown = r.down;
  k.wRepeatCount = r.repeat;
  k.wVirtualKeyCode = r.vk;
  k.uChar.UnicodeChar = static_cast<WCHAR>(r.ch);
  k.dwControlKeyState = r.state;
  return k;
}

struct KeyCase {
  const char* name;
  std::vector<rec> records;
  Names want;
};

void checkKeys(const std::vector<KeyCase>& cases) {
  for (const auto& c : cases) {
    consoleInput in;  // fresh state per case
    // Events from all the records of a row gather here, so an empty want means that the whole
    // sequence produced nothing.
    std::vector<screen::Event> out;
    for (const auto& r : c.records)
      in.key(out, keyRecord(r));
    EXPECT_EQ(termtest::names(out), c.want) << c.name;
  }
}

// Left and right are kept apart because AltGr arrives as left Ctrl with right Alt, and other
// pairings must stay plain modifiers.
constexpr std::uint32_t lCtrl = LEFT_CTRL_PRESSED, rCtrl = RIGHT_CTRL_PRESSED;
constexpr std::uint32_t lAlt = LEFT_ALT_PRESSED, rAlt = RIGHT_ALT_PRESSED;
constexpr std::uint32_t shift = SHIFT_PRESSED;

// A tap is reported when Alt is released, provided Ctrl was not held and no key that counts came
// in between. Caps Lock, the Windows key and repeats of Alt itself don't count; Shift and letters
// do. The release ends the tap, so another release without a new press gives nothing.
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

// The virtual key decides where characters clash: Ctrl+H and Backspace both carry character 8.
// Other control characters are turned back into what was pressed, so 19 is s (19+96 = 115) and 29
// is ] (29+64 = 93). With no character at all, the name comes from the virtual key, as for Ctrl+2.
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

// When AltGr types a character its Ctrl and Alt are dropped, or the euro sign would pass for a
// shortcut; without a character they stay. A high surrogate is held until its low half arrives:
// 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The held half must then be
// cleared, so that a further low half becomes U+FFFD.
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
  short x, y;
  // The low bits hold every button now down, not the one that changed; for a wheel record the high
  // 16 bits hold the signed distance.
  std::uint32_t buttons;
  std::uint32_t state;
  std::uint32_t flags;
};

struct MouseCase {
  const char* name;
  std::vector<mouseRec> records;
  Names want;
  // The window's top left corner in the console buffer, or nullopt when it isn't known, in which
  // case positions pass through unchanged.
  std::optional<COORD> origin = COORD{0, 0};
};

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
constexpr std::uint32_t wheelUp = 120u << 16;
// Going through 16 bits first keeps the sign out of the rest of the word: -120 becomes 0xFF88, and
// the shift puts it in the high half as 0xFF880000.
constexpr std::uint32_t wheelDown = std::uint32_t(std::uint16_t(-120)) << 16;

// The rows fold a read into one paste when it holds only plain characters, Tab and Enter and
// something follows an Enter; Enter then becomes \n and Tab \t. A final Enter stays a key, so that
// a typed line is still entered, and a Ctrl chord or a movement key leaves the whole read as
// typing.
TEST(FoldPaste, LinesWithinOneReadBecomeOnePaste) {
  using screen::Event;
  auto r = [](char32_t c, screen::Mod m = 0) {
    Event e;
    e.Key = screen::KeyRune;
    e.Rune = static_cast<std::int32_t>(c);
    e.Mod = m;
    return e;
  };
  auto k = [](screen::Key key, screen::Mod m = 0) {
    Event e;
    e.Key = key;
    e.Mod = m;
    return e;
  };
  const Event enter = k(screen::KeyEnter), tab = k(screen::KeyTab);
  struct Case {
    const char* name;
    std::vector<Event> read;
    Names want;
  };
  const Case cases[] = {
      {"lines",
       {r('a'), r(':'), enter, r(' '), r(' '), r('b'), tab, r(U'\u20AC')},
       {"Paste[a:\n  b\t\u20AC]"}},
      {"typing without a line break stays typing", {r('a'), r('b')}, {"a", "b"}},
      {"a line break at the end stays a key", {r('a'), enter}, {"a", "Enter"}},
      {"a Ctrl key is typing", {r('a'), enter, r('s', screen::ModCtrl)}, {"a", "Enter", "Ctrl+s"}},
      {"so is a movement", {enter, k(screen::KeyUp), r('x')}, {"Enter", "Up", "x"}},
      {"nothing read", {}, {}},
  };
  for (const auto& c : cases) {
    // foldPaste changes the list in place, so it works on a copy of the constant row.
    std::vector<Event> events = c.read;
    foldPaste(events);
    EXPECT_EQ(termtest::names(events), c.want) << c.name;
  }
}

// A press is the left button going from up to down, judged against the previous record, so adding
// the right button while the left is held reports nothing. Positions are made relative to the
// window: 12,130 with origin 10,100 gives 2,30. Left Ctrl with right Alt stays Ctrl+Alt here,
// since a click types no character.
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
