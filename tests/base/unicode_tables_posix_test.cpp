// The generated tables that the Windows build uses must say what utf8proc says, for every code
// point. When utf8proc is upgraded and this fails, run scripts/gen-unicode-tables.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include "base/unicode.h"

namespace base::unicode {
namespace {

TEST(UnicodeTables, AgreeWithUtf8procEverywhere) {
  int wrong = 0;
  for (char32_t r = 0; r <= 0x10FFFF && wrong < 10; ++r) {
    const auto c = static_cast<utf8proc_int32_t>(r);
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

}  // namespace
}  // namespace base::unicode
