// The recovery copies that OSFiles keeps on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "base/sha256.h"
#include "editor/files/osfiles.h"
#include "support/env_scope.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ElementsAre;
using testsupport::EnvScope;
using testsupport::TempDir;

// Follows links, as stat does. A failed stat is recorded as a test failure and yields 0, since st
// starts zeroed, so the caller goes on.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Works out the file stem apart from the store, so a change in its naming scheme shows up here:
// the first 16 bytes of the SHA-256 of the absolute path, as 32 lowercase hex digits. A byte of 10
// gives "0a", not "a".
std::string stemOf(const std::string& abs) {
  const base::Sha256Digest d = base::sha256(abs);
  std::string s;
  for (int i = 0; i < 16; ++i) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", d[i]);
    s += buf;
  }
  return s;
}

// The folder does not exist when a test starts, so the first save has to make both of its levels.
// dir must stay declared before files, whose initializer uses it.
class RecoveryStoreTest : public testing::Test {
 protected:
  TempDir dir;
  OSFiles files{dir / "cache/recovery"};
};

TEST_F(RecoveryStoreTest, SaveWritesTheCopyAndItsNameFile) {
  const std::string doc = dir / "notes.txt";
  ASSERT_TRUE(files.SaveRecovery(doc, "changed\r\n"));

  const std::string stem = stemOf(doc);
  // The match is exact, so a temporary file left behind by the save would fail it too.
  EXPECT_THAT(dir.names("cache/recovery"),
              ElementsAre(stem + ".owner", stem + ".path", stem + ".ter"));
  EXPECT_EQ(dir.get("cache/recovery/" + stem + ".ter"), "changed\r\n");
  EXPECT_EQ(dir.get("cache/recovery/" + stem + ".path"), doc);
  EXPECT_EQ(modeOf(dir / "cache/recovery"), 0700);
  EXPECT_EQ(modeOf(dir / "cache"), 0700);
  EXPECT_EQ(modeOf(dir / ("cache/recovery/" + stem + ".ter")), 0600);
  EXPECT_EQ(modeOf(dir / ("cache/recovery/" + stem + ".path")), 0600);
  EXPECT_EQ(modeOf(dir / ("cache/recovery/" + stem + ".owner")), 0600);

  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), "changed\r\n");
  ASSERT_TRUE(files.SaveRecovery(doc, "again"));
  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), "again");
  // The second save replaced the three files and added none.
  EXPECT_EQ(dir.names("cache/recovery").size(), 3u);
}

TEST_F(RecoveryStoreTest, RelativeAndAbsoluteNamesShareOneCopy) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // sub is not created here: the dots are resolved in the text of the path, which leaves the
  // working folder plus /doc.txt. The stem is hashed from that absolute form, so every spelling
  // has to be reduced to it first.
  ASSERT_TRUE(files.SaveRecovery("./sub/../doc.txt", "x"));
  EXPECT_EQ(files.LoadRecovery(std::string(cwd) + "/doc.txt").value_or("?"), "x");
  auto paths = files.recoveryPath("doc.txt");
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->abs, std::string(cwd) + "/doc.txt");
  EXPECT_EQ(paths->copy, dir / ("cache/recovery/" + stemOf(paths->abs) + ".ter"));
}

TEST_F(RecoveryStoreTest, NamesDifferingInCaseHaveTheirOwnCopies) {
  ASSERT_TRUE(files.SaveRecovery("/x/notes.txt", "lower"));
  ASSERT_TRUE(files.SaveRecovery("/x/NOTES.TXT", "upper"));
  EXPECT_EQ(files.LoadRecovery("/x/notes.txt").value_or("?"), "lower");
  EXPECT_EQ(files.LoadRecovery("/x/NOTES.TXT").value_or("?"), "upper");
}

