/*
 * Builds the table of key codes from constant tables and the alphabet, and sets it as text for the
 * help viewer. KeyCodes crosses the cursor keys with the modifiers, copies the rows written out
 * whole, and computes the Ctrl letters by rule before correcting them from the exceptions.
 * keyCodesTopic calls it, turns the fields into words with showSeq, showVK and showWeb, and pads
 * them into columns. An empty string or a 0 stands for what is not sent, and the show functions
 * make a dash of it. The rows are built anew on each call, so no state is kept.
 */
#include "editor/ui/keycodes.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace editor {

namespace {

using screen::Key;
using screen::Mod;

// Octal escapes: a hex escape would swallow a following letter such as the f of ESC f.
struct CursorKey {
  std::string_view name;
  Key key;
  std::string_view seq;
  std::uint16_t vk;
  std::string_view web;  // also the physical key's name
};

// The sequences end either in a letter or in a tilde, and modifiedSeq tells the two shapes apart
// by that last byte alone.
constexpr CursorKey cursorKeys[] = {
    {"Up", screen::KeyUp, "\033[A", 38, "ArrowUp"},
    {"Down", screen::KeyDown, "\033[B", 40, "ArrowDown"},
    {"Right", screen::KeyRight, "\033[C", 39, "ArrowRight"},
    {"Left", screen::KeyLeft, "\033[D", 37, "ArrowLeft"},
    {"Home", screen::KeyHome, "\033[H", 36, "Home"},
    {"End", screen::KeyEnd, "\033[F", 35, "End"},
    {"PgUp", screen::KeyPgUp, "\033[5~", 33, "PageUp"},
    {"PgDn", screen::KeyPgDn, "\033[6~", 34, "PageDown"},
    {"Ins", screen::KeyIns, "\033[2~", 45, "Insert"},
    {"Del", screen::KeyDel, "\033[3~", 46, "Delete"},
};

struct Modifier {
  std::string_view prefix;
  Mod mod;
  int param;  // the m of ESC [ 1 ; m X: 1 + 1 for Shift + 4 for Ctrl
};

// The order here is the order of the rows after each cursor key. For Shift+Ctrl the parameter is 1
// + 1 + 4 = 6.
constexpr Modifier modifiers[] = {
    {"Shift+", screen::ModShift, 2},
    {"Ctrl+", screen::ModCtrl, 5},
    {"Shift+Ctrl+", screen::ModShift | screen::ModCtrl, 6},
};

struct Fixed {
  std::string_view name;
  Key key;
  Mod mod;
  // Set only with KeyRune, and in lower case even with Shift: Ctrl+Shift+S has U's'.
  char32_t rune;
  // An octal escape takes at most three digits, so "\0330" for Alt+0 is ESC and then the character
  // 0.
  std::string_view seq;
  std::uint16_t vk;
  std::int32_t chr;
  std::string_view web;
  std::string_view webCode;
  std::string_view note;
};

constexpr Mod Shift = screen::ModShift, Ctrl = screen::ModCtrl, Alt = screen::ModAlt;

constexpr Fixed otherKeys[] = {
    {"Enter", screen::KeyEnter, 0, 0, "\r", 13, 13, "Enter", "Enter", ""},
    {"Ctrl+Enter", screen::KeyEnter, Ctrl, 0, "", 13, 10, "Enter", "Enter",
     "Most terminals send Enter. Ctrl+J does the same."},
    {"Tab", screen::KeyTab, 0, 0, "\t", 9, 9, "Tab", "Tab", ""},
    {"Shift+Tab", screen::KeyTab, Shift, 0, "\033[Z", 9, 9, "Tab", "Tab", ""},
    {"Backspace", screen::KeyBackspace, 0, 0, "\177", 8, 8, "Backspace", "Backspace",
     "Some terminals send Ctrl+H (08h) for it; Scribbly takes both."},
    {"Alt+Backspace", screen::KeyBackspace, Alt, 0, "\033\177", 8, 8, "Backspace", "Backspace",
     "Undo."},
    {"Esc", screen::KeyEsc, 0, 0, "\033", 27, 27, "Escape", "Escape",
     "Alone: the menu bar. A terminal sends Esc alone when no more bytes come in 25 ms."},
    {"F1", screen::KeyF1, 0, 0, "\033OP", 112, 0, "F1", "F1", ""},
    {"F3", screen::KeyF3, 0, 0, "\033OR", 114, 0, "F3", "F3", ""},
    {"Shift+F3", screen::KeyF3, Shift, 0, "\033[1;2R", 114, 0, "F3", "F3", ""},
    {"F10", screen::KeyF10, 0, 0, "\033[21~", 121, 0, "F10", "F10", "The menu bar, as Esc."},
    {"Alt+F1", screen::KeyF1, Alt, 0, "\033[1;3P", 112, 0, "F1", "F1", "Back, in Help."},
};

// The keys a terminal cannot send as they are, and Alt with a letter or digit.
constexpr Fixed lastKeys[] = {
    {"Ctrl+Shift+S", screen::KeyRune, Shift | Ctrl, U's', "", 83, 19, "S", "KeyS",
     "Most terminals send Ctrl+S. Use Ctrl+K,S for Save As."},
    {"Ctrl+Shift+Z", screen::KeyRune, Shift | Ctrl, U'z', "", 90, 26, "Z", "KeyZ",
     "Most terminals send Ctrl+Z. Use Ctrl+Y for Redo."},
    {"Alt+F", screen::KeyRune, Alt, U'f', "\033f", 70, 102, "f", "KeyF",
     "Esc and the letter at once. A Mac's Option+F is \"\u0192\"; Scribbly takes it as Alt+F "
     "where F is a hotkey."},
    {"Alt+X", screen::KeyRune, Alt, U'x', "\033x", 88, 120, "x", "KeyX",
     "Exit, in the modern keys."},
    {"Alt+0", screen::KeyRune, Alt, U'0', "\0330", 48, 48, "0", "Digit0",
     "Go to bookmark 0, in the modern keys; also Alt+1 to Alt+3."},
    {"Alt", screen::KeyAltTap, 0, 0, "", 0, 0, "Alt", "AltLeft",
     "Alt pressed and let go with no key between: the menu bar. A terminal cannot send it: use "
     "Esc or F10."},
};

// Control letters that differ from the rule: taken by a terminal for another key, or by the
// system on the way.
struct ControlException {
  // Upper case, to match the loop over the alphabet in KeyCodes.
  char letter;
  bool noSeq;
  bool noWeb;
  std::string_view note;
};

// Q and S set neither flag: they keep the computed codes and gain only a note.
constexpr ControlException controlExceptions[] = {
    {'H', true, false, "Most terminals send Backspace. Use Ctrl+R for Replace."},
    {'I', true, false, "Most terminals send Tab."},
    {'M', true, false, "Most terminals send Enter."},
    {'Q', false, false,
     "A serial console (9front's, in QEMU) keeps it as XON and sends nothing: use Ctrl+K,Q. "
     "vt(1) in a rio window sends it."},
    {'S', false, false,
     "A serial console (9front's, in QEMU) keeps it as XOFF and sends nothing: use Ctrl+K,D. "
     "vt(1) in a rio window sends it."},
    {'V', false, true,
     "In a browser Ctrl+V (and Cmd+V) is the browser's paste: the page pastes its text as "
     "Shift+Ins does, with no permission asked."},
};

screen::Event event(Key key, Mod mod, char32_t rune = 0) {
  screen::Event e;
  e.Key = key;
  e.Mod = mod;
  e.Rune = std::int32_t(rune);
  return e;
}

// The values go in by position, in the order of KeyCode's fields. Two strings exchanged here would
// still compile.
KeyCode fixedRow(const Fixed& f) {
  return {std::string(f.name), event(f.key, f.mod, f.rune), std::string(f.seq), f.vk, f.chr,
          std::string(f.web),  std::string(f.webCode),      std::string(f.note)};
}

// The parameter goes before a final tilde, or after an added 1 before a final letter: with 5, ESC
// [ 5 ~ becomes ESC [ 5 ; 5 ~, and ESC [ A becomes ESC [ 1 ; 5 A. The base must not be empty,
// since its last byte is read.
std::string modifiedSeq(std::string_view base, int param) {
  char buf[32];
  if (base.ends_with('~')) {
    std::snprintf(buf, sizeof buf, "%.*s;%d~", int(base.size() - 1), base.data(), param);
  } else {
    std::snprintf(buf, sizeof buf, "\033[1;%d%c", param, base.back());
  }
  return buf;
}

// Relies on the order of the Key enumerators: the cursor and editing keys must lie between KeyUp
// and KeyDel.
bool isCursorKey(Key k) {
  return k >= screen::KeyUp && k <= screen::KeyDel;
}

}  // namespace

