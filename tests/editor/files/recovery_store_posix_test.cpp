// The recovery copies that OSFiles keeps on disk: each editor's own, their names and where they
// are, the list of them, damage, and the trust given to what is found in the folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/sha256.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"
#include "editor/files/paths.h"
#include "support/as_other_user.h"
#include "support/env_scope.h"
#include "support/scripted_screen.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::EnvScope;
using testsupport::TempDir;

// Follows links, as stat does. A failed stat is recorded as a test failure and yields 0, since st
// starts zeroed, so the caller goes on.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::string hashOf(const std::string& abs) {
  const base::Sha256Digest d = base::sha256(abs);
  std::string s;
  for (int i = 0; i < 16; ++i) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", d[i]);
    s += buf;
  }
  return s;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RecoveryStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    files.Session = "00000001";
    other.Session = "00000002";
  }
  TempDir dir;
  OSFiles files{dir / "state/recovery"};
  OSFiles other{dir / "state/recovery"};  // a second editor
};

TEST_F(RecoveryStoreTest, SaveWritesTheCopyWithItsDigestAndItsNameFile) {
  const std::string doc = dir / "notes.txt";
  ASSERT_TRUE(files.SaveRecovery(doc, "changed\r\n"));

  const std::string stem = hashOf(doc) + ".00000001";
  EXPECT_THAT(dir.names("state/recovery"), ElementsAre(stem + ".path", stem + ".ter"));
  const std::string copy = dir.get("state/recovery/" + stem + ".ter");
  EXPECT_TRUE(copy.starts_with("changed\r\n")) << "what a save would write, then its trailer";
  EXPECT_EQ(copy.size(), 9u + 96u);
  const std::string name = dir.get("state/recovery/" + stem + ".path");
  EXPECT_THAT(name, HasSubstr("session 00000001\n"));
  EXPECT_THAT(name, HasSubstr("\n" + doc + "\n"));
  EXPECT_EQ(modeOf(dir / "state/recovery"), 0700);
  EXPECT_EQ(modeOf(dir / "state"), 0700);
  EXPECT_EQ(modeOf(dir / ("state/recovery/" + stem + ".ter")), 0600);
  EXPECT_EQ(modeOf(dir / ("state/recovery/" + stem + ".path")), 0600);

  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), "changed\r\n");
  ASSERT_TRUE(files.SaveRecovery(doc, "again"));
  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), "again");
  EXPECT_EQ(dir.names("state/recovery").size(), 2u);
}

TEST_F(RecoveryStoreTest, RelativeAndAbsoluteNamesShareOneCopy) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_TRUE(files.SaveRecovery("./sub/../doc.txt", "x"));
  EXPECT_EQ(files.LoadRecovery(std::string(cwd) + "/doc.txt").value_or("?"), "x");
  auto paths = files.recoveryPath("doc.txt");
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->abs, std::string(cwd) + "/doc.txt");
  EXPECT_EQ(paths->copy, dir / ("state/recovery/" + hashOf(paths->abs) + ".00000001.ter"));
}

TEST_F(RecoveryStoreTest, NamesDifferingInCaseHaveTheirOwnCopies) {
  ASSERT_TRUE(files.SaveRecovery("/x/notes.txt", "lower"));
  ASSERT_TRUE(files.SaveRecovery("/x/NOTES.TXT", "upper"));
  EXPECT_EQ(files.LoadRecovery("/x/notes.txt").value_or("?"), "lower");
  EXPECT_EQ(files.LoadRecovery("/x/NOTES.TXT").value_or("?"), "upper");
}

TEST_F(RecoveryStoreTest, RemoveDeletesTheSetAndAbsenceIsNoError) {
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", "x"));
  EXPECT_TRUE(files.RemoveRecovery("/x/a.txt"));
  EXPECT_TRUE(dir.names("state/recovery").empty());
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
  ASSERT_EQ(std::remove(files.recoveryPath("/docs/two.txt")->copy.c_str()), 0);
  dir.put("state/recovery/unrelated.txt", "");
  auto got = files.RecoveryFiles();
  ASSERT_TRUE(got);
  EXPECT_THAT(*got, ElementsAre("/docs/one.txt", "/docs/three.txt"));
}

// Only a folder that is not there means "no copies"; one that cannot be listed hides copies that
// may well exist, and says so.
TEST_F(RecoveryStoreTest, AFolderThatCannotBeListedIsAnError) {
  dir.put("state", "a file where the state folder should be");
  auto listed = files.RecoveryFiles();
  ASSERT_FALSE(listed);
  EXPECT_THAT(listed.error().text, HasSubstr(dir / "state/recovery"));
  EXPECT_FALSE(files.SaveRecovery("/x/a.txt", "x"));
}

