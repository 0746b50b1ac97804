#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "cmd/edit/cli.h"

namespace shell {
namespace {

struct Case {
  std::vector<std::string> args;
  std::string file;
  int code;
  bool stop;
  std::string err;  // standard error, exactly
};

TEST(Switches, Table) {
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
  EXPECT_EQ(p.opts.CRLF, newDocumentCRLF);
  EXPECT_TRUE(p.opts.KeysSet);
  EXPECT_EQ(p.opts.Keys, editor::KeysWordStar);
  p = switches({"-wordstar", "/MODERN"}, out, err);
  EXPECT_EQ(p.opts.Keys, editor::KeysModern);  // the later key switch wins
  EXPECT_FALSE(p.stop);
}

TEST(Switches, PrintingSwitchesStopWithZero) {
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
  EXPECT_EQ(out.str().rfind("scribbly version: 0.1.0.1697", 0), 0u) << out.str();
  EXPECT_EQ(out.str().back(), '\n');
}

TEST(Usage, IsFourteenLines) {
  EXPECT_EQ(std::count(usage, usage + std::strlen(usage), '\n'), 14);
}

}  // namespace
}  // namespace shell
