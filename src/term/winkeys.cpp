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

std::optional<Event> consoleKeys::typed(std::uint16_t ch) {
  if (ch >= 0xD800 && ch <= 0xDBFF) {
    high = ch;
    return std::nullopt;
  }
  char32_t r = ch;
  if (ch >= 0xDC00 && ch <= 0xDFFF) {
    r = high != 0 ? 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(ch) - 0xDC00) : 0xFFFD;
  }
  high = 0;
  return rune(r, 0);
}

std::optional<Event> consoleKeys::event(bool down, std::uint16_t vk, std::uint16_t ch,
                                        std::uint32_t state) {
  if (vk == VK_MENU) {
    if (down) {
      // Alt with Ctrl held is AltGr or a chord: its release opens no menu.
      if (!(state & anyCtrl)) altAlone = true;
      return std::nullopt;
    }
    const bool tap = altAlone;
    altAlone = false;
    // A character made while Alt was held comes on Alt's release: an Alt+numpad code, and each
    // pasted character the keyboard layout has no key for, which the console sends as Alt down
    // and Alt up carrying it. That release is the character, never a tap, or the rest of a paste
    // would pick menu items. A control character made so types nothing.
    if (ch >= 32 && ch != 127) return typed(ch);
    if (ch != 0 || !tap) return std::nullopt;
    return named(screen::KeyAltTap, 0);
  }
  if (!down) return std::nullopt;
  if (vk == VK_SHIFT || vk == VK_CONTROL) {
    altAlone = false;
    return std::nullopt;
  }
  // Toggling Caps Lock or touching the Windows key between Alt's press and release still lets
  // the tap through.
  if (vk == VK_CAPITAL || vk == VK_LWIN || vk == VK_RWIN) return std::nullopt;
  altAlone = false;
  // The digits of an Alt+numpad code: the character comes with Alt's release.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9 && (state & anyAlt) && !(state & anyCtrl)) {
    return std::nullopt;
  }

  // The console reports AltGr as right Alt plus left Ctrl, and Windows gives left Ctrl with left
  // Alt the same characters, for keyboards without AltGr. When they typed a character, those are
  // not modifiers: AltGr+E on a German layout is the euro sign, not Ctrl+Alt+E.
  const bool altGr = (state & LEFT_CTRL_PRESSED) && (state & anyAlt);
  const bool chars = altGr && ch >= 32;
  screen::Mod mod = 0;
  if (state & SHIFT_PRESSED) mod |= screen::ModShift;
  if ((state & anyCtrl) && !chars) mod |= screen::ModCtrl;
  if ((state & anyAlt) && !chars) mod |= screen::ModAlt;

  for (const auto& k : vkKeys) {
    if (k.vk == vk) return named(k.key, mod);
  }
  if (ch >= 0xD800 && ch <= 0xDFFF) return typed(ch);
  if (ch == 27) return named(screen::KeyEsc, mod & ~screen::ModCtrl);
  if (ch >= 32) {
    char32_t r = ch;
    if (mod & (screen::ModCtrl | screen::ModAlt)) {
      // Alt+Shift+A is Alt+a: the chord names the key, and a shifted letter would name another.
      mod &= ~screen::ModShift;
      if (letterKey(vk)) r = vk + 32;
      return rune(r, mod);
    }
    Event e = rune(r, 0);  // Shift is already in the character
    // A layout that puts another character on a letter key (Russian, Greek) still lets the menus
    // be worked by their letters once the bar is lit.
    const bool latin = (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
    if (letterKey(vk) && !latin && !(state & (anyCtrl | anyAlt))) e.Letter = vk + 32;
    return e;
  }
  if (ch >= 1) {
    return rune(letterKey(vk) ? char32_t(vk + 32) : char32_t(ch + 64), mod | screen::ModCtrl);
  }
  if (letterKey(vk)) return rune(vk + 32, mod);
  if (digitKey(vk)) return rune(vk, mod);
  return std::nullopt;
}

