/*
 * Checks clipboard text both ways, UTF-8 to zero-ended UTF-16 and back, against tables of exact
 * results. On the way out each line feed gains a carriage return; on the way in nothing is
 * translated back, so a round trip changes the line ends.
 */
#include "term/cliptext.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(ClipboardText, Set) {
  struct Case {
    const char* name;
    std::string text;
    std::u16string units;
  };
  using namespace std::string_literals;
  // The s suffix keeps the zeros inside and at the end of a literal; without it the string would
  // stop at the first one.
  const Case cases[] = {
      {"empty is one zero unit", "", u"\0"s},
      {"a line feed becomes CR LF", "a\nb", u"a\r\nb\0"s},
      {"only the line feed is translated", "a\r\nb", u"a\r\r\nb\0"s},
      {"trailing and doubled line feeds", "\n\n", u"\r\n\r\n\0"s},
      {"outside the BMP", "x\xF0\x9F\x98\x80", u"x\xD83D\xDE00\0"s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clipboardUnits(c.text), c.units) << c.name;
}

TEST(ClipboardText, Get) {
  struct Case {
    const char* name;
    std::u16string units;
    // Counted in UTF-16 units: with 2, an a and a surrogate pair give just the a.
    std::size_t limit;
    std::string text;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"CR LF is kept", u"a\r\nb\0"s, 100, "a\r\nb"},
      {"stops at the first zero", u"ab\0cd\0"s, 100, "ab"},
      {"stops at the limit without a zero", u"abcd"s, 3, "abc"},
      {"a pair is one code point", u"\xD83D\xDE00\0"s, 100, "\xF0\x9F\x98\x80"},
      {"a pair cut by the limit goes whole", u"a\xD83D\xDE00"s, 2, "a"},
      {"a pair that ends at the limit stays", u"a\xD83D\xDE00"s, 3, "a\xF0\x9F\x98\x80"},
      {"an unpaired surrogate", u"a\xDE00\0"s, 100, "a\xEF\xBF\xBD"},
      {"empty", u"\0"s, 100, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clipboardText(c.units.data(), c.limit), c.text) << c.name;
}

TEST(ClipboardText, RoundTripKeepsTheCarriageReturns) {
  const auto units = clipboardUnits("one\ntwo\n");
  EXPECT_EQ(clipboardText(units.data(), units.size()), "one\r\ntwo\r\n");
}

}  // namespace
}  // namespace term
