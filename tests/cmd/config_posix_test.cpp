#include "cmd/edit/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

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

}  // namespace
}  // namespace shell
