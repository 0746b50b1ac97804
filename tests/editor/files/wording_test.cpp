/*
 * Checks that describe turns a missing path or a denied permission into a fixed phrase and passes
 * an Other error's text through.
 */
#include "editor/files/wording.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

TEST(Wording, DescribeWordsTheKinds) {
  EXPECT_EQ(describe({base::ErrorKind::NotExist, "open x: No such file"}), "Path not found");
  EXPECT_EQ(describe({base::ErrorKind::Permission, "open x: denied"}), "Permission denied");
  EXPECT_EQ(describe({base::ErrorKind::Other, "x is not a regular file"}),
            "x is not a regular file");
}

}  // namespace
}  // namespace editor