std::vector<KeyCode> KeyCodes() {
  std::vector<KeyCode> rows;
  // 10 cursor keys in 4 forms, 12 fixed rows, 26 letters and 6 last rows: 40 + 12 + 26 + 6 = 84.
  rows.reserve(84);
  for (const auto& c : cursorKeys) {
    const KeyCode base{std::string(c.name),
                       event(c.key, 0),
                       std::string(c.seq),
                       c.vk,
                       0,
                       std::string(c.web),
                       std::string(c.web),
                       ""};
    rows.push_back(base);
    for (const auto& m : modifiers) {
      // The copy keeps the virtual-key code and both browser names, which modifiers leave as they
      // are for these keys.
      KeyCode row = base;
      row.Name = std::string(m.prefix) + base.Name;
      row.Event.Mod = m.mod;
      row.Seq = modifiedSeq(base.Seq, m.param);
      rows.push_back(std::move(row));
    }
  }
  for (const auto& f : otherKeys)
    rows.push_back(fixedRow(f));
  for (char upper = 'A'; upper <= 'Z'; ++upper) {
    // The control code of a letter is its place in the alphabet: J gives 10, the line feed. It
    // serves both as the byte sent and as the character code.
    const int n = upper - 'A' + 1;
    const char lower = char(upper - 'A' + 'a');
    // Windows gives a letter key the code of its upper-case ASCII letter, 65 for A.
    KeyCode row{"Ctrl+" + std::string(1, upper),
                event(screen::KeyRune, screen::ModCtrl, char32_t(lower)),
                std::string(1, char(n)),
                std::uint16_t(upper),
                n,
                std::string(1, lower),
                "Key" + std::string(1, upper),
                ""};
    for (const auto& x : controlExceptions) {
      if (x.letter != upper) continue;
      // Only the terminal's bytes go; the virtual-key and character codes stay, so Ctrl+H still
      // carries 8.
      if (x.noSeq) row.Seq.clear();
      if (x.noWeb) row.Web.clear(), row.WebCode.clear();
      row.Note = x.note;
    }
    rows.push_back(std::move(row));
  }
  for (const auto& f : lastKeys)
    rows.push_back(fixedRow(f));
  return rows;
}