TEST_F(RecoveryStoreTest, RemoveDeletesBothAndAbsenceIsNoError) {
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", "x"));
  EXPECT_TRUE(files.RemoveRecovery("/x/a.txt"));
  // The owner file has to go as well, or the folder would not be empty.
  EXPECT_TRUE(dir.names("cache/recovery").empty());
  EXPECT_TRUE(files.RemoveRecovery("/x/a.txt"));
  auto gone = files.LoadRecovery("/x/a.txt");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, base::ErrorKind::NotExist);
}

TEST_F(RecoveryStoreTest, ListsNamesWithCopiesInNameOrder) {
  auto none = files.RecoveryFiles();
  ASSERT_TRUE(none) << "a folder never created lists nothing";
  EXPECT_TRUE(none->empty());

  for (const char* doc : {"/docs/one.txt", "/docs/two.txt", "/docs/three.txt"}) {
    ASSERT_TRUE(files.SaveRecovery(doc, "x"));
  }
  // A name file whose copy is gone is not listed.
  ASSERT_EQ(std::remove((dir / ("cache/recovery/" + stemOf("/docs/two.txt") + ".ter")).c_str()), 0);
  dir.put("cache/recovery/unrelated.txt", "");

  // The order is that of the hashed file names, not of the document paths, so the expected list is
  // sorted by stem first.
  std::vector<std::pair<std::string, std::string>> want;
  for (const char* doc : {"/docs/one.txt", "/docs/three.txt"})
    want.push_back({stemOf(doc), doc});
  std::sort(want.begin(), want.end());
  auto got = files.RecoveryFiles();
  ASSERT_TRUE(got);
  EXPECT_THAT(*got, ElementsAre(want[0].second, want[1].second));
}

// Only a folder that is not there means "no copies"; one that cannot be listed hides copies that
// may well exist, and says so.
TEST_F(RecoveryStoreTest, AFolderThatCannotBeListedIsAnError) {
  // With a plain file as its parent, the recovery folder can be neither listed nor created, which
  // is a different failure from being absent.
  dir.put("cache", "a file where the cache folder should be");
  auto listed = files.RecoveryFiles();
  ASSERT_FALSE(listed);
  EXPECT_NE(listed.error().text.find(dir / "cache/recovery"), std::string::npos)
      << listed.error().text;
  EXPECT_FALSE(files.SaveRecovery("/x/a.txt", "x"));
}

TEST_F(RecoveryStoreTest, AFolderOpenToOthersIsClosedBeforeUse) {
  ASSERT_EQ(::mkdir((dir / "cache").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "cache/recovery").c_str(), 0777), 0);
  // mkdir's mode is cut by the process mask; chmod sets the full 0777.
  ASSERT_EQ(::chmod((dir / "cache/recovery").c_str(), 0777), 0);
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", "x"));
  EXPECT_EQ(modeOf(dir / "cache/recovery"), 0700);

  // Giving the folder away takes root, so other users run only the first half.
  if (::geteuid() == 0) {
    // Another user's folder is not written into at all.
    ASSERT_EQ(::chown((dir / "cache/recovery").c_str(), 65534, 65534), 0);
    auto refused = files.SaveRecovery("/x/b.txt", "x");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text,
              "the folder " + dir / "cache/recovery" + " belongs to another user");
  }
}

// Whatever someone put in the folder, reading a copy or a name never follows a link out of it.
TEST_F(RecoveryStoreTest, CopiesAreNotReadThroughLinks) {
  dir.put("secret", "not a copy");
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", "x"));
  auto paths = files.recoveryPath("/x/a.txt").value();
  ASSERT_EQ(std::remove(paths.copy.c_str()), 0);
  ASSERT_EQ(::symlink((dir / "secret").c_str(), paths.copy.c_str()), 0);
  auto loaded = files.LoadRecovery("/x/a.txt");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().text, paths.copy + " is not a regular file");

  ASSERT_TRUE(files.SaveRecovery("/x/b.txt", "x"));
  auto b = files.recoveryPath("/x/b.txt").value();
  ASSERT_EQ(std::remove(b.name.c_str()), 0);
  ASSERT_EQ(::symlink((dir / "secret").c_str(), b.name.c_str()), 0);
  // Both entries are left out, a for its linked copy and b for its linked name file, yet the
  // listing itself succeeds.
  EXPECT_TRUE(files.RecoveryFiles().value().empty());
}

