/*
 * Checks the key table that KeyCodes() returns and the help text that keyCodesTopic() returns. One
 * test walks the table by position and so pins the order of its rows; the others look rows up by
 * name and compare their bytes, codes and notes with literal values. The functions that format
 * single columns are tested by themselves before the whole topic. The last test reads KEYCODES.md
 * under EDIT_SOURCE_ROOT, so it needs the source tree at run time.
 */
#include "editor/ui/keycodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/utf8.h"

namespace editor {
namespace {

using screen::Event;

Event ev(screen::Key key, screen::Mod mod = 0, char32_t rune = 0) {
  Event e;
  e.Key = key;
  e.Mod = mod;
  e.Rune = std::int32_t(rune);
  return e;
}

// Returns a reference into rows, so the caller must keep the vector in a named variable. With
// duplicate names the first row wins.
const KeyCode& find(const std::vector<KeyCode>& rows, std::string_view name) {
  for (const auto& r : rows) {
    if (r.Name == name) return r;
  }
  // Records the failure without ending the test; the empty row returned below lets the caller's
  // remaining checks go on.
  ADD_FAILURE() << "no row " << name;
  // Static, so that the reference is still valid after the return.
  static const KeyCode none;
  return none;
}

// Blank lines stay as empty strings, but a newline at the very end adds no extra element; the row
// count in the topic test depends on both.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    out.push_back(l);
  return out;
}

TEST(KeyCodes, RowsInOrder) {
  const auto rows = KeyCodes();
  // 10 cursor keys in 4 variants make 40, then 12 named keys, 26 letters and 6 last rows: 84. A
  // wrong size must end the test here, because the code below indexes without checking.
  ASSERT_EQ(rows.size(), 84u);

  const std::string cursor[] = {"Up",  "Down", "Right", "Left", "Home",
                                "End", "PgUp", "PgDn",  "Ins",  "Del"};
  const std::string prefixes[] = {"", "Shift+", "Ctrl+", "Shift+Ctrl+"};
  // Parallel to prefixes: the same m picks the name's prefix and the event's modifiers.
  const screen::Mod mods[] = {0, screen::ModShift, screen::ModCtrl,
                              screen::ModShift | screen::ModCtrl};
  std::size_t i = 0;
  for (const auto& name : cursor) {
    // The plain key heads its group of four, and the inner loop moves i on to the next group: Up
    // is row 0, Down row 4. The variants are compared with this row, so its own codes are not
    // checked against fixed values here.
    const KeyCode& base = rows[i];
    for (int m = 0; m < 4; ++m, ++i) {
      EXPECT_EQ(rows[i].Name, prefixes[m] + name);
      EXPECT_EQ(rows[i].Event, ev(base.Event.Key, mods[m])) << rows[i].Name;
      EXPECT_EQ(rows[i].VK, base.VK) << rows[i].Name;
      EXPECT_EQ(rows[i].Web, base.Web) << rows[i].Name;
      EXPECT_EQ(rows[i].WebCode, base.Web) << rows[i].Name;
      EXPECT_EQ(rows[i].Char, 0) << rows[i].Name;
      EXPECT_EQ(rows[i].Note, "") << rows[i].Name;
    }
  }
  // i is 40 at this point; these names take it to 52 and the letters to 78.
  for (const char* name : {"Enter", "Ctrl+Enter", "Tab", "Shift+Tab", "Backspace", "Alt+Backspace",
                           "Esc", "F1", "F3", "Shift+F3", "F10", "Alt+F1"}) {
    EXPECT_EQ(rows[i++].Name, name);
  }
  for (char c = 'A'; c <= 'Z'; ++c)
    EXPECT_EQ(rows[i++].Name, std::string("Ctrl+") + c);
  for (const char* name : {"Ctrl+Shift+S", "Ctrl+Shift+Z", "Alt+F", "Alt+X", "Alt+0", "Alt"}) {
    EXPECT_EQ(rows[i++].Name, name);
  }
}

TEST(KeyCodes, GeneratedSequences) {
  const auto rows = KeyCodes();
  // The modifier number is 1 + Shift 1 + Ctrl 4, so Shift+Ctrl gives 6. Keys ending in a letter
  // need a 1 before it, as in ESC [ 1 ; 6 F, while those ending in ~ already have a number of
  // their own, as in ESC [ 3 ; 6 ~. A plain key has no modifier number.
  const std::pair<std::string, std::string> cases[] = {
      {"Up", "\033[A"},           {"Shift+Up", "\033[1;2A"},       {"Ctrl+Up", "\033[1;5A"},
      {"Ctrl+Home", "\033[1;5H"}, {"Shift+Ctrl+End", "\033[1;6F"}, {"Shift+PgUp", "\033[5;2~"},
      {"Ctrl+PgDn", "\033[6;5~"}, {"Shift+Ctrl+Del", "\033[3;6~"},
  };
  for (const auto& [name, seq] : cases)
    EXPECT_EQ(find(rows, name).Seq, seq) << name;
}

TEST(KeyCodes, ControlLetters) {
  const auto rows = KeyCodes();
  const KeyCode& a = find(rows, "Ctrl+A");
  // The event carries the small letter, although the virtual-key code is that of the capital, 65.
  EXPECT_EQ(a.Event, ev(screen::KeyRune, screen::ModCtrl, U'a'));
  EXPECT_EQ(a.Seq, "\x01");
  EXPECT_EQ(a.VK, 65);
  EXPECT_EQ(a.Char, 1);
  EXPECT_EQ(a.Web, "a");
  EXPECT_EQ(a.WebCode, "KeyA");
  EXPECT_EQ(a.Note, "");

  const KeyCode& z = find(rows, "Ctrl+Z");
  EXPECT_EQ(z.Seq, "\x1a");
  EXPECT_EQ(z.VK, 90);
  EXPECT_EQ(z.Char, 26);

  // These control codes are 8, 9 and 13, the same bytes as Backspace, Tab and Enter, so the rows
  // have no sequence and a note instead.
  for (const char* name : {"Ctrl+H", "Ctrl+I", "Ctrl+M"}) {
    EXPECT_EQ(find(rows, name).Seq, "") << name;
    EXPECT_NE(find(rows, name).Note, "") << name;
  }
  EXPECT_EQ(find(rows, "Ctrl+Q").Seq, "\x11");
  // Looks only for the flow control name, which leaves the rest of the note free to change.
  EXPECT_NE(find(rows, "Ctrl+Q").Note.find("XON"), std::string::npos);
  EXPECT_NE(find(rows, "Ctrl+S").Note.find("XOFF"), std::string::npos);
  // The terminal byte exists, 22 for the 22nd letter, but both browser fields are empty and the
  // note must not be.
  const KeyCode& v = find(rows, "Ctrl+V");
  EXPECT_EQ(v.Seq, "\x16");
  EXPECT_EQ(v.Web, "");
  EXPECT_EQ(v.WebCode, "");
  EXPECT_NE(v.Note, "");
}

TEST(KeyCodes, KeysATerminalCannotSend) {
  const auto rows = KeyCodes();
  EXPECT_EQ(find(rows, "Ctrl+Shift+S").Event,
            ev(screen::KeyRune, screen::ModShift | screen::ModCtrl, U's'));
  EXPECT_EQ(find(rows, "Alt+0").Event, ev(screen::KeyRune, screen::ModAlt, U'0'));
  // An octal escape takes at most three digits, so this is ESC followed by the character 0.
  EXPECT_EQ(find(rows, "Alt+0").Seq, "\0330");
  EXPECT_EQ(find(rows, "Alt+F").Seq, "\033f");
  // Alt alone is a key of its own, without the Alt modifier set.
  EXPECT_EQ(find(rows, "Alt").Event, ev(screen::KeyAltTap));
  EXPECT_EQ(find(rows, "Alt+Backspace").Seq, "\033\177");
  EXPECT_EQ(find(rows, "Ctrl+Enter").Char, 10);
}

TEST(KeyCodes, Columns) {
  // ESC, CR, TAB and DEL are shown by name, other control bytes as ^ and the character 64 higher:
  // 0x1f becomes ^_, since 0x5f is the underscore. The NUL case is built with a count because a
  // literal would convert to an empty string, which shows as a dash.
  const std::pair<std::string, std::string> seqs[] = {
      {"", "-"},
      {"\033[1;5A", "ESC [ 1 ; 5 A"},
      {std::string(1, '\0'), "^@"},
      {"\x01\x1f", "^A ^_"},
      {"\r\t\x7f", "CR TAB DEL"},
      {"\033OP", "ESC O P"},
      {" ", " "},
  };
  for (const auto& [in, want] : seqs)
    EXPECT_EQ(showSeq(in), want);
  EXPECT_EQ(showVK(0), "-");
  // Hex in capitals, padded to two digits; 121 is 7 * 16 + 9, hence 79 below.
  EXPECT_EQ(showVK(13), "0D");
  EXPECT_EQ(showVK(121), "79");
  EXPECT_EQ(showVK(0x1a2b), "1A2B");
  EXPECT_EQ(showWeb(""), "-");
  EXPECT_EQ(showWeb("ArrowUp"), "ArrowUp");
}

TEST(KeyCodesTopic, Text) {
  const auto text = keyCodesTopic();
  const auto all = lines(text);
  ASSERT_GE(all.size(), 12u);
  const std::vector<std::string> head(all.begin(), all.begin() + 17);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "What each key is on a terminal (bytes), in the Windows console (virtual-",
                      "key code, in hex) and in a browser. KEYCODES.md has the notes. A dash: the",
                      "key cannot be sent there.",
                      "",
                      "A terminal sends Alt and a key as ESC and the key, and no Alt alone:",
                      "use Esc or F10 for the menu bar. Shift, Alt, Ctrl add to a cursor key:",
                      "ESC [ 1 ; m D, m = 1 + Shift 1 + Alt 2 + Ctrl 4.",
                      "",
                      "Only terminals that speak the kitty keyboard protocol or xterm's",
                      "modifyOtherKeys (xterm, kitty, foot, WezTerm, ghostty, recent",
                      "alacritty, iTerm2, tmux with extended keys) send Ctrl+H, Ctrl+I,",
                      "Ctrl+M, Ctrl+Enter, Ctrl+Shift+letters and Shift+Alt+Backspace apart",
                      "from the keys they look like (Backspace, Tab, Enter, Ctrl+S); for the",
                      "other terminals the table has a dash, and the menus offer other keys.",
                      "",
                      "  Key            Terminal         Cons Web",
                      "  Up             ESC [ A          26   ArrowUp",
                  }));
  // The text ends without a newline, so the line of links is the last element of all.
  EXPECT_TRUE(text.ends_with(
      "\n  Alt            -                -    Alt\n\n    <Keyboard>    <Terminals>"));

  // The rows run from the heading to the blank line before the links.
  const std::size_t rows = all.size() - 15 - 1 - 2;
  EXPECT_EQ(rows, 54u);

  for (const char* want : {
           "  Down           ESC [ B          28   ArrowDown",
           "  Enter          CR               0D   Enter",
           "  F10            ESC [ 2 1 ~      79   F10",
           "  Ctrl+H         -                48   h",
           "  Ctrl+V         ^V               56   -",
           "  Ctrl+Shift+S   -                53   S",
           "  Alt+Backspace  ESC DEL          08   Backspace",
       }) {
    // Compares whole lines, so the padding between the columns is checked too.
    EXPECT_NE(std::find(all.begin(), all.end(), want), all.end()) << want;
  }
  // Only cursor keys lose their modified rows, as the introduction gives the rule for them;
  // Shift+Tab and Shift+F3 must stay.
  EXPECT_EQ(text.find("Shift+Up"), std::string::npos);
  EXPECT_EQ(text.find("Ctrl+Del"), std::string::npos);
  EXPECT_NE(text.find("  Shift+Tab "), std::string::npos);
  EXPECT_NE(text.find("  Shift+F3 "), std::string::npos);

  // The help window shows text from its third column; at 80 columns the frame stands at the
  // 80th, so a line may take 76 columns.
  for (const auto& l : all) {
    // Decoded first, so that a character of several bytes counts once.
    EXPECT_LE(base::utf8::decode(l).size(), 76u) << l;
  }
}

// KEYCODES.md explains every note to users; a note changed here must be changed there.
TEST(KeyCodes, EveryNoteIsInKeycodesMd) {
  const auto path = std::filesystem::path(EDIT_SOURCE_ROOT) / "KEYCODES.md";
  std::ifstream in(path);
  // Ends the test if the file cannot be opened; otherwise every note would be reported as well.
  ASSERT_TRUE(in) << path;
  std::stringstream doc;
  doc << in.rdbuf();
  for (const auto& k : KeyCodes()) {
    if (k.Note.empty()) continue;
    // The note must appear verbatim, so a line break inside it in the document makes this fail.
    EXPECT_NE(doc.str().find(k.Note), std::string::npos) << k.Name;
  }
}

}  // namespace
}  // namespace editor
