/*
 * Turns console key and mouse records into screen events, then may merge one read's events into a
 * paste. Records go through consoleInput, whose decoders remember what a single record can't tell:
 * half of a surrogate pair, an Alt that may prove a lone tap, whether the left button was down.
 * Records must therefore be fed in arrival order to the same object. foldPaste keeps no state and
 * works on the finished list.
 */
#include "term/winkeys.h"

#include <string>

#include "base/utf8.h"

namespace term {

using screen::Event;

// The array's size must match the entries: a missing one would be zero-filled and match a record
// whose key code is 0 before its character was looked at.
const std::array<vkKey, 26> vkKeys{{
    {VK_UP, screen::KeyUp},        {VK_DOWN, screen::KeyDown},      {VK_LEFT, screen::KeyLeft},
    {VK_RIGHT, screen::KeyRight},  {VK_HOME, screen::KeyHome},      {VK_END, screen::KeyEnd},
    {VK_PRIOR, screen::KeyPgUp},   {VK_NEXT, screen::KeyPgDn},      {VK_INSERT, screen::KeyIns},
    {VK_DELETE, screen::KeyDel},   {VK_F1 + 0, screen::KeyF1},      {VK_F1 + 1, screen::KeyF2},
    {VK_F1 + 2, screen::KeyF3},    {VK_F1 + 3, screen::KeyF4},      {VK_F1 + 4, screen::KeyF5},
    {VK_F1 + 5, screen::KeyF6},    {VK_F1 + 6, screen::KeyF7},      {VK_F1 + 7, screen::KeyF8},
    {VK_F1 + 8, screen::KeyF9},    {VK_F1 + 9, screen::KeyF10},     {VK_F1 + 10, screen::KeyF11},
    {VK_F1 + 11, screen::KeyF12},  {VK_BACK, screen::KeyBackspace}, {VK_TAB, screen::KeyTab},
    {VK_RETURN, screen::KeyEnter}, {VK_ESCAPE, screen::KeyEsc},
}};

namespace {

constexpr std::uint32_t anyCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr std::uint32_t anyAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

bool letterKey(std::uint16_t vk) {
  return vk >= 'A' && vk <= 'Z';
}
bool digitKey(std::uint16_t vk) {
  return vk >= '0' && vk <= '9';
}

Event rune(char32_t r, screen::Mod mod) {
  Event e;
  e.Key = screen::KeyRune;
  e.Rune = static_cast<std::int32_t>(r);
  e.Mod = mod;
  return e;
}

Event named(screen::Key k, screen::Mod mod) {
  Event e;
  e.Key = k;
  e.Mod = mod;
  return e;
}

}  // namespace

std::optional<Event> consoleKeys::event(bool down, std::uint16_t vk, std::uint16_t ch,
                                        std::uint32_t state) {
  if (vk == VK_MENU) {
    if (down) {
      // Alt with Ctrl held is AltGr or a chord: its release opens no menu.
      if (!(state & anyCtrl)) altAlone = true;
      return std::nullopt;
    }
    // Another key came in between, so Alt was part of a chord and its release says nothing.
    if (!altAlone) return std::nullopt;
    altAlone = false;
    return named(screen::KeyAltTap, 0);
  }
  // Releases of other keys give no event and leave altAlone and high as they are.
  if (!down) return std::nullopt;
  if (vk == VK_SHIFT || vk == VK_CONTROL) {
    altAlone = false;
    return std::nullopt;
  }
  // Toggling Caps Lock or touching the Windows key between Alt's press and release still lets
  // the tap through.
  if (vk == VK_CAPITAL || vk == VK_LWIN || vk == VK_RWIN) return std::nullopt;
  altAlone = false;

  // The console reports AltGr as right Alt plus left Ctrl. When it typed a character, those are
  // not modifiers: AltGr+E on a German layout is the euro sign, not Ctrl+Alt+E.
  const bool altGr = (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED);
  // Without a printable character, right Alt with left Ctrl stays a real chord and keeps both
  // modifiers.
  const bool typed = altGr && ch >= 32;
  screen::Mod mod = 0;
  if (state & SHIFT_PRESSED) mod |= screen::ModShift;
  if ((state & anyCtrl) && !typed) mod |= screen::ModCtrl;
  if ((state & anyAlt) && !typed) mod |= screen::ModAlt;

  // The table goes before the character tests: Enter carries 13, which the control-code branch
  // below would turn into Ctrl+M.
  for (const auto& k : vkKeys) {
    if (k.vk == vk) return named(k.key, mod);
  }
  if (ch >= 0xD800 && ch <= 0xDBFF) {
    high = ch;
    return std::nullopt;
  }
  if (ch >= 0xDC00 && ch <= 0xDFFF) {
    char32_t r = 0xFFFD;
    // The halves give ten bits each: D83D and DE00 make 10000 + (3D << 10) + 200 = 1F600, all in
    // hex. A low half with none waiting gives U+FFFD.
    if (high != 0) r = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(ch) - 0xDC00);
    high = 0;
    return rune(r, 0);
  }
  // A key other than Esc can still yield 27, as Ctrl+[ does; it becomes Esc, with Ctrl dropped
  // because it only helped make the code.
  if (ch == 27) return named(screen::KeyEsc, mod & ~screen::ModCtrl);
  if (ch >= 32) {
    char32_t r = ch;
    if (mod & (screen::ModCtrl | screen::ModAlt)) {
      // Alt+Shift+A is Alt+a: the chord names the key, and a shifted letter would name another.
      mod &= ~screen::ModShift;
      if (letterKey(vk)) r = vk + 32;
    } else {
      mod = 0;  // Shift is already in the character
    }
    return rune(r, mod);
  }
  // Control codes go back to the key that made them: Ctrl+C arrives as 3 with key code 67 and
  // gives 99, 'c'; a key that is no letter with code 29 gives 93, ']'.
  if (ch >= 1) {
    return rune(letterKey(vk) ? char32_t(vk + 32) : char32_t(ch + 64), mod | screen::ModCtrl);
  }
  // No character came with the key, as in some Ctrl or Alt chords: letters and digits are named
  // from the key code, and the rest are dropped.
  if (letterKey(vk)) return rune(vk + 32, mod);
  if (digitKey(vk)) return rune(vk, mod);
  return std::nullopt;
}

