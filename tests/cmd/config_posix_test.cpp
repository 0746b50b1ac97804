#include "cmd/edit/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/as_other_user.h"
#include "support/env_scope.h"
#include "support/temp_dir.h"

namespace shell {
namespace {

using testsupport::EnvScope;
using testsupport::TempDir;

std::string pathOf(const std::unique_ptr<editor::Config>& c) {
  auto* f = dynamic_cast<fileConfig*>(c.get());
  return f ? f->path : "(none)";
}

TEST(Config, LivesInTheUserConfigurationFolder) {
  TempDir dir;
  {
    EnvScope xdg("XDG_CONFIG_HOME", dir / "xdg");
    EXPECT_EQ(pathOf(newConfig()), dir / "xdg/scribbly/scribbly.ini");
  }
  EnvScope home("HOME", dir / "home");
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative"}) {
    EnvScope scope("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(pathOf(newConfig()), dir / "home/.config/scribbly/scribbly.ini");
  }
  EnvScope noXdg("XDG_CONFIG_HOME", nullptr);
  EnvScope noHome("HOME", nullptr);
  EXPECT_EQ(newConfig(), nullptr);
}

TEST(Config, FirstSaveCreatesTheFolderAndLoadReadsItBack) {
  TempDir dir;
  EnvScope xdg("XDG_CONFIG_HOME", dir / "config");
  auto config = newConfig();
  ASSERT_NE(config, nullptr);
  auto none = config->Load();
  ASSERT_TRUE(none) << "a missing file is no error";
  EXPECT_EQ(*none, "");

  const mode_t old = ::umask(022);
  auto saved = config->Save("[Scribbly]\nTabStops=4\n");
  ::umask(old);
  ASSERT_TRUE(saved);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "config/scribbly").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755);
  EXPECT_EQ(config->Load().value_or("?"), "[Scribbly]\nTabStops=4\n");
  EXPECT_TRUE(config->Save("[Scribbly]\n"));
  EXPECT_EQ(dir.get("config/scribbly/scribbly.ini"), "[Scribbly]\n");
}

TEST(Config, FailuresOtherThanAbsenceAreReported) {
  TempDir dir;
  // The settings file is a folder: it can be neither read nor replaced.
  ASSERT_EQ(::mkdir((dir / "scribbly.ini").c_str(), 0755), 0);
  fileConfig unreadable(dir / "scribbly.ini");
  EXPECT_FALSE(unreadable.Load());
  EXPECT_FALSE(unreadable.Save("x"));

  // Its folder cannot be made, because a file stands where it should be.
  dir.put("scribbly", "");
  fileConfig nofolder(dir / "scribbly/scribbly.ini");
  EXPECT_FALSE(nofolder.Save("x"));
  EXPECT_EQ(nofolder.Load().value_or("?"), "") << "a file that cannot be there is not there";
}

// A settings file that is a named pipe would hold up the start until something writes to it, and
// one linked to /dev/zero would be read until memory runs out: both are refused at once, as is a
// settings file far larger than settings ever are. The editor then keeps its defaults.
TEST(Config, OnlyASmallRegularFileIsRead) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero.ini").c_str()), 0);
  ASSERT_EQ(::symlink("fifo.ini", (dir / "fifolink.ini").c_str()), 0);
  dir.put("huge.ini", "[Scribbly]\n" + std::string(1 << 20, ';'));
  for (const char* name : {"fifo.ini", "zero.ini", "fifolink.ini", "huge.ini"}) {
    auto loaded = fileConfig(dir / name).Load();
    EXPECT_FALSE(loaded) << name;
  }
  EXPECT_EQ(fileConfig(dir / "fifo.ini").Load().error().text,
            dir / "fifo.ini" + " is not a regular file");
  EXPECT_FALSE(fileConfig(dir / "fifo.ini").Save("[Scribbly]\n"));
}

