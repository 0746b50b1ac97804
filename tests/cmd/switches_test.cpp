/*
 * Checks how a command line becomes a parsed result: the file to open, the options, the starting
 * place, and whether to stop and with which exit code. Tables of argument lists are run through
 * switches() with fresh string streams, so the exact text on each stream can be compared. Code 0
 * with a stop means that something was printed on request, and code 2 means that the arguments
 * were refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

#include "cmd/edit/cli.h"
#include "editor/release.h"

namespace shell {
namespace {

// One command line and its outcome, shared by the general table and the table of refusals.
struct Case {
  std::vector<std::string> args;
  std::string file;
  int code;
  bool stop;
  std::string err;  // standard error, exactly
};

TEST(Switches, Table) {
  // A refused option puts its own line first and then the whole usage text, all on standard error.
  // The prefix matters: -G is refused while /G passes, and /h passes without printing the help
  // that -h prints.
  const std::string unknownG = std::string("edit: unknown option -G\n") + usage;
  const Case cases[] = {
      {{}, "", 0, false, ""},
      {{"a.txt"}, "a.txt", 0, false, ""},
      {{"a", "b"}, "", 2, true, "edit: Scribbly edits one file: a and b given\n"},
      {{"--", "-x"}, "-x", 0, false, ""},
      {{"a", "--", "b", "c"}, "b", 0, false, ""},
      {{"a", "--"}, "a", 0, false, ""},
      {{"/x"}, "/x", 0, false, ""},
      {{"-"}, "-", 0, false, ""},
      {{"-G"}, "", 2, true, unknownG},
      {{"/G", "/h", "-B"}, "", 0, false, ""},
      {{"-G", "a", "b"}, "", 2, true, unknownG},  // reading stops at the first stop
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    const parsed p = switches(c.args, out, err);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(p.stop, c.stop) << where;
    EXPECT_EQ(p.code, c.code) << where;
    // After a stop the file is not compared, so the empty name in those rows is only a filler.
    if (!c.stop) {
      EXPECT_EQ(p.file, c.file) << where;
    }
    EXPECT_EQ(err.str(), c.err) << where;
    EXPECT_EQ(out.str(), "") << where;
  }
}

TEST(Switches, SetOptionsInAnyCase) {
  std::ostringstream out, err;
  parsed p = switches({"/NoHi", "-b", "/r", "-RECOVER", "/wordstar", "f"}, out, err);
  EXPECT_TRUE(p.opts.NoHi);
  EXPECT_TRUE(p.opts.Mono);
  EXPECT_TRUE(p.opts.ReadOnly);
  EXPECT_TRUE(p.opts.Recover);
  // None of these switches concerns line ends, so the default has to come through unchanged.
  EXPECT_EQ(p.opts.CRLF, newDocumentCRLF);
  EXPECT_TRUE(p.opts.KeysSet);
  EXPECT_EQ(p.opts.Keys, editor::KeysWordStar);
  p = switches({"-wordstar", "/MODERN"}, out, err);
  EXPECT_EQ(p.opts.Keys, editor::KeysModern);  // the later key switch wins
  EXPECT_FALSE(p.stop);
}

TEST(Switches, PrintingSwitchesStopWithZero) {
  // In the last row -zz follows a switch that already stops, and must change neither the code nor
  // standard error.
  const std::vector<std::string> help[] = {{"/?"}, {"-h"}, {"--HELP"}, {"-help", "-zz"}};
  for (const auto& args : help) {
    std::ostringstream out, err;
    const parsed p = switches(args, out, err);
    EXPECT_TRUE(p.stop);
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(out.str(), usage);
    EXPECT_EQ(err.str(), "");
  }
  std::ostringstream out, err;
  const parsed p = switches({"--version", "-x"}, out, err);
  EXPECT_TRUE(p.stop);
  EXPECT_EQ(p.code, 0);
  // Only the start of the line is fixed; what follows the version and the space may vary, up to a
  // final newline.
  EXPECT_TRUE(out.str().starts_with("scribbly version: " + std::string(editor::appVersion) + " "))
      << out.str();
  EXPECT_EQ(out.str().back(), '\n');
}

// +LINE[:COL] and "-": where the document opens, and what it is read from.
TEST(Switches, PlaceAndStandardInput) {
  // A line and col of 0 mean that no place was given. A given place counts from 1, so +0:0 comes
  // out as 1 and 1, and +12 alone gets column 1.
  struct Place {
    std::vector<std::string> args;
    std::string file;
    bool fromStdin;
    int line, col;
  };
  // A line number too large for an int is clamped to this value instead of wrapping or being
  // refused.
  const int big = std::numeric_limits<int>::max();
  const Place cases[] = {
      {{"+12", "f"}, "f", false, 12, 1},
      {{"+12:7", "f"}, "f", false, 12, 7},
      {{"+12,7", "f"}, "f", false, 12, 7},  // nano's form
      {{"f", "+3"}, "f", false, 3, 1},      // after the name too
      {{"+1", "+9:2", "f"}, "f", false, 9, 2},
      {{"+0:0", "f"}, "f", false, 1, 1},
      {{"+99999999999999999999", "f"}, "f", false, big, 1},
      {{"-"}, "-", true, 0, 0},
      {{"+2", "-"}, "-", true, 2, 1},
      {{"--", "-"}, "-", false, 0, 0},  // a file named "-"
      {{"-", "--", "g"}, "g", false, 0, 0},
      {{"./-"}, "./-", false, 0, 0},
      {{"--", "+5"}, "+5", false, 0, 0},  // a file named "+5"
      {{"./+5"}, "./+5", false, 0, 0},
      {{"+x"}, "+x", false, 0, 0},  // no digit: a name, as before
      {{"+"}, "+", false, 0, 0},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    const parsed p = switches(c.args, out, err);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_FALSE(p.stop) << where << err.str();
    EXPECT_EQ(p.file, c.file) << where;
    EXPECT_EQ(p.fromStdin, c.fromStdin) << where;
    EXPECT_EQ(p.line, c.line) << where;
    EXPECT_EQ(p.col, c.col) << where;
    EXPECT_EQ(err.str(), "") << where;
  }
}

// A plus sign followed by a digit commits the argument to being a place, so +12x is an error here
// while +x above is a file name.
TEST(Switches, BadPlaceOrStandardInputStopWithTwo) {
  const Case cases[] = {
      {{"+12x", "f"},
       "",
       2,
       true,
       "edit: +12x is no place in the file: +LINE or +LINE:COLUMN, from 1\n"},
      {{"+3:", "f"},
       "",
       2,
       true,
       "edit: +3: is no place in the file: +LINE or +LINE:COLUMN, from 1\n"},
      {{"+3:4:5"},
       "",
       2,
       true,
       "edit: +3:4:5 is no place in the file: +LINE or +LINE:COLUMN, from 1\n"},
      {{"-", "f"}, "", 2, true, "edit: Scribbly edits one file: - and f given\n"},
      {{"/RECOVER", "-"},
       "",
       2,
       true,
       "edit: /RECOVER needs the name of a file, not - (standard input)\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    const parsed p = switches(c.args, out, err);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_TRUE(p.stop) << where;
    EXPECT_EQ(p.code, c.code) << where;
    EXPECT_EQ(err.str(), c.err) << where;
  }
}

TEST(Usage, IsFourteenLines) {
  // Newlines are counted, so the last line must end in one too: without it the count would be 13.
  EXPECT_EQ(std::count(usage, usage + std::strlen(usage), '\n'), 14);
}

}  // namespace
}  // namespace shell
