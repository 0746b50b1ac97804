/*
 * Runs fixed code points through two implementations, the functions of base::unicode and those of
 * its tables namespace, and expects the same answer from both. A failure names the case, and
 * "(tables)" tells which side was wrong.
 */
#include "base/unicode.h"

#include <gtest/gtest.h>

namespace base::unicode {
namespace {

// The same answers from the platform's functions and from the generated tables.
TEST(Unicode, LettersAndDigits) {
  struct Case {
    char32_t r;
    bool want;
    const char* name;
  };
  // The general category in brackets decides: the letter categories and Nd count, while No, Nl and
  // Mn do not. So U+0660 is a digit but the superscript two is not.
  const Case cases[] = {
      {U'a', true, "ASCII letter"},
      {U'Z', true, "ASCII capital"},
      {U'7', true, "ASCII digit"},
      {U'_', false, "underscore"},
      {U' ', false, "space"},
      {U'-', false, "hyphen"},
      {0x00E9, true, "e acute"},
      {0x00B2, false, "superscript two (No)"},
      {0x00D7, false, "multiplication sign"},
      {0x0660, true, "Arabic-Indic zero (Nd)"},
      {0x2160, false, "Roman numeral one (Nl)"},
      {0x02B0, true, "modifier letter h (Lm)"},
      {0x01C5, true, "titlecase Dz (Lt)"},
      {0x4E2D, true, "CJK ideograph (Lo)"},
      {0x0301, false, "combining acute (Mn)"},
      {0x1F600, false, "emoji"},
      {0x1D7CE, true, "mathematical bold zero (Nd)"},
      {0x20000, true, "CJK extension B"},
      {0x10FFFF, false, "the last code point"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isLetterOrDigit(c.r), c.want) << c.name;
    EXPECT_EQ(tables::isLetterOrDigit(c.r), c.want) << c.name << " (tables)";
  }
}

TEST(Unicode, SimpleCaseMappings) {
  struct Case {
    char32_t r, lower, upper;
    const char* name;
  };
  // The mappings give one code point for one and need not be reversible: final sigma U+03C2 goes
  // up to U+03A3, which comes down as U+03C3. The titlecase U+01C5 is neither its own lower nor
  // its own upper form.
  const Case cases[] = {
      {U'A', U'a', U'A', "A"},
      {U'z', U'z', U'Z', "z"},
      {U'1', U'1', U'1', "digit"},
      {0x00C9, 0x00E9, 0x00C9, "E acute"},
      {0x0100, 0x0101, 0x0100, "A macron, in a run of pairs"},
      {0x0101, 0x0101, 0x0100, "a macron"},
      {0x0130, U'i', 0x0130, "capital I with dot: one code point, not two"},
      {0x03A3, 0x03C3, 0x03A3, "capital sigma"},
      {0x03C2, 0x03C2, 0x03A3, "final sigma"},
      {0x01C5, 0x01C6, 0x01C4, "titlecase Dz"},
      {0x0410, 0x0430, 0x0410, "Cyrillic A"},
      {0x10400, 0x10428, 0x10400, "Deseret, outside the BMP"},
      {0x4E2D, 0x4E2D, 0x4E2D, "no case"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toLowerSimple(c.r), c.lower) << c.name;
    EXPECT_EQ(toUpperSimple(c.r), c.upper) << c.name;
    EXPECT_EQ(tables::toLowerSimple(c.r), c.lower) << c.name << " (tables)";
    EXPECT_EQ(tables::toUpperSimple(c.r), c.upper) << c.name << " (tables)";
  }
}

}  // namespace
}  // namespace base::unicode