// The settings may be saved by root with another user's HOME (sudo -E leaves it so): that user
// must not be able to steer the save to a file of root's. A link where the settings file should be
// is never written through, nor a folder link of another user's, and a folder of another user's is
// not written into; the error says which, and what the link names stays as it was.
TEST(Config, NeverWritesThroughALinkNorIntoAnotherUsersFolder) {
  TempDir dir;
  dir.put("precious", "root's own\n");
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
  struct place {
    std::string folder;  // holds scribbly.ini
    std::string says;    // the end of the error's text
  };
  std::vector<place> places;

  ASSERT_EQ(::mkdir((dir / "filelink").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir / "precious").c_str(), (dir / "filelink/scribbly.ini").c_str()), 0);
  places.push_back({"filelink",
                    "/scribbly.ini is a symbolic link: the settings are not written "
                    "through it"});
  // A link to nothing would create the file it names.
  ASSERT_EQ(::mkdir((dir / "dangling").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir / "real/new.ini").c_str(), (dir / "dangling/scribbly.ini").c_str()), 0);
  places.push_back({"dangling",
                    "/scribbly.ini is a symbolic link: the settings are not written "
                    "through it"});
  if (::geteuid() == 0) {
    // A folder linked by another user: a link of the user's own is followed (below).
    ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "folderlink").c_str()), 0);
    ASSERT_EQ(::lchown((dir / "folderlink").c_str(), testsupport::otherUid, testsupport::otherGid),
              0);
    places.push_back({"folderlink",
                      "folderlink is a symbolic link of another user's: the settings are not "
                      "saved through it"});
    ASSERT_EQ(::mkdir((dir / "theirs").c_str(), 0755), 0);
    ASSERT_EQ(::chown((dir / "theirs").c_str(), testsupport::otherUid, testsupport::otherGid), 0);
    places.push_back(
        {"theirs", "theirs belongs to another user: the settings are not saved there"});
  }

  for (const place& p : places) {
    fileConfig config(dir / p.folder + "/scribbly.ini");
    auto saved = config.Save("[Scribbly]\nTabStops=4\n");
    ASSERT_FALSE(saved) << p.folder;
    EXPECT_TRUE(saved.error().text.ends_with(p.says)) << saved.error().text;
    EXPECT_TRUE(saved.error().text.starts_with(dir.path())) << saved.error().text;
  }
  EXPECT_EQ(dir.get("precious"), "root's own\n");
  EXPECT_TRUE(dir.names("real").empty());
  struct stat st {};
  EXPECT_EQ(::lstat((dir / "filelink/scribbly.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays as it was";
  EXPECT_EQ(dir.names("filelink"), std::vector<std::string>{"scribbly.ini"}) << "no temporary left";
  if (::geteuid() == 0)
    EXPECT_TRUE(dir.names("theirs").empty());
  else
    GTEST_SKIP() << "another user's folder needs root to make";
}

// A settings folder that is the user's own link to a folder of their own (a collection of settings
// kept elsewhere) is saved into.
TEST(Config, FollowsTheUsersOwnFolderLink) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "dotfiles").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir / "dotfiles").c_str(), (dir / "scribbly").c_str()), 0);
  ASSERT_TRUE(fileConfig(dir / "scribbly/scribbly.ini").Save("[Scribbly]\n"));
  EXPECT_EQ(dir.get("dotfiles/scribbly.ini"), "[Scribbly]\n");
}

// A settings file of the user's own keeps its permission bits when it is replaced, and a new one
// gets 0666 less the creation mask.
TEST(Config, KeepsTheFilesPermissions) {
  TempDir dir;
  fileConfig config(dir / "scribbly.ini");
  const mode_t old = ::umask(027);
  ASSERT_TRUE(config.Save("a\n"));
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "scribbly.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640);
  ASSERT_EQ(::chmod((dir / "scribbly.ini").c_str(), 0604), 0);
  ASSERT_TRUE(config.Save("b\n"));
  ASSERT_EQ(::stat((dir / "scribbly.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604);
  EXPECT_EQ(dir.get("scribbly.ini"), "b\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"scribbly.ini"});
}

}  // namespace
}  // namespace shell
