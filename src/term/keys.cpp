#include "term/keys.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "base/utf8.h"

namespace term {
namespace {

using screen::Event;
using screen::Key;

constexpr char ESC = 27;

Event key(Key k, screen::Mod m = 0) {
  Event e;
  e.Key = k;
  e.Mod = m;
  return e;
}

Event rune(char32_t r, screen::Mod m = 0) {
  Event e;
  e.Key = screen::KeyRune;
  e.Rune = static_cast<std::int32_t>(r);
  e.Mod = m;
  return e;
}

// The last byte of an SS3 or CSI sequence.
std::optional<Key> finalKey(char b) {
  switch (b) {
    case 'A':
      return screen::KeyUp;
    case 'B':
      return screen::KeyDown;
    case 'C':
      return screen::KeyRight;
    case 'D':
      return screen::KeyLeft;
    case 'H':
      return screen::KeyHome;
    case 'F':
      return screen::KeyEnd;
    case 'P':
      return screen::KeyF1;
    case 'Q':
      return screen::KeyF2;
    case 'R':
      return screen::KeyF3;
    case 'S':
      return screen::KeyF4;
    case 'M':
      return screen::KeyEnter;  // the keypad's Enter, in SS3 form only
    default:
      return std::nullopt;
  }
}

// The last byte of an SS3 sequence that no CSI sequence ends in. A keypad in application mode
// sends its keys this way: with NumLock off the digits are the cursor keys printed beside them
// (KP1 is End, never "1" nor Alt+O and q), and its centre key (KP5, "u" or "E") is no key at all;
// the operators type their characters whichever way NumLock is. rxvt sends Ctrl with the arrows
// this way too. A known byte that means nothing gives KeyNone.
std::optional<Event> ss3Only(char b) {
  switch (b) {
    case 'p':
      return key(screen::KeyIns);
    case 'q':
      return key(screen::KeyEnd);
    case 'r':
      return key(screen::KeyDown);
    case 's':
      return key(screen::KeyPgDn);
    case 't':
      return key(screen::KeyLeft);
    case 'u':
    case 'E':
      return Event{};
    case 'v':
      return key(screen::KeyRight);
    case 'w':
      return key(screen::KeyHome);
    case 'x':
      return key(screen::KeyUp);
    case 'y':
      return key(screen::KeyPgUp);
    case 'n':
      return key(screen::KeyDel);
    case 'j':
      return rune('*');
    case 'k':
      return rune('+');
    case 'l':
      return rune(',');
    case 'm':
      return rune('-');
    case 'o':
      return rune('/');
    case 'X':
      return rune('=');
    case 'a':
      return key(screen::KeyUp, screen::ModCtrl);
    case 'b':
      return key(screen::KeyDown, screen::ModCtrl);
    case 'c':
      return key(screen::KeyRight, screen::ModCtrl);
    case 'd':
      return key(screen::KeyLeft, screen::ModCtrl);
    default:
      return std::nullopt;
  }
}

// rxvt's endings for a CSI number key with modifiers, in place of "~".
std::optional<screen::Mod> rxvtMods(char final) {
  switch (final) {
    case '$':
      return screen::ModShift;
    case '^':
      return screen::ModCtrl;
    case '@':
      return screen::ModCtrl | screen::ModShift;
    default:
      return std::nullopt;
  }
}

// The first number of a CSI sequence ending in "~", and the modifiers it implies: rxvt numbers
// Shift+F3 to Shift+F10 on from 25 (its Shift+F1 and Shift+F2 are 23 and 24, which stay F11 and
// F12: those keys send them too).
struct numbered {
  Key key = screen::KeyNone;
  screen::Mod mod = 0;
};
numbered numberKey(std::int64_t n) {
  static constexpr std::array<Key, 35> keys = {
      screen::KeyNone, screen::KeyHome, screen::KeyIns,  screen::KeyDel, screen::KeyEnd,
      screen::KeyPgUp, screen::KeyPgDn, screen::KeyHome, screen::KeyEnd, screen::KeyNone,
      screen::KeyNone, screen::KeyF1,   screen::KeyF2,   screen::KeyF3,  screen::KeyF4,
      screen::KeyF5,   screen::KeyNone, screen::KeyF6,   screen::KeyF7,  screen::KeyF8,
      screen::KeyF9,   screen::KeyF10,  screen::KeyNone, screen::KeyF11, screen::KeyF12,
      screen::KeyF3,   screen::KeyF4,   screen::KeyNone, screen::KeyF5,  screen::KeyF6,
      screen::KeyNone, screen::KeyF7,   screen::KeyF8,   screen::KeyF9,  screen::KeyF10,
  };
  if (n < 0 || n >= std::int64_t(keys.size())) return {};
  return {keys[n], n >= 25 ? screen::ModShift : screen::Mod(0)};
}

struct capKey {
  const char* cap;
  Key key;
};
constexpr capKey capKeys[] = {
    {"kcuu1", screen::KeyUp},    {"kcud1", screen::KeyDown}, {"kcub1", screen::KeyLeft},
    {"kcuf1", screen::KeyRight}, {"khome", screen::KeyHome}, {"kend", screen::KeyEnd},
    {"kich1", screen::KeyIns},   {"kdch1", screen::KeyDel},  {"kpp", screen::KeyPgUp},
    {"knp", screen::KeyPgDn},    {"kf1", screen::KeyF1},     {"kf2", screen::KeyF2},
    {"kf3", screen::KeyF3},      {"kf4", screen::KeyF4},     {"kf5", screen::KeyF5},
    {"kf6", screen::KeyF6},      {"kf7", screen::KeyF7},     {"kf8", screen::KeyF8},
    {"kf9", screen::KeyF9},      {"kf10", screen::KeyF10},   {"kf11", screen::KeyF11},
    {"kf12", screen::KeyF12},
};

// A whole string of decimal digits, or nothing.
std::optional<std::int64_t> number(std::string_view s) {
  std::int64_t v = 0;
  // from_chars accepts a leading minus sign, so the first byte must be a digit.
  if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Trailing bytes, as in "1:2", and values too large for 64 bits give nothing.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// endsInsideUTF8 tells whether data, which starts with a lead byte, stops before the sequence it
// announces is complete while every byte present could still belong to it.
bool endsInsideUTF8(std::string_view data) {
  auto b = static_cast<unsigned char>(data[0]);
  // A byte that leads no sequence, such as a stray 0x80, wants 1 and so never counts as cut short.
  std::size_t want = b >= 0xF0 && b <= 0xF7   ? 4
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xC0 && b <= 0xDF ? 2
                                              : 1;
  if (data.size() >= want) return false;
  // E2 82 is one byte short of three and gives true; E2 41 can't become a character and gives
  // false.
  for (std::size_t i = 1; i < data.size(); ++i) {
    if ((static_cast<unsigned char>(data[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

// r was decoded from the data behind the ESC, so the ESC is added to the bytes used.
keyResult withAlt(keyResult r) {
  r.ev.Mod |= screen::ModAlt;
  r.used += 1;
  return r;
}

// It uses no bytes, so decodeInto has to stop or call partial; going on with this result would
// loop for ever.
keyResult incomplete() {
  return {Event{}, 0, true};
}

// A modifier field: the xterm modifier number, and after ":" the kitty protocol's event type (1
// press, 2 repeat, 3 release). Empty means no modifiers; valid is false for anything that is not
// numbers of that form.
struct modField {
  screen::Mod mod = 0;
  bool release = false;
  bool valid = true;
};

modField readMods(std::string_view f) {
  modField r;
  const auto colon = f.find(':');
  if (std::string_view m = f.substr(0, colon); !m.empty()) {
    auto n = number(m);
    if (n) r.mod = modifiers(*n);
    r.valid = n.has_value();
  }
  if (colon != std::string_view::npos) {
    auto ev = number(f.substr(colon + 1));
    if (!ev || *ev < 1 || *ev > 3) r.valid = false;
    r.release = ev == 3;
  }
  return r;
}

// The fields of a CSI sequence's parameters, split at ";".
std::vector<std::string_view> splitFields(std::string_view params) {
  std::vector<std::string_view> out;
  for (;;) {
    auto semi = params.find(';');
    out.push_back(params.substr(0, semi));
    if (semi == std::string_view::npos) return out;
    params.remove_prefix(semi + 1);
  }
}

bool scalar(std::int64_t c) {
  return c >= 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

Event codeKey(std::int64_t code, std::int64_t shifted, screen::Mod mod);

// The kitty protocol's numbers for the keys of the numeric keypad, from KP_0 (57399) on: each
// gives the key it stands for whichever way NumLock is, so that KP1 with NumLock off is End. The
// centre key with NumLock off (KP_BEGIN, the last) is no key.
Event keypadKey(std::int64_t code, screen::Mod mod) {
  constexpr std::int64_t first = 57399;
  static constexpr std::string_view chars = "0123456789./*-+";
  if (code >= first && code < first + std::int64_t(chars.size())) {
    return codeKey(chars[code - first], 0, mod);
  }
  switch (code - first - std::int64_t(chars.size())) {
    case 0:
      return key(screen::KeyEnter, mod);
    case 1:
      return codeKey('=', 0, mod);
    case 2:
      return codeKey(',', 0, mod);
    case 3:
      return key(screen::KeyLeft, mod);
    case 4:
      return key(screen::KeyRight, mod);
    case 5:
      return key(screen::KeyUp, mod);
    case 6:
      return key(screen::KeyDown, mod);
    case 7:
      return key(screen::KeyPgUp, mod);
    case 8:
      return key(screen::KeyPgDn, mod);
    case 9:
      return key(screen::KeyHome, mod);
    case 10:
      return key(screen::KeyEnd, mod);
    case 11:
      return key(screen::KeyIns, mod);
    case 12:
      return key(screen::KeyDel, mod);
    default:
      return {};
  }
}

// codeKey is the event for a key the enhanced keyboard forms name by its code point: kitty's
// CSI code ; mods u, where code is the unshifted key and shifted, when the terminal reports it,
// the shifted one; and xterm's CSI 27 ; mods ; code ~, where code is the character typed with
// Shift already applied. A Ctrl chord names the key, as the Windows console does: the lower-case
// letter with ModCtrl, and ModShift when Shift is held, which an upper-case code says too. Alt
// without Ctrl gives the character Shift makes, as ESC and a character does; Shift alone gives
// the character with no modifiers.
Event codeKey(std::int64_t code, std::int64_t shifted, screen::Mod mod) {
  switch (code) {
    case 8:
    case 127:
      return key(screen::KeyBackspace, mod);
    case 9:
      return key(screen::KeyTab, mod);
    case 13:
      return key(screen::KeyEnter, mod);
    case 27:
      return key(screen::KeyEsc, mod);
    default:
      break;
  }
  // The Private Use Area is the kitty protocol's own keys: the keypad, and modifier, lock, media
  // and F13 to F35 keys, which the editor has no use for.
  if (code >= 57344 && code <= 63743) return keypadKey(code, mod);
  if (code < 32 || (code >= 127 && code < 160) || !scalar(code)) return {};
  bool shift = mod & screen::ModShift;
  char32_t c = char32_t(code);
  if (c >= 'A' && c <= 'Z') {
    shift = true;
    c += 32;
  }
  const bool letter = c >= 'a' && c <= 'z';
  if (mod & screen::ModCtrl) {
    return rune(c, screen::ModCtrl | (mod & screen::ModAlt) | (shift ? screen::ModShift : 0));
  }
  if (shift) {
    if (letter) {
      c -= 32;
    } else if (shifted >= 32 && scalar(shifted) && !(shifted >= 127 && shifted < 160)) {
      c = char32_t(shifted);
    }
  }
  return rune(c, mod & screen::ModAlt);
}

// kittyKey decodes the parameters of CSI ... u: code[:shifted[:base]] [; mods[:event] [; text]].
Event kittyKey(std::string_view params) {
  auto f = splitFields(params);
  if (f.size() > 3) return {};
  auto colon = f[0].find(':');
  auto code = number(f[0].substr(0, colon));
  std::int64_t shifted = 0;
  if (colon != std::string_view::npos) {
    std::string_view alt = f[0].substr(colon + 1);
    alt = alt.substr(0, alt.find(':'));
    if (!alt.empty()) shifted = number(alt).value_or(-1);
  }
  modField m = f.size() > 1 ? readMods(f[1]) : modField{};
  if (!code || shifted < 0 || !m.valid || m.release) return {};
  return codeKey(*code, shifted, m.mod);
}

// Replies to the screen's queries that may come after it stopped waiting for them: DECRQSS
// (ESC P digit $ r ... ESC \), XTGETTCAP (ESC P digit + r ...), XTVERSION (ESC P > | ...) and
// OSC replies such as colours (ESC ] digits ; ... BEL or ESC \). ESC P and ESC ] are also
// Alt+Shift+P and Alt+], so only bytes of a reply's shape are taken for one, and no more than
// replyCap of them: a reply that never ends gives the user's keys back.
constexpr std::size_t replyCap = 4096;

enum class replyShape {
  none,      // not a reply: decode the bytes as keys
  possible,  // the bytes end before the opening that makes them a reply
  open,      // a reply whose end has not arrived
  whole,     // a whole reply of `len` bytes
};
struct replyScan {
  replyShape shape = replyShape::none;
  std::size_t len = 0;
};

// replyAt looks at data, which begins with ESC P or ESC ].
replyScan replyAt(std::string_view data) {
  const bool osc = data[1] == ']';
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 2;
  if (osc) {
    while (i < data.size() && i < replyCap && digit(data[i]))
      ++i;
    if (i == replyCap) return {};
    if (i == data.size()) return {replyShape::possible};
    if (i == 2 || data[i] != ';') return {};
    ++i;
  } else {
    // The opening after ESC P: a digit, "$" or "+", and "r"; or ">" and "|".
    const bool version = data.size() > 2 && data[2] == '>';
    for (; i < (version ? 4u : 5u); ++i) {
      if (i == data.size()) return {replyShape::possible};
      const char c = data[i];
      const bool fits = version  ? (i == 2 || c == '|')
                        : i == 2 ? digit(c)
                        : i == 3 ? c == '$' || c == '+'
                                 : c == 'r';
      if (!fits) return {};
    }
  }
  for (; i < data.size(); ++i) {
    if (i == replyCap) return {};
    const auto b = static_cast<unsigned char>(data[i]);
    if (b == 7 && osc) return {replyShape::whole, i + 1};
    if (b == ESC) {
      if (i + 1 == replyCap) return {};  // its ST would end beyond the cap
      if (i + 1 == data.size()) break;
      if (data[i + 1] == '\\') return {replyShape::whole, i + 2};
      return {};
    }
    if (b < 32 || b >= 127) return {};
  }
  return {replyShape::open};
}

}  // namespace

screen::Mod modifiers(std::int64_t m) {
  if (m <= 1) return 0;
  // The number is one more than a set of bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta, which counts as Alt
  // here. So 6 gives 5, Ctrl and Shift.
  std::int64_t v = m - 1;
  screen::Mod mod = 0;
  if (v & 1) mod |= screen::ModShift;
  if (v & (2 | 8)) mod |= screen::ModAlt;
  if (v & 4) mod |= screen::ModCtrl;
  return mod;
}

keyResult single(std::string_view data) {
  auto b = static_cast<unsigned char>(data[0]);
  if (b == 0) return {rune(' ', screen::ModCtrl), 1};
  if (b == 8 || b == 127) return {key(screen::KeyBackspace), 1};
  if (b == 9) return {key(screen::KeyTab), 1};
  if (b == 13) return {key(screen::KeyEnter), 1};
  if (b == 27) return {key(screen::KeyEsc), 1};
  if (b < 27) return {rune(b + 96, screen::ModCtrl), 1};
  // What is left is 28 to 31: 28 + 64 is 92, so byte 28 is Ctrl with the backslash.
  if (b < 32) return {rune(b + 64, screen::ModCtrl), 1};
  if (b < 128) return {rune(b), 1};
  auto d = base::utf8::decodeOne(data, 0);
  return {rune(d.r), d.len};
}

screen::Event sgrMouse(std::string_view fields, char final) {
  std::array<std::int64_t, 3> v{};
  std::size_t n = 0;
  for (;;) {
    auto semi = fields.find(';');
    auto f = number(fields.substr(0, semi));
    if (!f || *f > 1048576 || n == v.size()) return {};
    v[n++] = *f;
    if (semi == std::string_view::npos) break;
    fields.remove_prefix(semi + 1);
  }
  if (n != 3) return {};
  auto [b, x, y] = v;
  if (x < 1 || y < 1) return {};
  Event e;
  e.Key = screen::KeyMouse;
  e.X = x - 1;
  e.Y = y - 1;
  if (b & 4) e.Mod |= screen::ModShift;
  if (b & 8) e.Mod |= screen::ModAlt;
  if (b & 16) e.Mod |= screen::ModCtrl;
  if (b & 64) {
    if (final != 'M' || b % 4 > 1) return {};
    e.Mouse = b % 4 == 0 ? screen::MouseWheelUp : screen::MouseWheelDown;
    return e;
  }
  // Of the middle button only its press: on X it pastes the primary selection.
  if (b % 4 == 1 && final == 'M' && !(b & 32)) {
    e.Mouse = screen::MouseMiddle;
    return e;
  }
  if (b % 4 != 0) return {};  // the right button, motion with none held, the middle's release
  e.Mouse = final == 'm' ? screen::MouseRelease : (b & 32) ? screen::MouseDrag : screen::MousePress;
  return e;
}

// x10Mouse decodes the old mouse report CSI M and three bytes (button, column, row, each plus
// 32), sent by terminals that ignore the SGR form: as the SGR report it stands for, or nothing.
screen::Event x10Mouse(std::string_view b) {
  // The cast keeps bytes above 127 positive: a column byte of 161 is column 129.
  const int btn = static_cast<unsigned char>(b[0]) - 32;
  const int x = static_cast<unsigned char>(b[1]) - 32, y = static_cast<unsigned char>(b[2]) - 32;
  if (btn < 0 || x < 1 || y < 1) return {};
  if ((btn & 3) == 3 && (btn & 32)) return {};  // motion with no button held
  // The old form reports every release as button 3, without saying which button went up.
  const char final = (btn & 3) == 3 && !(btn & 64) ? 'm' : 'M';
  // sgrMouse drops button 3, so a release is passed on as button 0 with its modifiers kept: 19, a
  // release with Ctrl, becomes 16.
  const int sgrBtn = final == 'm' ? btn & ~3 : btn;
  return sgrMouse(std::to_string(sgrBtn) + ";" + std::to_string(x) + ";" + std::to_string(y),
                  final);
}

// st sends the editing keys as the editing functions they stand for while the keypad is not in
// application mode (which the editor no longer asks for): Delete as "delete a character",
// Insert as "insert mode" and so on. No other terminal sends these, and a terminal's F1 is SS3 P
// or carries a modifier (CSI 1;2P), so a bare CSI P is Delete.
static std::optional<Event> stEditKey(std::string_view params, char final) {
  if (params.empty() && final == 'P') return key(screen::KeyDel);
  if (params.empty() && final == 'L') return key(screen::KeyIns, screen::ModCtrl);
  if (params == "4" && final == 'h') return key(screen::KeyIns);
  if (params == "4" && final == 'l') return key(screen::KeyIns, screen::ModShift);
  if (params == "2" && final == 'K') return key(screen::KeyDel, screen::ModShift);
  return std::nullopt;
}

keyResult csiKey(std::string_view data) {
  if (data.size() > 2 && data[2] == '[') {
    // The Linux console's F1 to F5.
    if (data.size() < 4) return incomplete();
    char c = data[3];
    return {c >= 'A' && c <= 'E' ? key(Key(screen::KeyF1 + (c - 'A'))) : Event{}, 4};
  }
  std::size_t i = 2;
  while (i < data.size() && data[i] >= 48 && data[i] <= 63)
    ++i;
  if (i == 2 && i < data.size() && data[i] == 'M') {
    if (data.size() < 6) return incomplete();
    return {x10Mouse(data.substr(3, 3)), 6};
  }
  // rxvt's Shift ending "$" is an intermediate byte by the rules: after a number it ends the
  // sequence here. After other parameters it is the intermediate of a mode report (CSI ? 2026;2$y).
  if (i < data.size() && data[i] == '$') {
    if (auto n = number(data.substr(2, i - 2))) {
      const numbered k = numberKey(*n);
      return {k.key == screen::KeyNone ? Event{} : key(k.key, k.mod | screen::ModShift), i + 1};
    }
  }
  while (i < data.size() && data[i] >= 32 && data[i] <= 47)
    ++i;
  if (i == data.size()) return incomplete();
  auto final = static_cast<unsigned char>(data[i]);
  if (final < 64 || final > 126) return {rune('[', screen::ModAlt), 2};
  std::size_t used = i + 1;
  std::string_view params = data.substr(2, i - 2);
  if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm')) {
    return {sgrMouse(params.substr(1), char(final)), used};
  }
  // A private marker (CSI ? ..., CSI > ...) begins a terminal's reply to a query, such as its
  // device attributes or its kitty keyboard flags, never a key.
  if (!params.empty() && params[0] >= '<') return {Event{}, used};
  if (final == 'u') return {kittyKey(params), used};
  auto f = splitFields(params);
  if (final == '~' && f.size() == 3 && f[0] == "27") {
    // xterm's modifyOtherKeys: CSI 27 ; mods ; code ~.
    modField m = readMods(f[1]);
    auto code = number(f[2]);
    if (!code || !m.valid || m.release) return {Event{}, used};
    return {codeKey(*code, 0, m.mod), used};
  }
  modField m = f.size() > 1 ? readMods(f[1]) : modField{};
  if (m.release) return {Event{}, used};
  const screen::Mod mod = m.valid ? m.mod : 0;
  if (final == 'Z') return {key(screen::KeyTab, mod | screen::ModShift), used};
  if (auto k = stEditKey(params, char(final))) return {*k, used};
  if (auto k = finalKey(char(final)); k && final != 'M') return {key(*k, mod), used};
  if (final == '~') {
    const numbered k = numberKey(number(f[0]).value_or(0));
    return {k.key == screen::KeyNone ? Event{} : key(k.key, k.mod | mod), used};
  }
  if (auto rm = rxvtMods(char(final))) {
    const numbered k = numberKey(number(f[0]).value_or(0));
    return {k.key == screen::KeyNone ? Event{} : key(k.key, k.mod | *rm), used};
  }
  if (final >= 'a' && final <= 'd' && params.empty()) {
    // rxvt's Shift with the arrows.
    return {key(*finalKey(char(final - 'a' + 'A')), screen::ModShift), used};
  }
  return {Event{}, used};
}

keyResult keyDecoder::paste(std::string_view data) const {
  const std::size_t end = data.find(pasteEnd, pasteStart.size());
  if (end == std::string_view::npos) return incomplete();
  Event e;
  e.Key = screen::KeyPaste;
  // The bytes are taken as they are, so an escape sequence inside pasted text never becomes a key.
  e.Text.assign(data.substr(pasteStart.size(), end - pasteStart.size()));
  return {std::move(e), end + pasteEnd.size()};
}

bool keyDecoder::pasting(std::string_view data) const {
  // Every string starts with an empty one, so an empty start marker would make all data look like
  // a paste.
  if (pasteStart.empty() || pasteEnd.empty()) return false;
  if (data.starts_with(pasteStart)) return paste(data).incomplete;
  // ESC [ alone is Alt+[ after a pause; one byte more and no key sequence of a user's is meant.
  return data.size() > 2 && std::string_view(pasteStart).starts_with(data);
}

bool keyDecoder::replying(std::string_view data) const {
  return data.size() > 2 && data[0] == ESC && (data[1] == 'P' || data[1] == ']') &&
         replyAt(data).shape == replyShape::open;
}

keyResult keyDecoder::one(std::string_view data) const {
  if (!pasteStart.empty() && !pasteEnd.empty() && data.starts_with(pasteStart)) return paste(data);
  if (data[0] != ESC) {
    if (static_cast<unsigned char>(data[0]) >= 128 && endsInsideUTF8(data)) return incomplete();
    return single(data);
  }
  if (data.size() == 1) return incomplete();

  const Event* match = nullptr;
  std::size_t matchLen = 0;
  bool couldArrive = false;
  for (const auto& [seq, ev] : seqs) {
    if (seq.size() <= data.size()) {
      if (seq.size() > matchLen && data.starts_with(seq)) {
        match = &ev;
        matchLen = seq.size();
      }
    } else if (std::string_view(seq).starts_with(data)) {
      couldArrive = true;
    }
  }
  if (match) return {*match, matchLen};

  if (data[1] == ESC) {
    // rxvt sends Alt with a key that has a sequence of its own as ESC and that sequence.
    if (data.size() > 2 && (data[2] == '[' || data[2] == 'O')) {
      keyResult r = one(data.substr(1));
      if (r.incomplete) return r;
      const Key k = r.ev.Key;
      if (k != screen::KeyNone && k != screen::KeyRune && k != screen::KeyMouse &&
          k != screen::KeyPaste && !(r.ev.Mod & screen::ModAlt)) {
        return withAlt(r);
      }
    }
    return {key(screen::KeyEsc), 1};
  }
  if (data[1] == 'P' || data[1] == ']') {
    const replyScan r = replyAt(data);
    if (r.shape == replyShape::whole) return {Event{}, r.len};
    if (r.shape != replyShape::none) return incomplete();
  }
  if (data[1] == 'O') {
    if (data.size() < 3) return incomplete();
    screen::Mod mod = 0;
    std::size_t fin = 2;
    if (data[2] >= '2' && data[2] <= '9') {
      if (data.size() < 4) return incomplete();
      mod = modifiers(data[2] - '0');
      fin = 3;
    }
    if (auto k = finalKey(data[fin])) return {key(*k, mod), fin + 1};
    if (auto e = ss3Only(data[fin]); e && fin == 2) return {*e, 3};
  } else if (data[1] == '[') {
    return csiKey(data);
  }
  if (couldArrive) return incomplete();
  if (static_cast<unsigned char>(data[1]) >= 128 && endsInsideUTF8(data.substr(1))) {
    return incomplete();
  }
  return withAlt(single(data.substr(1)));
}

keyResult keyDecoder::partial(std::string_view data) const {
  // CSI M and nothing after it is st's Ctrl+Delete; an old mouse report cut short is dropped
  // whole: its bytes are no text.
  if (data == "\33[M") return {key(screen::KeyDel, screen::ModCtrl), data.size()};
  if (data.starts_with("\33[M")) return {Event{}, data.size()};
  if (data[0] == ESC && data.size() >= 2 && data[1] != ESC) return withAlt(single(data.substr(1)));
  return single(data);
}

std::size_t keyDecoder::decodeInto(std::vector<screen::Event>& out, std::string_view data,
                                   bool paused) const {
  while (!data.empty()) {
    keyResult r = one(data);
    if (r.incomplete) {
      if (!paused || pasting(data) || replying(data)) break;
      r = partial(data);
    }
    if (r.ev.Key != screen::KeyNone) out.push_back(r.ev);
    data.remove_prefix(r.used);
  }
  return data.size();
}

keyDecoder::decoded keyDecoder::decode(std::string_view data, bool paused) const {
  decoded d;
  std::size_t left = decodeInto(d.events, data, paused);
  // With 2 of 10 bytes left over, the rest starts at byte 8.
  d.rest.assign(data.substr(data.size() - left));
  return d;
}

keyDecoder newKeyDecoder(const Terminfo& ti) {
  keyDecoder d;
  auto add = [&](const char* cap, Event ev) {
    const std::string& s = ti.string(cap);
    // one looks in this table only when data starts with ESC, and a bare ESC must stay free for
    // the Esc key. If two capabilities share a string, the one added later wins.
    if (s.size() > 1 && s[0] == ESC) d.seqs.insert_or_assign(s, ev);
  };
  for (const auto& ck : capKeys)
    add(ck.cap, key(ck.key));
  add("kcbt", key(screen::KeyTab, screen::ModShift));
  d.pasteStart = ti.string("PS");
  d.pasteEnd = ti.string("PE");
  return d;
}

}  // namespace term