TEST_F(RecoveryStoreTest, AFolderOpenToOthersIsClosedBeforeUse) {
  ASSERT_EQ(::mkdir((dir / "state").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "state/recovery").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir / "state/recovery").c_str(), 0777), 0);
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", "x"));
  EXPECT_EQ(modeOf(dir / "state/recovery"), 0700);
}

// A recovery folder that is a link is neither followed nor changed: its target is not closed,
// filled or read.
TEST_F(RecoveryStoreTest, ALinkedFolderIsRefused) {
  ASSERT_EQ(::mkdir((dir / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "state").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "state/recovery").c_str()), 0);
  dir.put("elsewhere/planted.path", "");
  auto saved = files.SaveRecovery("/x/a.txt", "x");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text, dir / "state/recovery" + ": a symbolic link, not followed");
  auto listed = files.RecoveryCopies();
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().text, saved.error().text);
  EXPECT_EQ(modeOf(dir / "elsewhere"), 0755);
  EXPECT_THAT(dir.names("elsewhere"), ElementsAre("planted.path"));
}

// Whatever someone put in the folder, reading a copy or a name never follows a link out of it,
// and nothing that is not the user's own is read: a copy planted by another user is not offered.
TEST_F(RecoveryStoreTest, OnlyTheUsersOwnFilesAreRead) {
  dir.put("secret", "not a copy");
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", "x"));
  auto a = files.recoveryPath("/x/a.txt").value();
  ASSERT_EQ(std::remove(a.copy.c_str()), 0);
  ASSERT_EQ(::symlink((dir / "secret").c_str(), a.copy.c_str()), 0);
  auto loaded = files.LoadCopy(files.RecoveryCopies().value().at(0).id, nullptr);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().text, a.copy + " is not a regular file of the user's own");

  ASSERT_TRUE(files.SaveRecovery("/x/b.txt", "x"));
  auto b = files.recoveryPath("/x/b.txt").value();
  ASSERT_EQ(std::remove(b.name.c_str()), 0);
  ASSERT_EQ(::symlink((dir / "secret").c_str(), b.name.c_str()), 0);
  const auto listed = files.RecoveryCopies().value();
  for (const copyInfo& c : listed)
    EXPECT_NE(c.path, "/x/b.txt");

  if (::geteuid() != 0) GTEST_SKIP() << "another user's files take the superuser to make";
  // Planted by another user: the name file and the copy are theirs.
  ASSERT_TRUE(other.SaveRecovery("/x/planted.txt", "planted"));
  auto p = other.recoveryPath("/x/planted.txt").value();
  ASSERT_EQ(::chown(p.name.c_str(), testsupport::otherUid, testsupport::otherGid), 0);
  ASSERT_EQ(::chown(p.copy.c_str(), testsupport::otherUid, testsupport::otherGid), 0);
  const auto seen = files.RecoveryCopies().value();
  for (const copyInfo& c : seen)
    EXPECT_NE(c.path, "/x/planted.txt");
  EXPECT_FALSE(files.LoadRecovery("/x/planted.txt"));
}

// The superuser run with another user's HOME (sudo -E) finds that user's folder, and the copies
// that user put there, which would have been written into the superuser's files: none is read or
// offered, and nothing is written into the folder.
TEST(RecoveryTrust, CopiesInAnotherUsersFolderAreNotRead) {
  testsupport::SharedTempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
  const std::string folder = dir / "state/recovery";
  const std::string doc = dir / "root-owned.txt";
  dir.put("root-owned.txt", "root's text\n");
  auto planted = testsupport::asOtherUser([&] {
    OSFiles theirs(folder);
    theirs.Session = "0000bad0";
    theirs.Process = "999999999 1";
    return theirs.SaveRecovery(doc, "planted text\n") ? 0 : 1;
  });
  if (!planted) GTEST_SKIP() << "becoming another user takes the superuser";
  ASSERT_EQ(*planted, 0);
  OSFiles mine(folder);
  auto listed = mine.RecoveryCopies();
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().text, "the folder " + folder + " belongs to another user");
  EXPECT_FALSE(mine.LoadRecovery(doc));
  auto written = mine.SaveRecovery(doc, "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, listed.error().text);

  testsupport::ScriptedScreen scr;
  auto e = Editor::New(&scr, &mine, {});
  ASSERT_TRUE(e->Open(doc));
  EXPECT_FALSE(e->doc.rec.offered);
  EXPECT_TRUE(e->offer.pending.empty());
  auto recovered = e->Recover(doc);
  ASSERT_FALSE(recovered);
  EXPECT_EQ(recovered.error().text, listed.error().text);
  EXPECT_EQ(e->Text(), "root's text");
}

