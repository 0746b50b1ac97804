#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cmd/edit/cli.h"
#include "support/as_other_user.h"
#include "support/temp_dir.h"

namespace shell {
namespace {

// Only a refusal to write says no: a file that is not there yet, or not there at all, is for the
// save to report, not a reason to open the document read-only.
TEST(Writable, OnlyARefusalSaysNo) {
  testsupport::SharedTempDir dir;
  dir.put("doc.txt", "x");
  EXPECT_TRUE(writable(dir / "doc.txt"));
  EXPECT_TRUE(writable(dir / "new.txt"));
  EXPECT_TRUE(writable(dir / "no/such/folder/doc.txt"));

  // One's own file made read-only. Permission bits do not stop the superuser: run as root, the
  // file is another user's, and that user asks.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "doc.txt").c_str(), testsupport::otherUid, testsupport::otherGid), 0);
  }
  ASSERT_EQ(::chmod((dir / "doc.txt").c_str(), 0444), 0);
  const auto said = testsupport::unprivileged(
      [&]() -> std::string { return writable(dir / "doc.txt") ? "writable" : "refused"; });
  if (!said) GTEST_SKIP() << "the superuser cannot become another user here";
  EXPECT_EQ(*said, "refused");
}

// The kernel's own settings refuse writing even to the superuser, whom permission bits do not stop.
TEST(Writable, TheKernelsSettingsRefuseEveryone) {
  const char* kernel = "/proc/sys/kernel/osrelease";
  if (const int fd = ::open(kernel, O_WRONLY); fd >= 0) {
    ::close(fd);
    GTEST_SKIP() << kernel << " can be written here";
  }
  EXPECT_FALSE(writable(kernel));
}

}  // namespace
}  // namespace shell
