/*
 * Converts well-formed text in both directions with one table, then feeds each converter input
 * that has no counterpart and expects U+FFFD in its place.
 */
#include "base/utf16.h"

#include <gtest/gtest.h>

namespace base::utf16 {
namespace {

TEST(Utf16, BothWays) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string units;
  };
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII", "abc", u"abc"},
      {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"outside the BMP is a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"the last code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fromUTF8(c.utf8), c.units) << c.name;
    EXPECT_EQ(toUTF8(c.units), c.utf8) << c.name;
  }
}

TEST(Utf16, WhatCannotBeRepresentedBecomesReplacement) {
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(toUTF8(u"a\xD83D"), "a" + fffd) << "high surrogate at the end";
  EXPECT_EQ(toUTF8(u"\xD83Dz"), fffd + "z") << "high surrogate before a non-surrogate";
  EXPECT_EQ(toUTF8(u"\xDE00\xD83D"), fffd + fffd) << "the halves in the wrong order";
  // The first high surrogate is replaced alone; the second must still pair with U+DE00 and give
  // U+1F600.
  EXPECT_EQ(toUTF8(u"\xD83D\xD83D\xDE00"), fffd + "\xF0\x9F\x98\x80") << "a high one too many";
  // One replacement stands for each bad byte: FF, then E2 and 82 of the unfinished sequence.
  EXPECT_EQ(fromUTF8("a\xFF\xE2\x82"), u"a\xFFFD\xFFFD\xFFFD") << "malformed UTF-8";
}

}  // namespace
}  // namespace base::utf16