std::string showSeq(std::string_view seq) {
  if (seq.empty()) return "-";
  std::string out;
  for (const char ch : seq) {
    // Plain char may be signed. Without the cast a byte above 127 would be negative and pass for a
    // control code below.
    const auto b = static_cast<unsigned char>(ch);
    if (!out.empty()) out += ' ';
    // 27, 13 and 9 need cases of their own, or the default would write them as ^[, ^M and ^I. 127
    // is not below 32 and would go out raw.
    switch (b) {
      case 27:
        out += "ESC";
        break;
      case 13:
        out += "CR";
        break;
      case 9:
        out += "TAB";
        break;
      case 127:
        out += "DEL";
        break;
      default:
        // Caret notation: 1 + 64 is 65, so Ctrl+A shows as ^A.
        if (b < 32) {
          out += '^';
          out += char(b + 64);
        } else {
          out += ch;
        }
    }
  }
  return out;
}

// Small codes are padded to two digits: 13 gives 0D and 38 gives 26. The largest value, FFFF, fits
// the buffer with room to spare.
std::string showVK(std::uint16_t vk) {
  if (vk == 0) return "-";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", unsigned(vk));
  return buf;
}

std::string showWeb(std::string_view web) {
  return web.empty() ? "-" : std::string(web);
}

std::string keyCodesTopic() {
  // The opening paragraph keeps the reference's own words and line breaks. Two of its lines are
  // longer than the 71 columns the other topics keep to; at 74 they still end inside the help
  // window's frame on an 80-column screen.
  std::string text =
      "What each key is on a terminal (bytes), in the Windows console (virtual-\n"
      "key code, in hex) and in a browser. KEYCODES.md has the notes. A dash: the\n"
      "key cannot be sent there.\n"
      "\n"
      "A terminal sends Alt and a key as ESC and the key, and no Alt alone:\n"
      "use Esc or F10 for the menu bar. Shift, Alt, Ctrl add to a cursor key:\n"
      "ESC [ 1 ; m D, m = 1 + Shift 1 + Alt 2 + Ctrl 4.\n"
      "\n"
      "Only terminals that speak the kitty keyboard protocol or xterm's\n"
      "modifyOtherKeys (xterm, kitty, foot, WezTerm, ghostty, recent\n"
      "alacritty, iTerm2, tmux with extended keys) send Ctrl+H, Ctrl+I,\n"
      "Ctrl+M, Ctrl+Enter, Ctrl+Shift+letters and Shift+Alt+Backspace apart\n"
      "from the keys they look like (Backspace, Tab, Enter, Ctrl+S); for the\n"
      "other terminals the table has a dash, and the menus offer other keys.\n"
      "\n";
  const auto line = [&](std::string_view key, std::string_view term, std::string_view cons,
                        std::string_view web) {
    text += "  ";
    // The browser's column is last and is not padded, so lines end without spaces; it starts after
    // 2 + 15 + 17 + 5 = 39 characters. The max matters for a cell wider than its column: a
    // negative count turned into size_t would be enormous.
    for (const auto& [s, width] : {std::pair{key, 14}, {term, 16}, {cons, 4}}) {
      text += s;
      text.append(std::size_t(std::max(0, width - int(s.size()))), ' ');
      text += ' ';
    }
    text += web;
    text += '\n';
  };
  line("Key", "Terminal", "Cons", "Web");
  // Skipping the three modified forms of the ten cursor keys leaves 54 of the 84 rows. Shift+Tab
  // and Shift+F3 stay, as they are not cursor keys.
  for (const auto& k : KeyCodes()) {
    // Modified cursor keys follow the rule of the second paragraph.
    if (isCursorKey(k.Event.Key) && (k.Event.Mod & (screen::ModShift | screen::ModCtrl))) continue;
    line(k.Name, showSeq(k.Seq), showVK(k.VK), showWeb(k.Web));
  }
  text += "\n    <Keyboard>    <Terminals>";
  return text;
}

}  // namespace editor
