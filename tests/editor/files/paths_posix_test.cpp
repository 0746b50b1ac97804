/*
 * Runs makeDirs on a missing chain of folders, on an existing folder and across a plain file.
 */
#include "editor/files/paths.h"

#include <gtest/gtest.h>

#include "support/file_modes.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testsupport::MaskScope;
using testsupport::modeOf;

TEST(Paths, MakeDirsCreatesParentsAndAcceptsExisting) {
  testsupport::TempDir dir;
  // 022 takes no bit out of 0700, so the modes below are exactly those asked for.
  MaskScope scope(022);
  ASSERT_TRUE(makeDirs(dir / "a/b/c", 0700));
  EXPECT_EQ(modeOf(dir / "a") & 0777, 0700);
  EXPECT_EQ(modeOf(dir / "a/b/c") & 0777, 0700);
  EXPECT_TRUE(makeDirs(dir / "a/b/c", 0700));
  dir.put("file", "");
  EXPECT_FALSE(makeDirs(dir / "file", 0700));
  EXPECT_FALSE(makeDirs(dir / "file/sub", 0700));
}

}  // namespace
}  // namespace editor