// Two editors on one file keep two copies: neither writes over the other's or removes it, and the
// list tells their copies apart; one whose editor still runs is live.
TEST_F(RecoveryStoreTest, TwoEditorsKeepACopyEach) {
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", "first"));
  ASSERT_TRUE(other.SaveRecovery("/x/a.txt", "second"));
  EXPECT_EQ(files.LoadRecovery("/x/a.txt").value_or("?"), "first");
  EXPECT_EQ(other.LoadRecovery("/x/a.txt").value_or("?"), "second");
  EXPECT_TRUE(files.HoldsRecovery("/x/a.txt"));

  auto seen = files.RecoveryCopies();
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->size(), 2u);
  const copyInfo& mine = (*seen)[0].own ? (*seen)[0] : (*seen)[1];
  const copyInfo& theirs = (*seen)[0].own ? (*seen)[1] : (*seen)[0];
  EXPECT_TRUE(mine.own);
  EXPECT_FALSE(mine.live);
  EXPECT_FALSE(theirs.own);
  EXPECT_TRUE(theirs.live) << "its editor runs";
  EXPECT_EQ(theirs.process, static_cast<long>(::getpid()));
  EXPECT_EQ(theirs.id, hashOf("/x/a.txt").substr(0, 8) + "-00000002");
  EXPECT_EQ(files.LoadCopy(theirs.id, nullptr).value().bytes, "second");

  ASSERT_TRUE(files.RemoveRecovery("/x/a.txt"));
  EXPECT_EQ(other.LoadRecovery("/x/a.txt").value_or("?"), "second");
  EXPECT_FALSE(files.LoadRecovery("/x/a.txt")) << "another running editor's copy is its own";

  // The parent process runs; a process number with another start time is a newer process.
  const std::string parent = std::to_string(::getppid());
  struct {
    std::string mark;
    bool running;
  } owners[] = {{parent, true}, {"999999999 1", false}, {"", false}, {parent + " 1", false}};
  for (const auto& o : owners) {
    EXPECT_EQ(processRunning(o.mark), o.running) << o.mark;
  }
}

// An untitled document's copy is kept under an id of the session's; the list shows when that
// editor started and the document's first line.
TEST_F(RecoveryStoreTest, UntitledDocumentsHaveCopiesOfTheirOwn) {
  const std::string first = files.UntitledName();
  const std::string second = files.UntitledName();
  EXPECT_NE(first, second);
  EXPECT_EQ(untitledCopyId(first).substr(0, 17), "untitled-00000001");
  ASSERT_TRUE(files.SaveRecovery(first, "\xEF\xBB\xBFShopping list\r\nmilk\r\n"));
  ASSERT_TRUE(files.SaveRecovery(second, std::string(200, 'w')));
  EXPECT_EQ(files.LoadRecovery(first).value_or("?"), "\xEF\xBB\xBFShopping list\r\nmilk\r\n");
  auto listed = other.RecoveryCopies();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  for (const copyInfo& c : *listed) {
    EXPECT_TRUE(c.path.empty());
    EXPECT_LE(c.started, std::chrono::system_clock::now());
    EXPECT_GT(c.started, std::chrono::system_clock::now() - std::chrono::hours(1));
  }
  const copyInfo& a = (*listed)[0].id == untitledCopyId(first) ? (*listed)[0] : (*listed)[1];
  const copyInfo& b = (*listed)[0].id == untitledCopyId(first) ? (*listed)[1] : (*listed)[0];
  EXPECT_EQ(a.firstLine, "Shopping list");
  EXPECT_EQ(b.firstLine, std::string(60, 'w') + "...");
  EXPECT_EQ(other.LoadCopy(a.id, nullptr).value().bytes, "\xEF\xBB\xBFShopping list\r\nmilk\r\n");
  EXPECT_TRUE(files.RecoveryFiles().value().empty()) << "no file has them";
  ASSERT_TRUE(other.RemoveCopy(a.id));
  EXPECT_EQ(files.RecoveryCopies().value().size(), 1u);
}

