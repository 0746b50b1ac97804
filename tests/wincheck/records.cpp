#include "wincheck/records.h"

#include "term/winkeys.h"

namespace wincheck {

namespace {

INPUT_RECORD keyRecord(bool down, WORD vk, char16_t ch, DWORD state) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(ch);
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

// The keys whose records carry no character and need the enhanced-key flag.
bool enhanced(WORD vk) {
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
}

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
  static constexpr modKey mods[] = {{screen::ModCtrl, VK_CONTROL, LEFT_CTRL_PRESSED},
                                    {screen::ModAlt, VK_MENU, LEFT_ALT_PRESSED},
                                    {screen::ModShift, VK_SHIFT, SHIFT_PRESSED}};
  DWORD state = 0;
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
    out.push_back(keyRecord(true, VK_MENU, 0, LEFT_ALT_PRESSED));
    out.push_back(keyRecord(false, VK_MENU, 0, 0));
    return out;
  }
  if (e.Key != screen::KeyRune) {
    for (const auto& k : term::vkKeys) {
      if (k.key == e.Key)
        withMods(out, e.Mod, k.vk, charOf(k.vk), enhanced(k.vk) ? ENHANCED_KEY : 0);
    }
    return out;
  }
  const auto r = static_cast<char32_t>(e.Rune);
  const bool lower = r >= U'a' && r <= U'z', upper = r >= U'A' && r <= U'Z';
  if (lower || upper) {
    const WORD vk = static_cast<WORD>(upper ? r : r - 32);
    char16_t ch = static_cast<char16_t>(r);
    if (e.Mod & screen::ModCtrl) ch = static_cast<char16_t>(vk - 64);  // Ctrl+S types 19
    withMods(out, upper ? e.Mod | screen::ModShift : e.Mod, vk, ch, 0);
    return out;
  }
  if (r >= U'0' && r <= U'9' && e.Mod) {
    withMods(out, e.Mod, static_cast<WORD>(r), (e.Mod & screen::ModCtrl) ? 0 : char16_t(r), 0);
    return out;
  }
  // Any other character comes as the console delivers text typed by other means than a key of
  // the layout: a packet key, a surrogate pair as two of them.
  if (r >= 0x10000) {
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

}  // namespace wincheck
