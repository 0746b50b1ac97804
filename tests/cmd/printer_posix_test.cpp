// Printing through stand-in print commands put on the search path of a temporary folder.
#include "cmd/edit/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cmd/print_text.h"
#include "support/env_scope.h"
#include "support/temp_dir.h"

namespace shell {
namespace {

using testsupport::EnvScope;
using testsupport::TempDir;

class PrinterTest : public testing::Test {
 protected:
  PrinterTest() { EXPECT_EQ(::mkdir(bin().c_str(), 0755), 0); }

  std::string bin() const { return dir / "bin"; }

  // command puts an executable shell script named name in the search path's folder.
  std::string command(const std::string& name, const std::string& body, mode_t mode = 0755) {
    const std::string path = bin() + "/" + name;
    dir.put("bin/" + name, "#!/bin/sh\n" + body + "\n");
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }

  std::string printedWith(const std::unique_ptr<editor::Printer>& p) {
    auto* cmd = dynamic_cast<cmdPrinter*>(p.get());
    return cmd ? cmd->cmd : "(none)";
  }

  TempDir dir;
  // Only the temporary folder is searched, so the machine's own print commands stay out of it.
  EnvScope path{"PATH", bin()};
};

TEST_F(PrinterTest, FindsLprBeforeLp) {
  EXPECT_EQ(newPrinter(), nullptr);
  const std::string lp = command("lp", "exit 0");
  EXPECT_EQ(printedWith(newPrinter()), lp);
  const std::string lpr = command("lpr", "exit 0");
  EXPECT_EQ(printedWith(newPrinter()), lpr);
}

TEST_F(PrinterTest, SkipsWhatCannotRunAndRelativeFolders) {
  command("lpr", "exit 0", 0644);
  ASSERT_EQ(::mkdir((dir / "bin/lp").c_str(), 0755), 0);
  EXPECT_EQ(newPrinter(), nullptr);

  // An empty or relative entry of the search path would run a program from the current folder.
  ASSERT_EQ(::rmdir((dir / "bin/lp").c_str()), 0);
  const std::string lp = command("lp", "exit 0");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  {
    EnvScope relative("PATH", ":.:bin");
    EXPECT_EQ(newPrinter(), nullptr);
  }
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(printedWith(newPrinter()), lp);
}

TEST_F(PrinterTest, PrintGivesTheTextOnStandardInput) {
  const std::string out = dir / "printed";
  command("lpr", "test $# -eq 0 || exit 9\n/bin/cat > '" + out + "'");
  auto printer = newPrinter();
  ASSERT_NE(printer, nullptr);
  const std::string text = textToPrint();
  EXPECT_TRUE(printer->Print(text));
  EXPECT_TRUE(dir.get("printed") == text);
}

TEST_F(PrinterTest, ALargeTextGoesWholeAndTheEditorHearsHowFarItHasGot) {
  // The command holds the text up before it reads any, and after it has read all of it and
  // closed its output takes a while to end: the editor hears of both waits.
  const std::string out = dir / "printed";
  command("lpr", "/bin/sleep 0.5\n/bin/cat > '" + out + "'\nexec >/dev/null 2>&1\n/bin/sleep 0.5");
  std::string text(8 << 20, '\0');  // 8 MB of every byte value
  std::uint32_t seed = 1;
  for (char& c : text) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 24);
  }
  std::vector<std::uint64_t> told;
  auto st = newPrinter()->PrintTold(text, [&](std::uint64_t sent) { told.push_back(sent); });
  ASSERT_TRUE(st) << st.error().text;
  EXPECT_TRUE(dir.get("printed") == text);

  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_LE(told.back(), text.size());
  // In steps of a block or so as the text goes, not once at the end.
  std::uint64_t before = 0;
  for (std::uint64_t sent : told) {
    EXPECT_LT(sent - before, 2 * sentBlock);
    before = sent;
  }
  const auto heard = [&](auto pred) { return std::count_if(told.begin(), told.end(), pred); };
  EXPECT_GE(heard([&](std::uint64_t s) { return s == text.size(); }), 2) << "while it ends";
  EXPECT_GE(heard([&](std::uint64_t s) { return s > 0 && s == told.front(); }), 2)
      << "while it holds the text up";
}

TEST_F(PrinterTest, ACommandThatTalksBeforeReadingDoesNotBlock) {
  // 200 kB of output before the first byte of input is read fills both pipes.
  command("lpr",
          "i=0; while [ $i -lt 4000 ]; do echo 'progress report of fifty bytes, more or less'; "
          "i=$((i+1)); done\n/bin/cat > /dev/null");
  EXPECT_TRUE(newPrinter()->Print(std::string(1 << 20, 'x')));
}

TEST_F(PrinterTest, ACommandThatReadsNothingDoesNotEndTheEditor) {
  command("lpr", "exit 0");
  EXPECT_TRUE(newPrinter()->Print(std::string(1 << 20, 'x')));
  command("lpr", "exit 4");
  EXPECT_EQ(newPrinter()->Print(std::string(1 << 20, 'x')).error().text, "lpr: exit status 4");
}

TEST_F(PrinterTest, Failures) {
  const struct {
    const char* script;
    const char* want;
  } cases[] = {
      {"echo '  lpr: The printer or class does not exist.' >&2\necho more\nexit 1",
       "lpr: lpr: The printer or class does not exist.\nmore"},
      {"/bin/cat >/dev/null; exit 3", "lpr: exit status 3"},
      {"echo; exit 2", "lpr: exit status 2"},
      {"kill -KILL $$", "lpr: signal: Killed"},
  };
  for (const auto& c : cases) {
    command("lpr", c.script);
    auto st = newPrinter()->Print("text\n");
    ASSERT_FALSE(st) << c.script;
    EXPECT_EQ(st.error().text, c.want);
  }
}

TEST_F(PrinterTest, ACommandThatCannotStart) {
  const std::string lp = command("lp", "exit 0");
  ASSERT_EQ(::unlink(lp.c_str()), 0);
  auto st = cmdPrinter(lp).Print("x");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, "lp: can't start " + lp + ": No such file or directory");
}

}  // namespace
}  // namespace shell
