// The permission bits of the files a test made, and the creation mask they were made under
// (POSIX).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace testsupport {

inline mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// Sets the creation mask for one test and puts the old one back.
class MaskScope {
 public:
  explicit MaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~MaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

}  // namespace testsupport