// A whole copy cut short anywhere, or with any byte of it changed, is damage: reported, set aside
// under a name no copy is written to, and still listed.
TEST_F(RecoveryStoreTest, ADamagedWholeCopyIsReportedAndSetAside) {
  const std::string text = "line one\nline two\n";
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", text));
  const std::string copy = files.recoveryPath("/x/a.txt")->copy;
  const std::string whole = slurp(copy);
  const std::string id = files.RecoveryCopies().value().at(0).id;
  auto write = [&](const std::string& bytes) {
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
  };
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    write(whole.substr(0, cut));
    auto got = files.LoadCopy(id, nullptr);
    ASSERT_TRUE(got && got->damage) << "cut at " << cut;
    EXPECT_EQ(got->unread, 0u);
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ 1);
    write(flipped);
    auto got = files.LoadCopy(id, nullptr);
    ASSERT_TRUE(got && got->damage) << "byte " << at;
    EXPECT_EQ(*got->damage, "its copy is cut short or was changed");
  }
  auto kept = other.SetAside(id);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, dir / ("state/recovery/" + hashOf("/x/a.txt") + ".00000001.damaged.ter"));
  EXPECT_TRUE(std::filesystem::exists(*kept));
  // This editor's next copy goes where it always did; the damaged one stays as it is.
  ASSERT_TRUE(files.SaveRecovery("/x/a.txt", "new"));
  EXPECT_EQ(slurp(*kept).substr(0, 8), whole.substr(0, 8));
  auto listed = files.RecoveryCopies();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  const copyInfo& aside = (*listed)[0].damaged ? (*listed)[0] : (*listed)[1];
  EXPECT_TRUE(aside.damaged);
  EXPECT_EQ(aside.path, "/x/a.txt");
  EXPECT_EQ(aside.file, *kept);
  EXPECT_EQ(aside.id, id + ".damaged");
  // A second one set aside does not take the first one's name.
  write(whole.substr(1));
  auto again = files.SetAside(files.RecoveryCopies().value().at(0).damaged
                                  ? files.RecoveryCopies().value().at(1).id
                                  : files.RecoveryCopies().value().at(0).id);
  ASSERT_TRUE(again);
  EXPECT_THAT(*again, HasSubstr(".damaged-2.ter"));
}

TEST(RecoveryFolder, IsInTheUserStateFolder) {
  TempDir dir;
  OSFiles files;
  files.Session = "00000001";
  EnvScope noCache("XDG_CACHE_HOME", (dir / "cache").c_str());
  {
    EnvScope xdg("XDG_STATE_HOME", (dir / "xdg").c_str());
    EXPECT_EQ(files.recoveryPath("/a").value().copy,
              dir / ("xdg/scribbly/recovery/" + hashOf("/a") + ".00000001.ter"));
  }
  EnvScope home("HOME", (dir / "home").c_str());
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/state"}) {
    EnvScope scope("XDG_STATE_HOME", xdg);
    EXPECT_EQ(files.recoveryPath("/a").value().name,
              dir / ("home/.local/state/scribbly/recovery/" + hashOf("/a") + ".00000001.path"));
  }
  EnvScope noXdg("XDG_STATE_HOME", nullptr);
  EnvScope noHome("HOME", nullptr);
  EXPECT_FALSE(files.recoveryPath("/a"));
  EXPECT_FALSE(files.SaveRecovery("/a", "x"));
  EXPECT_FALSE(files.RecoveryFiles());
}

// Copies that older editors left in the cache folder (which cache cleaners empty) are moved to the
// state folder when the store is first used, and offered from there; one that cannot be moved is
// still listed where it is.
TEST(RecoveryFolder, CopiesInTheCacheFolderAreMovedToTheStateFolder) {
  TempDir dir;
  EnvScope cache("XDG_CACHE_HOME", (dir / "cache").c_str());
  EnvScope state("XDG_STATE_HOME", (dir / "state").c_str());
  ASSERT_TRUE(makeDirs(dir / "cache/scribbly/recovery", 0700));
  const std::string stem = hashOf("/x/old.txt");
  dir.put("cache/scribbly/recovery/" + stem + ".path", "/x/old.txt");
  dir.put("cache/scribbly/recovery/" + stem + ".ter", "the old editor's copy\n");
  dir.put("cache/scribbly/recovery/" + stem + ".owner", "999999999 1");
  dir.put("cache/scribbly/recovery/other-things", "not a copy");

  OSFiles files;
  auto listed = files.RecoveryCopies();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].path, "/x/old.txt");
  EXPECT_EQ((*listed)[0].id, stem.substr(0, 8));
  EXPECT_THAT(dir.names("state/scribbly/recovery"),
              ElementsAre(stem + ".owner", stem + ".path", stem + ".ter"));
  EXPECT_THAT(dir.names("cache/scribbly/recovery"), ElementsAre("other-things"));
  EXPECT_EQ(modeOf(dir / "state/scribbly/recovery"), 0700);
  EXPECT_EQ(files.LoadRecovery("/x/old.txt").value_or("?"), "the old editor's copy\n");

  // Written there by an older editor still running, after the move: listed from the cache.
  dir.put("cache/scribbly/recovery/" + stem + ".ter", "later\n");
  dir.put("cache/scribbly/recovery/" + stem + ".path", "/x/old.txt");
  ASSERT_TRUE(files.RemoveCopy(stem.substr(0, 8)));
  EXPECT_EQ(files.LoadRecovery("/x/old.txt").value_or("?"), "later\n");
}

}  // namespace
}  // namespace editor
