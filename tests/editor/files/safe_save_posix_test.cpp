// Saves on the real file system where the plain safe replace is not enough: links whose target
// is missing, leftovers of saves that were killed, and files that a replace cannot keep as they
// were (another user's file, a folder that lets the file be written but not replaced).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "editor/files/osfiles.h"
#include "support/as_other_user.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ElementsAre;
using testsupport::asOtherUser;
using testsupport::otherGid;
using testsupport::otherUid;

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

class SafeSave : public testing::Test {
 protected:
  // The other user's saves below must reach it.
  testsupport::SharedTempDir dir;
  OSFiles files{dir / "cache"};
};

// Saving through a link whose file is not there yet creates that file and keeps the link, as
// saving through any other link does.
TEST_F(SafeSave, ADanglingLinkIsSavedThrough) {
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("real/new.txt", (dir / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("link.txt", (dir / "chain.txt").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "real/abs.txt").c_str(), (dir / "abs-link.txt").c_str()), 0);

  ASSERT_TRUE(files.WriteFile(dir / "link.txt", "first\n"));
  EXPECT_TRUE(S_ISLNK(statOf(dir / "link.txt").st_mode));
  EXPECT_EQ(dir.get("real/new.txt"), "first\n");

  ::unlink((dir / "real/new.txt").c_str());
  ASSERT_TRUE(files.WriteFile(dir / "chain.txt", "through two\n"));
  EXPECT_TRUE(S_ISLNK(statOf(dir / "chain.txt").st_mode));
  EXPECT_TRUE(S_ISLNK(statOf(dir / "link.txt").st_mode));
  EXPECT_EQ(dir.get("real/new.txt"), "through two\n");

  ASSERT_TRUE(files.WriteFile(dir / "abs-link.txt", "absolute\n"));
  EXPECT_TRUE(S_ISLNK(statOf(dir / "abs-link.txt").st_mode));
  EXPECT_EQ(dir.get("real/abs.txt"), "absolute\n");
  EXPECT_THAT(dir.names("real"), ElementsAre("abs.txt", "new.txt"));
}

// A killed save leaves its temporary file behind; the next save of the same file removes it once
// its writer is gone (its lock is free) and it has lain untouched for a while.
TEST_F(SafeSave, LeftoversOfKilledSavesAreRemoved) {
  dir.put("doc.txt", "old\n");
  const struct timespec longAgo[2] = {{1700000000, 0}, {1700000000, 0}};
  for (const char* name : {".doc.txt.scribbly-111", ".doc.txt.scribbly-222",
                           ".doc.txt.scribbly-333", ".other.txt.scribbly-444", ".doc.txt.keep"}) {
    dir.put(name, std::string(1000, 'x'));
    if (std::string(name) != ".doc.txt.scribbly-333") {
      ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), longAgo, 0), 0);
    }
  }
  // 222 is still being written: its writer holds the lock.
  const int busy = ::open((dir / ".doc.txt.scribbly-222").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);

  ASSERT_TRUE(files.WriteFile(dir / "doc.txt", "new\n"));
  ::close(busy);
  // 111 was killed long ago: gone. 333 was touched a moment ago (its writer may have only just
  // made it), another file's leftover and a file of another pattern stay.
  EXPECT_THAT(dir.names(),
              ElementsAre(".doc.txt.keep", ".doc.txt.scribbly-222", ".doc.txt.scribbly-333",
                          ".other.txt.scribbly-444", "doc.txt"));
  EXPECT_EQ(dir.get("doc.txt"), "new\n");
}

// Saved as another user, the cases where a replace would change the file: the new text goes over
// the old in place, once the recovery copy holds it, and the file keeps its owner.
class SaveInPlace : public SafeSave {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "needs root to act as another user (runs as uid " << ::geteuid() << ")";
    }
    ASSERT_EQ(::mkdir((dir / "cache").c_str(), 0700), 0);
    ASSERT_EQ(::chown((dir / "cache").c_str(), otherUid, otherGid), 0);
  }
  // save writes text to path as the other user; its error text, or empty on success.
  std::string save(const std::string& path, const std::string& text) {
    const std::string result = dir / "result";
    dir.put("result", "");
    EXPECT_EQ(::chown(result.c_str(), otherUid, otherGid), 0);
    auto code = asOtherUser([&] {
      auto st = files.WriteFile(path, text);
      if (!st) {
        if (FILE* f = std::fopen(result.c_str(), "w")) {
          std::fputs(st.error().text.c_str(), f);
          std::fclose(f);
        }
      }
      return st ? 0 : 1;
    });
    EXPECT_TRUE(code == 0 || code == 1) << "the child could not become the other user";
    return code == 0 ? "" : dir.get("result");
  }
  void folder(const std::string& name, uid_t owner, mode_t mode) {
    ASSERT_EQ(::mkdir((dir / name).c_str(), 0755), 0);
    ASSERT_EQ(::chown((dir / name).c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
  }
  void file(const std::string& name, uid_t owner, mode_t mode) {
    dir.put(name, "the old text, longer than the new\n");
    ASSERT_EQ(::chown((dir / name).c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
  }
};

TEST_F(SaveInPlace, KeepsTheOwnerAndNeedsNoRename) {
  const struct {
    const char* what;
    uid_t folderOwner;
    mode_t folderMode;
    uid_t fileOwner;
  } cases[] = {
      // A replace would give root's file to this user.
      {"another user's file in a folder of one's own", otherUid, 0755, 0},
      // The sticky bit refuses the rename over root's file.
      {"another user's file in a sticky folder", 0, 01777, 0},
      // No temporary file can be made beside one's own file.
      {"one's own file in a folder closed to new files", 0, 0755, otherUid},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string sub = "f" + std::to_string(n++);
    folder(sub, c.folderOwner, c.folderMode);
    file(sub + "/doc.txt", c.fileOwner, 0666);
    EXPECT_EQ(save(dir / (sub + "/doc.txt"), "new\n"), "") << c.what;
    EXPECT_EQ(dir.get(sub + "/doc.txt"), "new\n") << c.what;
    const struct stat st = statOf(dir / (sub + "/doc.txt"));
    EXPECT_EQ(st.st_uid, c.fileOwner) << c.what;
    EXPECT_EQ(st.st_mode & 07777, 0666u) << c.what;
    EXPECT_THAT(dir.names(sub), ElementsAre("doc.txt")) << c.what << ": no temporary is left";
    EXPECT_TRUE(dir.names("cache").empty()) << c.what << ": the copy is gone after the save";
  }
}

TEST_F(SaveInPlace, NothingIsWrittenOverTheFileUntilACopyHoldsTheText) {
  folder("mine", otherUid, 0755);
  file("mine/doc.txt", 0, 0666);
  ASSERT_EQ(::chmod((dir / "cache").c_str(), 0500), 0);  // no copy can be made
  const std::string err = save(dir / "mine/doc.txt", "new\n");
  EXPECT_TRUE(err.starts_with("write " + dir / "mine/doc.txt" +
                              ": no copy of the new text could be kept first (create "))
      << err;
  EXPECT_EQ(dir.get("mine/doc.txt"), "the old text, longer than the new\n");
  EXPECT_EQ(statOf(dir / "mine/doc.txt").st_uid, 0u);
}

}  // namespace
}  // namespace editor