// A copy that another running editor wrote last is its unsaved work: removing it is left to that
// editor. Once that editor has gone, the copy is anyone's to remove.
TEST_F(RecoveryStoreTest, ACopyHeldByAnotherRunningEditorStays) {
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", "mine"));
  EXPECT_TRUE(files.HoldsRecovery("/x/a.txt"));
  const auto paths = files.recoveryPath("/x/a.txt").value();
  // Each save stores the mark of its own process, which is what HoldsRecovery and RemoveRecovery
  // go by.
  EXPECT_EQ(dir.get("cache/recovery/" + stemOf("/x/a.txt") + ".owner"), processMark());

  // The parent process runs; a process number with another start time is a newer process.
  const std::string parent = std::to_string(::getppid());
  // A mark is a process number, optionally followed by a start time. The bare parent number counts
  // as running; the same number with start time 1 does not match the live process, and an empty
  // mark names nobody.
  struct {
    std::string mark;
    bool running;
  } owners[] = {{parent, true}, {"999999999 1", false}, {"", false}, {parent + " 1", false}};
  for (const auto& o : owners) {
    EXPECT_EQ(processRunning(o.mark), o.running) << o.mark;
  }

  // Stands in for a save by another live editor: the owner file is overwritten while the copy
  // keeps its text.
  ASSERT_TRUE(writeNew(paths.owner, parent, 0600));
  EXPECT_FALSE(files.HoldsRecovery("/x/a.txt")) << "another editor wrote over it";
  // Removal reports success even though it leaves the copy in place, so the result alone does not
  // tell whether the copy is gone.
  ASSERT_TRUE(files.RemoveRecovery("/x/a.txt"));
  EXPECT_EQ(files.LoadRecovery("/x/a.txt").value_or("?"), "mine");

  // No process has this number, so the same call now deletes the copy with its name and owner
  // files.
  ASSERT_TRUE(writeNew(paths.owner, "999999999 1", 0600));
  ASSERT_TRUE(files.RemoveRecovery("/x/a.txt"));
  EXPECT_TRUE(dir.names("cache/recovery").empty());
  EXPECT_FALSE(files.HoldsRecovery("/x/a.txt"));
}

// The folder is looked up on each call rather than at construction: one OSFiles object follows
// every change of the environment below.
TEST(RecoveryFolder, DefaultsToTheUserCacheFolder) {
  TempDir dir;
  OSFiles files;
  {
    EnvScope xdg("XDG_CACHE_HOME", (dir / "xdg").c_str());
    EXPECT_EQ(files.recoveryPath("/a").value().copy,
              dir / ("xdg/scribbly/recovery/" + stemOf("/a") + ".ter"));
  }
  EnvScope home("HOME", (dir / "home").c_str());
  // Unset, empty and relative values are all passed over in favour of .cache under HOME. The cast
  // is needed because a bare nullptr would keep the list from having a single element type.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/cache"}) {
    EnvScope scope("XDG_CACHE_HOME", xdg);
    EXPECT_EQ(files.recoveryPath("/a").value().name,
              dir / ("home/.cache/scribbly/recovery/" + stemOf("/a") + ".path"));
  }
  EnvScope noXdg("XDG_CACHE_HOME", nullptr);
  EnvScope noHome("HOME", nullptr);
  // With neither variable set there is no folder to use, and listing is an error here, unlike the
  // empty list for a folder not yet created.
  EXPECT_FALSE(files.recoveryPath("/a"));
  EXPECT_FALSE(files.SaveRecovery("/a", "x"));
  EXPECT_FALSE(files.RecoveryFiles());
}

}  // namespace
}  // namespace editor
