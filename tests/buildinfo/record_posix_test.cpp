// Runs the build's record writer (src/buildinfo/record.cmake) on small made-up source trees, with
// the cmake and git of a POSIX build machine.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace buildinfo {
namespace {

namespace fs = std::filesystem;

// The script itself is run from the source tree, whose root the build passes in as
// EDIT_SOURCE_ROOT.
const fs::path script = fs::path(EDIT_SOURCE_ROOT) / "src" / "buildinfo" / "record.cmake";

// A file that cannot be opened reads as empty text, so a missing record shows up as a failed
// search in the test.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of its statement, so the text is on file before the
// next command reads it.
void spit(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// The result is the raw status of std::system, not an exit code: compare it with 0 only.
int run(const std::string& command) {
  return std::system(command.c_str());
}

// Gives each test a small tree with two modules, base and term. The output directory lies beside
// the tree, not in it, so the record never counts as a change of the checkout.
class Record : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time apart; what an
    // earlier process with the same id left behind is removed first.
    dir = fs::path(testing::TempDir()) /
          ("record-" + std::to_string(getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ec;
    fs::remove_all(dir, ec);
    src = dir / "tree";
    out = dir / "out" / "record.cpp";
    spit(src / "src" / "base" / "a.cpp", "int a;\n");
    spit(src / "src" / "term" / "b.cpp", "int b;\n");
    spit(dir / "out" / "sources.txt", (src / "src" / "base" / "a.cpp").string() + "\n");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Writes the record as the build does; epoch is SOURCE_DATE_EPOCH, or empty for the clock.
  std::string write(const std::string& epoch) {
    // A SOURCE_DATE_EPOCH set around the test run must not leak in, so it is removed when the
    // clock is wanted.
    const std::string env =
        epoch.empty() ? "env -u SOURCE_DATE_EPOCH " : "env SOURCE_DATE_EPOCH=" + epoch + " ";
    // The definitions have to come before -P, or cmake would not hand them to the script.
    const std::string command =
        env + "cmake -DSOURCE_DIR='" + src.string() + "' -DOUT='" + out.string() +
        "' -DGIT=git -DMODULE_ROOT=example.org/x" + " -DMODULES=base,term -DSOURCES='" +
        (dir / "out" / "sources.txt").string() + "' -P '" + script.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(run(command), 0) << command;
    return slurp(out);
  }

  // The options supply the identity a commit needs and switch off signing and hooks, so the
  // settings of the user who runs the tests do not decide the outcome.
  int git(const std::string& args) {
    const std::string config =
        "-c user.name=t -c user.email=t@example.org -c init.defaultBranch=main "
        "-c commit.gpgsign=false -c core.hooksPath=/dev/null ";
    return run("cd '" + src.string() + "' && git " + config + args + " >/dev/null 2>&1");
  }

  fs::path dir, src, out;
};

TEST_F(Record, CopyWithoutGit) {
  // 1893456000 seconds are 21915 days, which is 2030-01-01T00:00:00Z. Without a checkout the
  // modules are still listed, but there are no vcs settings and the stamp is empty.
  const std::string text = write("1893456000");
  EXPECT_NE(text.find("\"example.org/x\""), std::string::npos);
  EXPECT_NE(text.find("{\"example.org/x/base\", \"(devel)\", std::nullopt}"), std::string::npos);
  EXPECT_NE(text.find("{\"example.org/x/term\", \"(devel)\", std::nullopt}"), std::string::npos);
  EXPECT_EQ(text.find("vcs."), std::string::npos);
  EXPECT_NE(text.find("ownStamp() { return \"\"; }"), std::string::npos);
  EXPECT_NE(text.find("ownBuilt() { return \"2030-01-01T00:00:00Z\"; }"), std::string::npos);
}

// An unchanged record keeps its file untouched, so an idle build compiles and links nothing.
TEST_F(Record, UnchangedFactsLeaveTheFileAlone) {
  const std::string first = write("");
  const auto stamp = fs::last_write_time(out);
  // Two runs within one second could write the same text, so the modification time is compared as
  // well.
  EXPECT_EQ(write(""), first);
  EXPECT_EQ(fs::last_write_time(out), stamp);

  // A source newer than the record means a new link, and a new build time with it.
  fs::last_write_time(out, stamp - std::chrono::hours(1));
  write("");
  EXPECT_GT(fs::last_write_time(out), stamp - std::chrono::hours(1));

  // The record is newer than its source again, yet a given epoch must still replace the time taken
  // from the clock.
  const std::string reproducible = write("1893456000");
  EXPECT_NE(reproducible.find("2030-01-01T00:00:00Z"), std::string::npos);
}

TEST_F(Record, Checkout) {
  if (run("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no git";
  ASSERT_EQ(git("init -q ."), 0);
  ASSERT_EQ(git("add src/base"), 0);
  // The --date option sets the author's date, while the committer's date still comes from the
  // clock, so the test looks for vcs.time without a value.
  ASSERT_EQ(git("commit -q -m base --date=2030-01-01T00:00:00Z"), 0);

  std::string text = write("1893456000");
  EXPECT_NE(text.find("{\"vcs.revision\", \""), std::string::npos);
  EXPECT_NE(text.find("{\"vcs.time\", \""), std::string::npos);
  // src/term is not committed yet: the tree has changes, but base has none of its own.
  EXPECT_NE(text.find("{\"vcs.modified\", \"true\"}"), std::string::npos);
  // Only a module with a commit gets an entry in the stamp, so term is missing until it is
  // committed below.
  EXPECT_NE(text.find("example.org/x/base="), std::string::npos);
  EXPECT_EQ(text.find("example.org/x/term="), std::string::npos);
  EXPECT_EQ(text.find("+\"; }"), std::string::npos);

  ASSERT_EQ(git("add src/term"), 0);
  ASSERT_EQ(git("commit -q -m term"), 0);
  text = write("1893456000");
  EXPECT_NE(text.find("{\"vcs.modified\", \"false\"}"), std::string::npos);
  EXPECT_NE(text.find("example.org/x/term="), std::string::npos);

  // An edit without a commit is enough to mark both the tree and the module.
  spit(src / "src" / "term" / "b.cpp", "int b2;\n");
  text = write("1893456000");
  EXPECT_NE(text.find("{\"vcs.modified\", \"true\"}"), std::string::npos);
  EXPECT_NE(text.find("+\"; }"), std::string::npos) << "term, last in the stamp, has changes";
}

}  // namespace
}  // namespace buildinfo

#endif