std::optional<Event> consoleMice::event(std::intptr_t x, std::intptr_t y, std::uint32_t buttons,
                                        std::uint32_t state, std::uint32_t flags) {
  Event e;
  e.Key = screen::KeyMouse;
  e.X = x;
  e.Y = y;
  if (state & SHIFT_PRESSED) e.Mod |= screen::ModShift;
  if (state & anyCtrl) e.Mod |= screen::ModCtrl;
  if (state & anyAlt) e.Mod |= screen::ModAlt;

  // Wheel records return before left is updated, so scrolling doesn't disturb a press or drag
  // under way.
  if (flags & MOUSE_WHEELED) {
    // The wheel's delta is the signed upper half of the button state.
    const auto delta = static_cast<std::int16_t>(buttons >> 16);
    e.Mouse = delta > 0 ? screen::MouseWheelUp : screen::MouseWheelDown;
    return e;
  }
  if (flags & ~std::uint32_t(MOUSE_MOVED | DOUBLE_CLICK)) return std::nullopt;

  // Records carry the buttons' present state, not changes, so press and release come from
  // comparing it with the last record. Another button changing while left is held gives nothing.
  const bool was = left;
  left = (buttons & FROM_LEFT_1ST_BUTTON_PRESSED) != 0;
  if (flags & MOUSE_MOVED) {
    if (!(left && was)) return std::nullopt;
    e.Mouse = screen::MouseDrag;
    return e;
  }
  if (left && !was) {
    e.Mouse = screen::MousePress;
    return e;
  }
  if (!left && was) {
    e.Mouse = screen::MouseRelease;
    return e;
  }
  return std::nullopt;
}

void consoleInput::key(std::vector<Event>& out, const KEY_EVENT_RECORD& r) {
  auto e = keys.event(r.bKeyDown != 0, r.wVirtualKeyCode,
                      static_cast<std::uint16_t>(r.uChar.UnicodeChar), r.dwControlKeyState);
  if (!e) return;
  const unsigned n = r.wRepeatCount == 0 ? 1 : r.wRepeatCount;
  out.insert(out.end(), n, *e);
}

void consoleInput::mouse(std::vector<Event>& out, const MOUSE_EVENT_RECORD& r,
                         std::optional<COORD> origin) {
  // Widened before subtracting, so the result can't overflow a SHORT: buffer row 120 with the
  // window's top at 100 gives 20. Without an origin, buffer positions pass unchanged.
  std::intptr_t x = r.dwMousePosition.X, y = r.dwMousePosition.Y;
  if (origin) {
    x -= origin->X;
    y -= origin->Y;
  }
  auto e = mice.event(x, y, r.dwButtonState, r.dwControlKeyState, r.dwEventFlags);
  if (e) out.push_back(*e);
}

// All or nothing: an early return leaves the events untouched. Characters a, Enter, b become one
// paste "a\nb", while a, Enter stays as typed.
void foldPaste(std::vector<Event>& events) {
  std::string text;
  bool lineThenMore = false;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.Mod & (screen::ModCtrl | screen::ModAlt)) return;
    if (e.Key == screen::KeyEnter) {
      text += '\n';
      // An Enter that ends the read doesn't count, since a person typing produces that too.
      lineThenMore = lineThenMore || i + 1 < events.size();
    } else if (e.Key == screen::KeyTab && e.Mod == 0) {
      text += '\t';
    } else if (e.Key == screen::KeyRune) {
      base::utf8::append(text, static_cast<char32_t>(e.Rune));
    } else {
      return;
    }
  }
  if (!lineThenMore) return;
  Event paste;
  paste.Key = screen::KeyPaste;
  paste.Text = std::move(text);
  events.assign(1, std::move(paste));
}

}  // namespace term
