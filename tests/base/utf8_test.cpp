/*
 * Holds decode, valid and encode to one another: malformed input costs one U+FFFD per byte, and
 * surrogates cannot be encoded.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace base::utf8 {
namespace {

TEST(Utf8, DecodeReplacesEachMalformedByte) {
  struct Case {
    std::string in;
    std::u32string want;
  };
  const Case cases[] = {
      {"", U""},
      {"abc", U"abc"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"a\xE2\x82", U"a\uFFFD\uFFFD"},                    // cut short
      {"\xFF"
       "b",
       U"\uFFFDb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.in), c.want) << c.in;
    // valid must be true exactly when decode replaced nothing. The check works because no input
    // contains a genuine U+FFFD, which would be valid and still be found here.
    EXPECT_EQ(valid(c.in), c.want.find(Replacement) == std::u32string::npos) << c.in;
  }
}

TEST(Utf8, EncodeRoundTripsAndReplacesSurrogates) {
  const std::u32string text = U"a\u00E9\u20AC\U0001F600";
  EXPECT_EQ(decode(encode(text)), text);
  EXPECT_EQ(encode(std::u32string(1, char32_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace base::utf8
