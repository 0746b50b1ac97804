/*
 * Checks the two things a user is told when edits were not saved: the command that gets them back,
 * and the message around it. Each command is compared as text, then split by a real shell and
 * handed to switches, so quoting and option parsing must both lead back to the original name.
 */
#include "cmd/edit/notsaved.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "cmd/edit/cli.h"

namespace shell {
namespace {

TEST(NotSaved, TheCommandCanBePastedAsItIs) {
  // "/b" needs "--" since it would be read as a switch, while "/x" is no switch and goes as it is.
  // "/?" is quoted too, as ? is a pattern character to the shell.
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
    // With "edit " cut off, the shell removes the quotes and prints one word per line, so 'my
    // notes.txt' arrives as a single argument.
    FILE* sh = ::popen(("for a in " + words + "; do printf '%s\\n' \"$a\"; done").c_str(), "r");
    ASSERT_NE(sh, nullptr);
    std::vector<std::string> args;
    char line[512];
    while (std::fgets(line, sizeof line, sh)) {
      std::string a = line;
      // fgets keeps the newline that printf added; left in, it would become part of the name.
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

TEST(NotSaved, SaysWhetherTheChangesCanBeHadBack) {
  const struct {
    std::string file;
    base::Status kept;
    std::string line;
  } cases[] = {
      {"a b.txt", base::ok,
       "edit: the changes were not saved: edit /RECOVER 'a b.txt' gets them back\n"},
      {"a.txt", base::fail("no copy could be kept: create /c/x.ter: No space left on device"),
       "edit: the changes were not saved and are lost: no copy could be kept: create /c/x.ter: No "
       "space left on device\n"},
      {"", base::ok, "edit: the changes were not saved\n"},
  };
  // An empty name gets no command even though the copy was kept, as there is no name to put in it.
  for (const auto& c : cases) {
    std::ostringstream err;
    notSaved(err, c.file, c.kept);
    EXPECT_EQ(err.str(), c.line);
  }
}

}  // namespace
}  // namespace shell
