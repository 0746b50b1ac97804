// The generated tables that the Windows build uses must say what utf8proc says, for every code
// point. When utf8proc is upgraded and this fails, run scripts/gen-unicode-tables.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include "base/unicode.h"
#include "base/width.h"

namespace base::unicode {
namespace {

TEST(UnicodeTables, AgreeWithUtf8procEverywhere) {
  int wrong = 0;
  // The range includes the surrogates and the last code point; the count of ten ends the loop
  // early, so a badly outdated table does not flood the log.
  for (char32_t r = 0; r <= 0x10FFFF && wrong < 10; ++r) {
    const auto c = static_cast<utf8proc_int32_t>(r);
    // The unqualified isLetterOrDigit is the one from base::unicode, so letters and digits are
    // compared through it, while the case mappings are compared with utf8proc directly.
    const bool ok = tables::isLetterOrDigit(r) == isLetterOrDigit(r) &&
                    tables::toLowerSimple(r) == char32_t(utf8proc_tolower(c)) &&
                    tables::toUpperSimple(r) == char32_t(utf8proc_toupper(c));
    if (!ok) {
      ++wrong;
      ADD_FAILURE() << "U+" << std::hex << unsigned(r) << ": the tables (from utf8proc "
                    << tables::utf8procVersion << ") disagree with utf8proc " << utf8proc_version()
                    << "; run scripts/gen-unicode-tables";
    }
  }
}

TEST(UnicodeTables, InvisibleCharactersAgreeWithUtf8proc) {
  int wrong = 0;
  for (char32_t r = 0; r <= 0x10FFFF && wrong < 10; ++r) {
    invisible want = invisible::none;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(r))) {
      case UTF8PROC_CATEGORY_MN:
      case UTF8PROC_CATEGORY_ME:
        want = invisible::mark;
        break;
      case UTF8PROC_CATEGORY_CF:
      case UTF8PROC_CATEGORY_ZL:
      case UTF8PROC_CATEGORY_ZP:
        want = invisible::format;
        break;
      default:
        break;
    }
    // This has to follow the switch because it overrides the category: Hangul vowels and final
    // consonants are letters to Unicode, so U+1160 would stay none, but they combine with the
    // syllable before them and are expected as marks.
    if ((r >= 0x1160 && r <= 0x11FF) || (r >= 0xD7B0 && r <= 0xD7FF)) want = invisible::mark;
    if (invisibleKind(r) != want) {
      ++wrong;
      ADD_FAILURE() << "U+" << std::hex << unsigned(r) << ": the list of invisible characters "
                    << "disagrees with utf8proc " << utf8proc_version();
    }
  }
}

}  // namespace
}  // namespace base::unicode
