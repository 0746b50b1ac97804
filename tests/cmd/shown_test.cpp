#include "cmd/edit/shown.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {
namespace {

TEST(Shown, WritesWhatATerminalWouldActOnAsEscapes) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"/home/me/notes.txt", "/home/me/notes.txt"},
      {"", ""},
      // Printed, these would set the window's title, ring, and clear the line.
      {"a\x1b]0;owned\x07.txt", "a\\x1b]0;owned\\x07.txt"},
      {"\x1b[2K\x1b[1A", "\\x1b[2K\\x1b[1A"},
      {"tab\there\nline\rret", "tab\\there\\nline\\rret"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      // C1 controls as characters (CSI is U+009B), and as lone bytes that are not UTF-8.
      {"c1\xc2\x9b"
       "2J",
       "c1\\xc2\\x9b2J"},
      {"bad\x9b"
       "2J\xff",
       "bad\\x9b2J\\xff"},
      // A right-to-left override would show "exe.txt" as "txt.exe".
      {"report\xe2\x80\xaetxt.exe", "report\\xe2\\x80\\xaetxt.exe"},
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},
      // Letters of any script, and the backslash and quotes of a name, are shown as they are.
      {"Zürich ファイル \xf0\x9f\x93\x84.txt", "Zürich ファイル \xf0\x9f\x93\x84.txt"},
      {"C:\\a 'b' \"c\"", "C:\\a 'b' \"c\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(c.text), c.shown) << c.shown;
    EXPECT_EQ(needsEscape(c.text), c.text != c.shown) << c.shown;
  }
}

TEST(Shown, DollarQuotedEscapesTheQuoteAndTheBackslashToo) {
  EXPECT_EQ(dollarQuoted("a\x1b]0;x\x07 it's \\n"), "$'a\\x1b]0;x\\x07 it\\'s \\\\n'");
}

}  // namespace
}  // namespace shell
