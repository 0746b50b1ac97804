#include <gtest/gtest.h>

#include <sstream>

#include "cmd/edit/cli.h"
#include "editor/files/osfiles.h"
#include "support/temp_dir.h"

namespace shell {
namespace {

// A recovery folder that cannot be listed may hide copies: the listing says why and fails, where
// a folder that is not there at all means no copies.
TEST(RecoveryList, AFolderThatCannotBeListedFails) {
  testsupport::TempDir dir;
  dir.put("cache", "a file where the folder should be");
  std::ostringstream out, err;
  editor::OSFiles unlistable(dir / "cache/scribbly/recovery");
  EXPECT_EQ(listRecovery(unlistable, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "edit /RECOVER: stat " + dir / "cache/scribbly/recovery" + ": Not a directory\n");

  out.str("");
  err.str("");
  editor::OSFiles none(dir / "nothing/here");
  EXPECT_EQ(listRecovery(none, out, err), 0);
  EXPECT_EQ(out.str(), "No files to recover.\n");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace shell