void consoleMice::event(std::vector<Event>& out, std::intptr_t x, std::intptr_t y,
                        std::uint32_t buttons, std::uint32_t state, std::uint32_t flags) {
  Event e;
  e.Key = screen::KeyMouse;
  e.X = x;
  e.Y = y;
  if (state & SHIFT_PRESSED) e.Mod |= screen::ModShift;
  if (state & anyCtrl) e.Mod |= screen::ModCtrl;
  if (state & anyAlt) e.Mod |= screen::ModAlt;

  if (flags & MOUSE_WHEELED) {
    // The wheel's delta is the signed upper half of the button state. A turn the other way
    // starts afresh: what was left of the last one would swallow its first steps.
    const int delta = static_cast<std::int16_t>(buttons >> 16);
    if ((delta > 0 && wheel < 0) || (delta < 0 && wheel > 0)) wheel = 0;
    wheel += delta;
    const int notches = wheel / 120;
    wheel -= notches * 120;
    e.Mouse = notches > 0 ? screen::MouseWheelUp : screen::MouseWheelDown;
    out.insert(out.end(), static_cast<std::size_t>(notches < 0 ? -notches : notches), e);
    return;
  }
  if (flags & ~std::uint32_t(MOUSE_MOVED | DOUBLE_CLICK)) return;

  const bool was = left;
  left = (buttons & FROM_LEFT_1ST_BUTTON_PRESSED) != 0;
  if (flags & MOUSE_MOVED) {
    if (!(left && was)) return;
    e.Mouse = screen::MouseDrag;
  } else if (left && !was) {
    e.Mouse = screen::MousePress;
  } else if (!left && was) {
    e.Mouse = screen::MouseRelease;
  } else {
    return;
  }
  out.push_back(e);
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
  std::intptr_t x = r.dwMousePosition.X, y = r.dwMousePosition.Y;
  if (origin) {
    x -= origin->X;
    y -= origin->Y;
  }
  mice.event(out, x, y, r.dwButtonState, r.dwControlKeyState, r.dwEventFlags);
}

namespace {

bool isText(const Event& e) {
  return e.Mod == 0 &&
         (e.Key == screen::KeyRune || e.Key == screen::KeyEnter || e.Key == screen::KeyTab);
}

void appendText(std::string& text, const Event& e) {
  if (e.Key == screen::KeyEnter) {
    text += '\n';
  } else if (e.Key == screen::KeyTab) {
    text += '\t';
  } else {
    base::utf8::append(text, static_cast<char32_t>(e.Rune));
  }
}

}  // namespace

void consoleRead::key(const KEY_EVENT_RECORD& r) {
  std::vector<Event> evs;
  in_.key(evs, r);
  if (evs.empty()) return;  // a modifier, a release, half of a surrogate pair
  if (!isText(evs.front())) {
    endRun();
    out_.insert(out_.end(), evs.begin(), evs.end());
    return;
  }
  if (++runRecords_ == 2) {
    for (const Event& e : runEvents_)
      appendText(runText_, e);
    runEvents_.clear();
  }
  if (runRecords_ < 2) {
    runEvents_.insert(runEvents_.end(), evs.begin(), evs.end());
    return;
  }
  for (const Event& e : evs)
    appendText(runText_, e);
}

void consoleRead::mouse(const MOUSE_EVENT_RECORD& r, std::optional<COORD> origin) {
  std::vector<Event> evs;
  in_.mouse(evs, r, origin);
  if (evs.empty()) return;
  endRun();
  out_.insert(out_.end(), evs.begin(), evs.end());
}

void consoleRead::endRun() {
  if (runRecords_ >= 2) {
    Event paste;
    paste.Key = screen::KeyPaste;
    paste.Text = std::move(runText_);
    out_.push_back(std::move(paste));
  } else {
    out_.insert(out_.end(), runEvents_.begin(), runEvents_.end());
  }
  runEvents_.clear();
  runText_.clear();
  runRecords_ = 0;
}

std::vector<Event> consoleRead::take() {
  endRun();
  return std::move(out_);
}

}  // namespace term
