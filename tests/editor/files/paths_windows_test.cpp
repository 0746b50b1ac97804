/*
 * Checks that joinPath adds a backslash only where the folder lacks one.
 */
#include "editor/files/paths.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

TEST(Paths, JoinPathWithBackslashes) {
  EXPECT_EQ(joinPath("C:\\dir", "f"), "C:\\dir\\f");
  EXPECT_EQ(joinPath("C:\\", "f"), "C:\\f");
}

}  // namespace
}  // namespace editor
