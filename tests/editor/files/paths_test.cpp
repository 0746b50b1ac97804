/*
 * Checks which folder entries isTempOf takes for a leftover of a given file, and that it accepts
 * the names tempName makes.
 */
#include "editor/files/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace editor {
namespace {

TEST(TempNames, WhatCountsAsALeftover) {
  const struct {
    std::string entry;
    bool isTemp;
  } cases[] = {
      {".a.txt.scribbly-12345", true},
      {".a.txt.scribbly-", false},
      {".a.txt.scribbly-12x", false},
      {"a.txt.scribbly-1", false},
      {".b.txt.scribbly-1", false},
      {".a.scribbly-1", false},
      {"." + std::string(230, 'n') + ".scribbly-1234567890", true},
  };
  const std::string longBase = std::string(250, 'n');
  for (const auto& c : cases) {
    // The 230-letter entry is matched against a 250-letter name: a base cut short still counts.
    const bool got = isTempOf(c.entry, c.entry.size() > 200 ? longBase : std::string("a.txt"));
    EXPECT_EQ(got, c.isTemp) << c.entry;
  }
  EXPECT_TRUE(isTempOf(tempName(longBase), longBase));
}

}  // namespace
}  // namespace editor
