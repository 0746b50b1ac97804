// What eight terminal emulators send for each key, as captured from the real programs
// (data/terminal-keys.txt), decodes to the key that was pressed; where a terminal sends another
// key's bytes, to that key, for a reason the table below gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "event_names.h"
#include "term/keys.h"

namespace term {
namespace {

using Names = std::vector<std::string>;

struct cell {
  std::string terminal;
  std::string bytes;
};
struct capturedRow {
  int n = -1;
  std::string key;
  std::vector<cell> cells;  // the terminals that sent something
};

// The bytes of a cell written as Python writes bytes: b'...' tokens, one or more.
std::string unquote(std::string_view s, bool& ok) {
  std::string out;
  while (!s.empty()) {
    if (s.front() == ' ') {
      s.remove_prefix(1);
      continue;
    }
    if (!s.starts_with("b'")) return ok = false, out;
    std::size_t i = 2;
    for (; i < s.size() && s[i] != '\''; ++i) {
      if (s[i] != '\\') {
        out += s[i];
        continue;
      }
      if (++i == s.size()) return ok = false, out;
      switch (s[i]) {
        case 'x':
          if (i + 2 >= s.size()) return ok = false, out;
          out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
          i += 2;
          break;
        case 'r':
          out += '\r';
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case '\\':
        case '\'':
          out += s[i];
          break;
        default:
          return ok = false, out;
      }
    }
    if (i == s.size()) return ok = false, out;
    s.remove_prefix(i + 1);
  }
  return out;
}

std::string trim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The capture is a table whose columns start where the header line names them.
std::vector<capturedRow> readCapture() {
  const auto path = std::filesystem::path(EDIT_SOURCE_ROOT) / "tests/term/data/terminal-keys.txt";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::vector<std::string> names;
  std::vector<std::size_t> starts;
  std::vector<capturedRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("#   key ")) {
      for (std::size_t at = 4; at < line.size();) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        names.push_back(line.substr(at, end - at));
        starts.push_back(at);
        at = line.find_first_not_of(' ', end);
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    EXPECT_FALSE(names.empty()) << "a row before the header: " << line;
    capturedRow r;
    r.n = std::stoi(line);
    for (std::size_t c = 0; c < starts.size(); ++c) {
      const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : line.size();
      std::string text =
          starts[c] < line.size() ? trim(line.substr(starts[c], end - starts[c])) : "";
      if (c == 0) {
        r.key = text;
        continue;
      }
      if (text == "-") continue;
      bool ok = true;
      std::string bytes = unquote(text, ok);
      EXPECT_TRUE(ok && !bytes.empty()) << "row " << r.n << ", " << names[c] << ": " << text;
      // The recorder's own stop key (Ctrl+] q) follows the last key pressed.
      if (bytes.ends_with("\x1dq")) bytes.resize(bytes.size() - 2);
      r.cells.push_back({names[c], bytes});
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

// The key each row pressed, as its events. Rows 76 to 97 are keypad keys by X key code (see the
// capture's header): 77 to 86 with NumLock on, 88 to 97 with it off, all in keypad application
// mode, which a terminal may still be in although the editor does not ask for it.
const std::vector<std::pair<std::string, Names>> pressed = {
    {"a", {"a"}},
    {"Return", {"Enter"}},
    {"BackSpace", {"Backspace"}},
    {"Delete", {"Del"}},
    {"Tab", {"Tab"}},
    {"shift+Tab", {"Shift+Tab"}},
    {"Escape", {"Esc"}},
    {"Up", {"Up"}},
    {"Down", {"Down"}},
    {"Left", {"Left"}},
    {"Right", {"Right"}},
    {"Home", {"Home"}},
    {"End", {"End"}},
    {"Prior", {"PgUp"}},
    {"Next", {"PgDn"}},
    {"Insert", {"Ins"}},
    {"ctrl+Up", {"Ctrl+Up"}},
    {"ctrl+Down", {"Ctrl+Down"}},
    {"ctrl+Left", {"Ctrl+Left"}},
    {"ctrl+Right", {"Ctrl+Right"}},
    {"ctrl+Home", {"Ctrl+Home"}},
    {"ctrl+End", {"Ctrl+End"}},
    {"shift+Up", {"Shift+Up"}},
    {"shift+Down", {"Shift+Down"}},
    {"shift+Left", {"Shift+Left"}},
    {"shift+Right", {"Shift+Right"}},
    {"shift+Home", {"Shift+Home"}},
    {"shift+End", {"Shift+End"}},
    {"shift+Prior", {"Shift+PgUp"}},
    {"shift+Next", {"Shift+PgDn"}},
    {"ctrl+shift+Left", {"Ctrl+Shift+Left"}},
    {"ctrl+shift+Right", {"Ctrl+Shift+Right"}},
    {"ctrl+shift+Home", {"Ctrl+Shift+Home"}},
    {"ctrl+shift+End", {"Ctrl+Shift+End"}},
    {"ctrl+Insert", {"Ctrl+Ins"}},
    {"shift+Delete", {"Shift+Del"}},
    {"ctrl+Delete", {"Ctrl+Del"}},
    {"F1", {"F1"}},
    {"F2", {"F2"}},
    {"F3", {"F3"}},
    {"F4", {"F4"}},
    {"F5", {"F5"}},
    {"F6", {"F6"}},
    {"F7", {"F7"}},
    {"F8", {"F8"}},
    {"F9", {"F9"}},
    {"F10", {"F10"}},
    {"F11", {"F11"}},
    {"F12", {"F12"}},
    {"shift+F3", {"Shift+F3"}},
    {"alt+F1", {"Alt+F1"}},
    {"alt+f", {"Alt+f"}},
    {"alt+e", {"Alt+e"}},
    {"alt+x", {"Alt+x"}},
    {"alt+BackSpace", {"Alt+Backspace"}},
    {"shift+alt+BackSpace", {"Alt+Shift+Backspace"}},
    {"ctrl+a", {"Ctrl+a"}},
    {"ctrl+c", {"Ctrl+c"}},
    {"ctrl+f", {"Ctrl+f"}},
    {"ctrl+h", {"Ctrl+h"}},
    {"ctrl+i", {"Ctrl+i"}},
    {"ctrl+j", {"Ctrl+j"}},
    {"ctrl+m", {"Ctrl+m"}},
    {"ctrl+q", {"Ctrl+q"}},
    {"ctrl+s", {"Ctrl+s"}},
    {"ctrl+v", {"Ctrl+v"}},
    {"ctrl+x", {"Ctrl+x"}},
    {"ctrl+y", {"Ctrl+y"}},
    {"ctrl+z", {"Ctrl+z"}},
    {"ctrl+shift+s", {"Ctrl+Shift+s"}},
    {"ctrl+shift+z", {"Ctrl+Shift+z"}},
    {"ctrl+Return", {"Ctrl+Enter"}},
    {"shift+Return", {"Shift+Enter"}},
    {"ctrl+space", {"Ctrl+ "}},
    {"ctrl+BackSpace", {"Ctrl+Backspace"}},
    {"Alt_L", {}},
    {"77", {}},  // NumLock
    {"90", {"0"}},
    {"87", {"1"}},
    {"84", {"5"}},
    {"80", {"8"}},
    {"91", {"."}},
    {"104", {"Enter"}},
    {"86", {"+"}},
    {"82", {"-"}},
    {"63", {"*"}},
    {"106", {"/"}},
    {"77", {}},
    {"90", {"Ins"}},
    {"87", {"End"}},
    {"84", {}},  // the centre key has no cursor key of its own
    {"80", {"Up"}},
    {"91", {"Del"}},
    {"104", {"Enter"}},
    {"86", {"+"}},
    {"82", {"-"}},
    {"63", {"*"}},
    {"106", {"/"}},
};

// Where a terminal sends for a key the bytes that some other key sends too, the decoder can only
// give the key those bytes stand for. Each of these is used by some cell of the capture.
struct sameBytes {
  const char* key;
  std::set<std::string> terminals;  // empty: every terminal
  Names got;
  const char* why;
};
const sameBytes aliases[] = {
    // BS is Backspace, which most terminals send as DEL but some as BS, and Ctrl+Backspace.
    {"ctrl+h", {}, {"Backspace"}, "BS"},
    {"ctrl+BackSpace", {}, {"Backspace"}, "BS, or in mlterm DEL"},
    {"ctrl+i", {}, {"Tab"}, "TAB"},
    {"ctrl+m", {}, {"Enter"}, "CR"},
    {"ctrl+Return", {}, {"Enter"}, "CR"},
    {"shift+Return", {}, {"Enter"}, "CR"},
    // A control byte has no room for Shift: Ctrl+Shift+S is Ctrl+S. That is why Save As is
    // never offered as Ctrl+Shift+S where the terminal cannot tell them apart.
    {"ctrl+shift+s", {}, {"Ctrl+s"}, "DC3"},
    {"ctrl+shift+z", {}, {"Ctrl+z"}, "SUB"},
    // LF is Ctrl+J, which the editor binds to a command of its own; alacritty 0.11 sends it for
    // the keypad's Enter.
    {"104", {"alacritty"}, {"Ctrl+j"}, "LF"},
    // With ESC before BS or DEL there is no room for Shift either.
    {"shift+alt+BackSpace", {"alacritty", "st", "kitty", "urxvt"}, {"Alt+Backspace"}, "ESC BS"},
    // mlterm sends Backspace alone with Alt held.
    {"alt+BackSpace", {"mlterm"}, {"Backspace"}, "DEL"},
    {"shift+alt+BackSpace", {"mlterm"}, {"Backspace"}, "DEL"},
    // By default xterm and mlterm set the eighth bit of the character for Alt: the bytes are
    // those of the character 128 above it, which the user could also have typed.
    {"alt+f", {"mlterm", "xterm"}, {"U+00E6"}, "f + 128"},
    {"alt+e", {"mlterm", "xterm"}, {"U+00E5"}, "e + 128"},
    {"alt+x", {"mlterm", "xterm"}, {"U+00F8"}, "x + 128"},
    {"alt+BackSpace", {"xterm"}, {"U+00FF"}, "DEL + 128"},
    {"shift+alt+BackSpace", {"xterm"}, {"U+00FF"}, "DEL + 128"},
    // st sends Ctrl+Home as Home, and Ctrl+Shift+End as End.
    {"ctrl+Home", {"st"}, {"Home"}, "CSI 1 ~"},
    {"ctrl+shift+End", {"st"}, {"End"}, "CSI 4 ~"},
    // urxvt sends Ctrl+Shift with the arrows as Shift alone.
    {"ctrl+shift+Left", {"urxvt"}, {"Shift+Left"}, "CSI d"},
    {"ctrl+shift+Right", {"urxvt"}, {"Shift+Right"}, "CSI c"},
};

// The events for bytes that came in one read, the input pausing after them.
std::vector<screen::Event> decodeAll(const keyDecoder& dec, const std::string& bytes) {
  auto a = dec.decode(bytes, false);
  auto b = dec.decode(a.rest, true);
  EXPECT_EQ(b.rest, "");
  a.events.insert(a.events.end(), b.events.begin(), b.events.end());
  return a.events;
}

TEST(TerminalCapture, EveryTerminalsKeysDecodeToTheKeyPressed) {
  const auto rows = readCapture();
  ASSERT_EQ(rows.size(), pressed.size());
  // The terminal description's sequences change nothing: the decoder knows them all itself.
  const keyDecoder decoders[] = {newKeyDecoder(ANSI()), newKeyDecoder(Terminfo{})};
  std::set<const sameBytes*> used;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& [key, want] = pressed[i];
    ASSERT_EQ(rows[i].key, key) << "row " << rows[i].n;
    const bool altPressed = key.find("alt+") != std::string::npos;
    for (const auto& c : rows[i].cells) {
      for (const auto& dec : decoders) {
        const auto events = decodeAll(dec, c.bytes);
        const Names got = termtest::names(events);
        const std::string where =
            "row " + std::to_string(rows[i].n) + " " + key + ", " + c.terminal;
        const sameBytes* alias = nullptr;
        for (const auto& a : aliases) {
          if (key == a.key && (a.terminals.empty() || a.terminals.contains(c.terminal)) &&
              got == a.got) {
            alias = &a;
          }
        }
        if (alias) {
          used.insert(alias);
        } else {
          EXPECT_EQ(got, want) << where;
        }
        for (const auto& e : events) {
          EXPECT_FALSE(e.Key == screen::KeyRune && (e.Mod & screen::ModAlt) && !altPressed)
              << where << ": " << termtest::name(e);
        }
      }
    }
  }
  for (const auto& a : aliases) {
    EXPECT_TRUE(used.contains(&a)) << "no cell sends " << a.key << " as " << a.why;
  }
}

}  // namespace
}  // namespace term
