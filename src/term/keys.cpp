/*
 * Turns the bytes of a terminal into key, mouse and paste events. decodeInto asks one for the
 * event at the front of the data, removes the bytes it used and goes on. For data that starts with
 * ESC, one tries a paste, then the terminal description's own sequences, then the SS3 and CSI
 * forms, and last Alt with a character. A sequence cut short stays with the caller until more
 * bytes come, or until a pause lets partial decode it by force. newKeyDecoder fills the sequence
 * table and the paste markers; decoding just reads them.
 */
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

// The last byte of an SS3 sequence that no CSI sequence ends in: the numeric keypad in
// application mode types its characters (KP1 is "1", never Alt+O and q), and rxvt sends
// Ctrl with the arrows this way.
std::optional<Event> ss3Only(char b) {
  // 'p' to 'y' lie in the order of the digits: 's' is 3 past 'p' and gives '3'.
  if (b >= 'p' && b <= 'y') return rune(U'0' + char32_t(b - 'p'));
  switch (b) {
    case 'j':
      return rune('*');
    case 'k':
      return rune('+');
    case 'l':
      return rune(',');
    case 'm':
      return rune('-');
    case 'n':
      return rune('.');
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

// The first number of a CSI sequence ending in "~".
Key numberKey(std::int64_t n) {
  // Indexed by the number itself, so the KeyNone gaps must stay: 15 is F5, 16 is no key and 17 is
  // F6.
  static constexpr std::array<Key, 25> keys = {
      screen::KeyNone, screen::KeyHome, screen::KeyIns,  screen::KeyDel, screen::KeyEnd,
      screen::KeyPgUp, screen::KeyPgDn, screen::KeyHome, screen::KeyEnd, screen::KeyNone,
      screen::KeyNone, screen::KeyF1,   screen::KeyF2,   screen::KeyF3,  screen::KeyF4,
      screen::KeyF5,   screen::KeyNone, screen::KeyF6,   screen::KeyF7,  screen::KeyF8,
      screen::KeyF9,   screen::KeyF10,  screen::KeyNone, screen::KeyF11, screen::KeyF12,
  };
  return n >= 0 && n < std::int64_t(keys.size()) ? keys[n] : screen::KeyNone;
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
    // The count is checked before the store, so a fourth field ends the decoding instead of
    // writing past v.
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
  // Reports count columns and rows from 1, events from 0.
  e.X = x - 1;
  e.Y = y - 1;
  if (b & 4) e.Mod |= screen::ModShift;
  if (b & 8) e.Mod |= screen::ModAlt;
  if (b & 16) e.Mod |= screen::ModCtrl;
  // 64 marks the wheel: 64 is up and 65 down, while 66 and 67 give no event.
  if (b & 64) {
    if (final != 'M' || b % 4 > 1) return {};
    e.Mouse = b % 4 == 0 ? screen::MouseWheelUp : screen::MouseWheelDown;
    return e;
  }
  if (b % 4 != 0) return {};  // middle or right button, or motion with none held
  // The final byte tells a release, and 32 marks motion: button 0 with 'M' is a press, 32 with 'M'
  // a drag.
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

keyResult csiKey(std::string_view data) {
  if (data.size() > 2 && data[2] == '[') {
    // The Linux console's F1 to F5.
    if (data.size() < 4) return incomplete();
    char c = data[3];
    // Relies on F1 to F5 having consecutive values: 'C' adds 2 and gives F3.
    return {c >= 'A' && c <= 'E' ? key(Key(screen::KeyF1 + (c - 'A'))) : Event{}, 4};
  }
  // Parameter bytes (48 to 63) come first, then intermediate bytes (32 to 47), then the final
  // byte; i walks over each group in turn.
  std::size_t i = 2;
  while (i < data.size() && data[i] >= 48 && data[i] <= 63)
    ++i;
  // The three bytes behind a bare CSI M belong to the report and must be used with it, or they
  // would be decoded as typed text.
  if (i == 2 && i < data.size() && data[i] == 'M') {
    if (data.size() < 6) return incomplete();
    return {x10Mouse(data.substr(3, 3)), 6};
  }
  // rxvt's Shift ending "$" is an intermediate byte by the rules: it ends the sequence here.
  if (i < data.size() && data[i] == '$') {
    // A missing or malformed number becomes 0, which the table maps to KeyNone.
    const Key k = numberKey(number(data.substr(2, i - 2)).value_or(0));
    return {k == screen::KeyNone ? Event{} : key(k, screen::ModShift), i + 1};
  }
  while (i < data.size() && data[i] >= 32 && data[i] <= 47)
    ++i;
  if (i == data.size()) return incomplete();
  auto final = static_cast<unsigned char>(data[i]);
  // This byte can't end a sequence, so just ESC [ is used, as Alt+[, and the bytes behind it are
  // decoded afresh.
  if (final < 64 || final > 126) return {rune('[', screen::ModAlt), 2};
  std::size_t used = i + 1;
  std::string_view params = data.substr(2, i - 2);
  if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm')) {
    return {sgrMouse(params.substr(1), char(final)), used};
  }
  auto semi = params.find(';');
  std::string_view first = params.substr(0, semi);
  screen::Mod mod = 0;
  // The second field holds the modifiers and a third is cut off: ESC [ 1;5C has 5 and becomes
  // Ctrl+Right.
  if (semi != std::string_view::npos) {
    std::string_view second = params.substr(semi + 1);
    second = second.substr(0, second.find(';'));
    mod = modifiers(number(second).value_or(0));
  }
  if (final == 'Z') return {key(screen::KeyTab, mod | screen::ModShift), used};
  // finalKey also serves SS3, where 'M' is Enter; a CSI sequence ending in 'M' must not type one.
  if (auto k = finalKey(char(final)); k && final != 'M') return {key(*k, mod), used};
  if (final == '~') {
    Key k = numberKey(number(first).value_or(0));
    return {k == screen::KeyNone ? Event{} : key(k, mod), used};
  }
  // Here the ending itself names the modifiers, so mod is not used: ESC [ 5^ is Ctrl+PgUp.
  if (auto m = rxvtMods(char(final))) {
    Key k = numberKey(number(first).value_or(0));
    return {k == screen::KeyNone ? Event{} : key(k, *m), used};
  }
  if (final >= 'a' && final <= 'd' && params.empty()) {
    // rxvt's Shift with the arrows.
    return {key(*finalKey(char(final - 'a' + 'A')), screen::ModShift), used};
  }
  // Well formed but unknown: the bytes are used up so that they don't appear as typed characters.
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

keyResult keyDecoder::one(std::string_view data) const {
  // Tested before the key sequences, or the marker would be taken for one and the pasted text for
  // typing.
  if (!pasteStart.empty() && !pasteEnd.empty() && data.starts_with(pasteStart)) return paste(data);
  if (data[0] != ESC) {
    if (static_cast<unsigned char>(data[0]) >= 128 && endsInsideUTF8(data)) return incomplete();
    return single(data);
  }
  // A lone ESC is the Esc key or the start of a sequence; a pause settles it, through partial.
  if (data.size() == 1) return incomplete();

  const Event* match = nullptr;
  std::size_t matchLen = 0;
  bool couldArrive = false;
  // The longest entry that fits wins. An entry that could still arrive is just noted: it holds
  // back neither a match nor the SS3 and CSI forms below.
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

  // The second ESC may begin a sequence of its own: ESC ESC [ A is Esc, then Up.
  if (data[1] == ESC) return {key(screen::KeyEsc), 1};
  if (data[1] == 'O') {
    if (data.size() < 3) return incomplete();
    screen::Mod mod = 0;
    std::size_t fin = 2;
    // A digit here is a modifier number: ESC O 5 C is Ctrl+Right and uses 4 bytes.
    if (data[2] >= '2' && data[2] <= '9') {
      if (data.size() < 4) return incomplete();
      mod = modifiers(data[2] - '0');
      fin = 3;
    }
    if (auto k = finalKey(data[fin])) return {key(*k, mod), fin + 1};
    // The keypad forms take no modifier digit. What fits neither table falls through to Alt: ESC O
    // z is Alt+O, then z.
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
  // An old mouse report cut short is dropped whole: its bytes are no text.
  if (data.starts_with("\33[M")) return {Event{}, data.size()};
  // After a pause ESC [ 1 becomes Alt+[, and decodeInto then decodes the 1 by itself.
  if (data[0] == ESC && data.size() >= 2 && data[1] != ESC) return withAlt(single(data.substr(1)));
  return single(data);
}

std::size_t keyDecoder::decodeInto(std::vector<screen::Event>& out, std::string_view data,
                                   bool paused) const {
  while (!data.empty()) {
    keyResult r = one(data);
    if (r.incomplete) {
      // An unfinished paste outlasts a pause; forcing it would break the text up into keys.
      if (!paused || pasting(data)) break;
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
