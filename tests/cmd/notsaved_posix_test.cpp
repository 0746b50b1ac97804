/*
 * Checks the lines printed when the editor ends with unsaved changes, and the recovery command
 * they offer. Each expected command is compared as text, then split into words by a real shell and
 * passed to switches, so the quoting and the option parsing must agree on the same file name. The
 * messages are checked separately, by writing them to a string stream.
 */
#include "cmd/edit/notsaved.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "cmd/edit/cli.h"
#include "support/temp_dir.h"

namespace shell {
namespace {

// The -- stands before names that would otherwise be read as options, while /x is expected to pass
// without it. The ? in /? is quoted as well, since a shell treats it as a wildcard.
TEST(NotSaved, TheCommandCanBePastedAsItIs) {
  const struct {
    std::string file, command;
  } cases[] = {
      {"notes.txt", "edit /RECOVER notes.txt"},
      {"/home/me/notes.txt", "edit /RECOVER /home/me/notes.txt"},
      {"my notes.txt", "edit /RECOVER 'my notes.txt'"},
      {"it's.txt", "edit /RECOVER 'it'\\''s.txt'"},
      {"$HOME;rm -rf x`y`", "edit /RECOVER '$HOME;rm -rf x`y`'"},
      {"-x", "edit /RECOVER -- -x"},
      {"--", "edit /RECOVER -- --"},
      {"/b", "edit /RECOVER -- /b"},
      {"/?", "edit /RECOVER -- '/?'"},
      {"/x", "edit /RECOVER /x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recoverCommand(c.file), c.command) << c.file;
    // The command as a shell and the editor's own command line read it: the same file.
    const std::string words = c.command.substr(5);
    // The loop prints each word on its own line after the shell has removed the quotes, so
    // 'it'\''s.txt' comes back as it's.txt. One line per word works only because no name in this
    // table holds a newline.
    FILE* sh = ::popen(("for a in " + words + "; do printf '%s\\n' \"$a\"; done").c_str(), "r");
    ASSERT_NE(sh, nullptr);
    std::vector<std::string> args;
    char line[512];
    while (std::fgets(line, sizeof line, sh)) {
      std::string a = line;
      a.pop_back();
      args.push_back(a);
    }
    ::pclose(sh);
    std::ostringstream out, err;
    const parsed p = switches(args, out, err);
    EXPECT_FALSE(p.stop) << c.file;
    EXPECT_TRUE(p.opts.Recover) << c.file;
    EXPECT_EQ(p.file, c.file);
  }
}

// A name with control characters is printed with escapes, in quotes that a shell of today (bash
// here; zsh, ksh and POSIX 2024 shells alike) reads back as that very name.
TEST(NotSaved, ANameWithControlCharactersIsEscapedAndStillReadBack) {
  const struct {
    std::string file, command;
  } cases[] = {
      {"a\x1b]0;owned\x07.txt", "edit /RECOVER $'a\\x1b]0;owned\\x07.txt'"},
      {"it's\n\\x.txt", "edit /RECOVER $'it\\'s\\n\\\\x.txt'"},
      {"-\x9b", "edit /RECOVER -- $'-\\x9b'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recoverCommand(c.file), c.command);
    // bash prints each word back with a zero byte after it, which no file name holds.
    testsupport::TempDir dir;
    // popen starts sh, which may not know the $'...' form, so the words go into a script that bash
    // is told to run.
    dir.put("words.sh", "printf '%s\\0' " + c.command.substr(5) + "\n");
    FILE* sh = ::popen(("bash " + dir / "words.sh").c_str(), "r");
    ASSERT_NE(sh, nullptr);
    std::string got;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, sh)) > 0;)
      got.append(buf, n);
    ::pclose(sh);
    std::vector<std::string> args;
    // A word ends at its zero byte: for the last case these lie at 8, 11 and 14, giving /RECOVER,
    // -- and the two-byte name.
    for (std::size_t at = 0, nul; (nul = got.find('\0', at)) != std::string::npos; at = nul + 1)
      args.push_back(got.substr(at, nul - at));
    std::ostringstream out, err;
    const parsed p = switches(args, out, err);
    EXPECT_EQ(p.file, c.file) << c.command;
  }
}

TEST(NotSaved, SaysWhetherTheChangesCanBeHadBack) {
  const struct {
    std::string file;
    // Whether a recovery copy was kept: ok leads to the command, or to the bare message when there
    // is no name, and an error adds its text, escaped, in place of the command.
    base::Status kept;
    std::string line;
  } cases[] = {
      {"a b.txt", base::ok,
       "edit: the changes were not saved: edit /RECOVER 'a b.txt' gets them back\n"},
      {"a.txt", base::fail("no copy could be kept: create /c/x.ter: No space left on device"),
       "edit: the changes were not saved and are lost: no copy could be kept: create /c/x.ter: No "
       "space left on device\n"},
      {"", base::ok, "edit: the changes were not saved\n"},
      {"b.txt", base::fail("no copy could be kept: create /c/\x1b[2J.ter: No space left on device"),
       "edit: the changes were not saved and are lost: no copy could be kept: create "
       "/c/\\x1b[2J.ter: No space left on device\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    notSaved(err, c.file, c.kept);
    EXPECT_EQ(err.str(), c.line);
  }
}

}  // namespace
}  // namespace shell
