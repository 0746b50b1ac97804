/*
 * Builds Win32 console input records from scripted screen events and from key strokes that have no
 * event of their own. Two small makers fill in a single key or mouse record, and the public
 * builders string these together in the order a keyboard or mouse would produce them. Throughout,
 * a modifier's own press already shows its flag in the control state and its release no longer
 * does, so the state can be read from each record alone. The builders keep nothing between calls;
 * their results are plain vectors that can be joined with the + operator.
 */
#include "wincheck/records.h"

#include "term/winkeys.h"

namespace wincheck {

namespace {

// Fields not set here stay zero from the value initialisation. Only Alt gets a scan code; other
// keys leave it at 0.
INPUT_RECORD keyRecord(bool down, WORD vk, char16_t ch, DWORD state, WORD repeat = 1) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = repeat;
  if (vk == VK_MENU) r.Event.KeyEvent.wVirtualScanCode = 0x38;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(ch);
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

// The keys whose records carry no character and need the enhanced-key flag.
bool enhanced(WORD vk) {
  // The range works because the codes from VK_PRIOR to VK_DOWN are contiguous: Page Up, Page Down,
  // End, Home and the four arrows.
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
}

// These four keys type control characters, which their records must carry; any other key gives 0,
// meaning no character.
char16_t charOf(WORD vk) {
  switch (vk) {
    case VK_BACK:
      return 8;
    case VK_TAB:
      return 9;
    case VK_RETURN:
      return 13;
    case VK_ESCAPE:
      return 27;
    default:
      return 0;
  }
}

// withMods wraps the records of one key in the presses and releases of its modifier keys.
void withMods(std::vector<INPUT_RECORD>& out, screen::Mod mod, WORD vk, char16_t ch, DWORD extra) {
  struct modKey {
    screen::Mod mod;
    WORD vk;
    DWORD flag;
  };
  // The table's order is the order of pressing; releases walk it backwards, so the modifiers nest
  // around the key.
  static constexpr modKey mods[] = {{screen::ModCtrl, VK_CONTROL, LEFT_CTRL_PRESSED},
                                    {screen::ModAlt, VK_MENU, LEFT_ALT_PRESSED},
                                    {screen::ModShift, VK_SHIFT, SHIFT_PRESSED}};
  DWORD state = 0;
  // For Ctrl+Shift the states run Ctrl, Ctrl|Shift, the key down and up with both, then Ctrl on
  // Shift's release and 0 on Ctrl's.
  for (const auto& m : mods) {
    if (!(mod & m.mod)) continue;
    state |= m.flag;
    out.push_back(keyRecord(true, m.vk, 0, state));
  }
  out.push_back(keyRecord(true, vk, ch, state | extra));
  out.push_back(keyRecord(false, vk, ch, state | extra));
  for (auto m = std::rbegin(mods); m != std::rend(mods); ++m) {
    if (!(mod & m->mod)) continue;
    state &= ~m->flag;
    out.push_back(keyRecord(false, m->vk, 0, state));
  }
}

// Only the event's X and Y are read; the caller picks buttons and flags from the kind of mouse
// event.
INPUT_RECORD mouseRecord(const screen::Event& e, DWORD buttons, DWORD flags) {
  INPUT_RECORD r{};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwMousePosition = COORD{static_cast<SHORT>(e.X), static_cast<SHORT>(e.Y)};
  r.Event.MouseEvent.dwButtonState = buttons;
  r.Event.MouseEvent.dwEventFlags = flags;
  return r;
}

}  // namespace

std::vector<INPUT_RECORD> consoleRecords(const screen::Event& e) {
  std::vector<INPUT_RECORD> out;
  if (e.Key == screen::KeyMouse) {
    switch (e.Mouse) {
      case screen::MousePress:
        out.push_back(mouseRecord(e, FROM_LEFT_1ST_BUTTON_PRESSED, 0));
        break;
      case screen::MouseDrag:
        out.push_back(mouseRecord(e, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED));
        break;
      case screen::MouseRelease:
        out.push_back(mouseRecord(e, 0, 0));
        break;
      case screen::MouseWheelUp:
      case screen::MouseWheelDown: {
        // The wheel delta is a signed number in the high word of the button state: -120 becomes
        // 0xFF88 and the state 0xFF880000.
        const auto delta = static_cast<WORD>(e.Mouse == screen::MouseWheelUp ? 120 : -120);
        out.push_back(mouseRecord(e, DWORD{delta} << 16, MOUSE_WHEELED));
        break;
      }
      case screen::MouseMiddle:
        out.push_back(mouseRecord(e, FROM_LEFT_2ND_BUTTON_PRESSED, 0));
        break;
    }
    return out;
  }
  if (e.Key == screen::KeyAltTap) {
    // The release directly follows the press, with no key between them, and its state no longer
    // holds the Alt flag.
    out.push_back(keyRecord(true, VK_MENU, 0, LEFT_ALT_PRESSED));
    out.push_back(keyRecord(false, VK_MENU, 0, 0));
    return out;
  }
  if (e.Key != screen::KeyRune) {
    // A key that has no entry in the table yields no records at all.
    for (const auto& k : term::vkKeys) {
      if (k.key == e.Key)
        withMods(out, e.Mod, k.vk, charOf(k.vk), enhanced(k.vk) ? ENHANCED_KEY : 0);
    }
    return out;
  }
  const auto r = static_cast<char32_t>(e.Rune);
  const bool lower = r >= U'a' && r <= U'z', upper = r >= U'A' && r <= U'Z';
  if (lower || upper) {
    // Letter keys have the code of their capital, so 'a' (97) and 'A' (65) both give 65.
    const WORD vk = static_cast<WORD>(upper ? r : r - 32);
    char16_t ch = static_cast<char16_t>(r);
    if (e.Mod & screen::ModCtrl) ch = static_cast<char16_t>(vk - 64);  // Ctrl+S types 19
    // A capital implies Shift even when the event does not say so, so Shift's own press and
    // release surround it.
    withMods(out, upper ? e.Mod | screen::ModShift : e.Mod, vk, ch, 0);
    return out;
  }
  // Only a digit with a modifier is sent as its key; a bare one falls through to the packet key
  // below. With Ctrl held the record carries no character.
  if (r >= U'0' && r <= U'9' && e.Mod) {
    withMods(out, e.Mod, static_cast<WORD>(r), (e.Mod & screen::ModCtrl) ? 0 : char16_t(r), 0);
    return out;
  }
  // Any other character comes as the console delivers text typed by other means than a key of
  // the layout: a packet key, a surrogate pair as two of them.
  if (r >= 0x10000) {
    // U+1F600 leaves 0xF600: the top bits 0x3D give 0xD83D and the low ten bits 0x200 give 0xDE00.
    const char32_t v = r - 0x10000;
    const auto hi = static_cast<char16_t>(0xD800 + (v >> 10)),
               lo = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    out.push_back(keyRecord(true, vkPacket, hi, 0));
    out.push_back(keyRecord(false, vkPacket, hi, 0));
    out.push_back(keyRecord(true, vkPacket, lo, 0));
    out.push_back(keyRecord(false, vkPacket, lo, 0));
    return out;
  }
  const WORD vk = r == U' ' ? VK_SPACE : vkPacket;
  out.push_back(keyRecord(true, vk, static_cast<char16_t>(r), 0));
  out.push_back(keyRecord(false, vk, static_cast<char16_t>(r), 0));
  return out;
}

records pressed(WORD vk, char16_t ch, DWORD state, WORD repeat) {
  // The repeat count goes on the key-down record alone; a key held for three presses is still
  // released once.
  return {keyRecord(true, vk, ch, state, repeat), keyRecord(false, vk, ch, state)};
}

records shifted(WORD vk, char16_t ch) {
  return records{keyRecord(true, VK_SHIFT, 0, SHIFT_PRESSED)} + pressed(vk, ch, SHIFT_PRESSED) +
         records{keyRecord(false, VK_SHIFT, 0, 0)};
}

records altGr(WORD vk, char16_t ch) {
  constexpr DWORD held = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;
  // The enhanced flag on VK_MENU marks the right Alt key. Ctrl goes down first and up last, so
  // Alt's release still shows left Ctrl held.
  return records{keyRecord(true, VK_CONTROL, 0, LEFT_CTRL_PRESSED),
                 keyRecord(true, VK_MENU, 0, held | ENHANCED_KEY)} +
         pressed(vk, ch, held) +
         records{keyRecord(false, VK_MENU, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY),
                 keyRecord(false, VK_CONTROL, 0, 0)};
}

records ctrlAlt(WORD vk, char16_t ch) {
  // Unlike AltGr, this uses the left Alt flag and leaves the enhanced flag off.
  constexpr DWORD held = LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED;
  return records{keyRecord(true, VK_CONTROL, 0, LEFT_CTRL_PRESSED),
                 keyRecord(true, VK_MENU, 0, held)} +
         pressed(vk, ch, held) +
         records{keyRecord(false, VK_MENU, 0, LEFT_CTRL_PRESSED),
                 keyRecord(false, VK_CONTROL, 0, 0)};
}

records deadKey(WORD dead, bool shift, WORD vk, char16_t composed) {
  // Both records of the dead key carry 0; the composed character arrives only with the second key.
  return (shift ? shifted(dead, 0) : pressed(dead, 0)) + pressed(vk, composed);
}

records altNumpad(std::string_view digits, char16_t ch) {
  // Num Lock stays on in every state here, Alt's release included. The digits become keypad codes
  // from 0x60, so "0169" gives 0x60, 0x61, 0x66, 0x69; they must be '0' to '9', as nothing checks
  // them.
  constexpr DWORD num = NUMLOCK_ON;
  records out{keyRecord(true, VK_MENU, 0, LEFT_ALT_PRESSED | num)};
  for (char d : digits)
    out = out + pressed(static_cast<WORD>(0x60 + (d - '0')), 0, LEFT_ALT_PRESSED | num);
  out.push_back(keyRecord(false, VK_MENU, ch, num));
  return out;
}

namespace {

// The keys of the United States layout for the printable ASCII characters that are not letters
// or digits: unshifted, then shifted.
struct usKey {
  char16_t plain, shift;
  WORD vk;
};
constexpr usKey usKeys[] = {
    {' ', 0, VK_SPACE}, {'-', '_', 0xBD},  {'=', '+', 0xBB}, {'[', '{', 0xDB},
    {']', '}', 0xDD},   {'\\', '|', 0xDC}, {';', ':', 0xBA}, {'\'', '"', 0xDE},
    {',', '<', 0xBC},   {'.', '>', 0xBE},  {'/', '?', 0xBF}, {'`', '~', 0xC0},
};
// A character's index is the digit whose key it shares: ')' at 0 is Shift+0 and '(' at 9 is
// Shift+9.
constexpr char16_t digitShift[] = u")!@#$%^&*(";

}  // namespace

records pastedUS(std::u16string_view text) {
  records out;
  char16_t last = 0;
  for (char16_t c : text) {
    // The line feed is dropped only right after a carriage return: "\r\n" is one Enter, while
    // "\r\n\n" and "\n\r" are two.
    const bool crlf = last == '\r' && c == '\n';
    last = c;
    if (crlf) continue;  // one line break, one Enter
    if (c >= 'a' && c <= 'z') {
      out = out + pressed(static_cast<WORD>(c - 32), c);
    } else if (c >= 'A' && c <= 'Z') {
      out = out + shifted(c, c);
    } else if (c >= '0' && c <= '9') {
      out = out + pressed(c, c);
    } else if (c == '\r' || c == '\n') {
      out = out + pressed(VK_RETURN, '\r');
    } else if (c == '\t') {
      out = out + pressed(VK_TAB, '\t');
    } else if (const char16_t* d = std::char_traits<char16_t>::find(digitShift, 10, c)) {
      // The search length of 10 leaves out the string's terminator, so a zero unit cannot match
      // here.
      out = out + shifted(static_cast<WORD>('0' + (d - digitShift)), c);
    } else {
      const usKey* k = nullptr;
      for (const auto& u : usKeys) {
        if (u.plain == c || u.shift == c) k = &u;
      }
      if (!k) {
        // Each half of a surrogate pair lands here by itself and gets its own Alt press and
        // release.
        out = out + altNumpad("", c);
      } else if (k->plain == c) {
        out = out + pressed(k->vk, c);
      } else {
        out = out + shifted(k->vk, c);
      }
    }
  }
  return out;
}

records wheeled(int x, int y, int delta) {
  screen::Event at;
  at.X = x;
  at.Y = y;
  // Narrowing to WORD keeps the sign within the high word: -40 becomes 0xFFD8, and the button
  // state 0xFFD80000.
  return {mouseRecord(at, DWORD{static_cast<WORD>(delta)} << 16, MOUSE_WHEELED)};
}

// The left side is taken by value, so the caller's vector stays unchanged and joining a vector to
// itself works.
records operator+(records a, const records& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace wincheck
