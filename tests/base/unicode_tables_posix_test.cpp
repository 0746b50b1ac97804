// The generated tables that the Windows build uses must say what utf8proc says, for every code
// point. When utf8proc is upgraded and this fails, run scripts/gen-unicode-tables.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <wchar.h>

#include <clocale>
#include <random>
#include <sstream>

#include "base/grapheme.h"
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

breakClass utf8procClass(char32_t r) {
  using enum breakClass;
  switch (utf8proc_get_property(static_cast<utf8proc_int32_t>(r))->boundclass) {
    case UTF8PROC_BOUNDCLASS_CR:
      return cr;
    case UTF8PROC_BOUNDCLASS_LF:
      return lf;
    case UTF8PROC_BOUNDCLASS_CONTROL:
      return control;
    case UTF8PROC_BOUNDCLASS_EXTEND:
      return extend;
    case UTF8PROC_BOUNDCLASS_ZWJ:
      return zwj;
    case UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR:
      return regional;
    case UTF8PROC_BOUNDCLASS_PREPEND:
      return prepend;
    case UTF8PROC_BOUNDCLASS_SPACINGMARK:
      return spacing;
    case UTF8PROC_BOUNDCLASS_L:
      return l;
    case UTF8PROC_BOUNDCLASS_V:
      return v;
    case UTF8PROC_BOUNDCLASS_T:
      return t;
    case UTF8PROC_BOUNDCLASS_LV:
      return lv;
    case UTF8PROC_BOUNDCLASS_LVT:
      return lvt;
    case UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC:
      return pictographic;
    default:
      return other;
  }
}

TEST(UnicodeTables, BreakClassesAgreeWithUtf8proc) {
  int wrong = 0;
  for (char32_t r = 0; r <= 0x10FFFF && wrong < 10; ++r) {
    if (tables::classOf(r) != utf8procClass(r)) {
      ++wrong;
      ADD_FAILURE() << "U+" << std::hex << unsigned(r)
                    << ": the break class disagrees with utf8proc " << utf8proc_version()
                    << "; run scripts/gen-unicode-tables";
    }
  }
}

std::string codes(std::u32string_view text) {
  std::ostringstream out;
  for (char32_t r : text)
    out << " U+" << std::hex << std::uppercase << unsigned(r);
  return out.str();
}

// The Windows build's rules, and the shortcuts every build takes before asking the rules, against
// utf8proc over random texts made of every class (and of the code points that stand alone here).
TEST(UnicodeTables, BreakRulesAgreeWithUtf8proc) {
  const char32_t pool[] = {U'a',    U'\r',   U'\n',  0x01,   0x0301,  0x200D, 0x1F1EB,
                           0x1F1F7, 0x0D4E,  0x093F, 0x1100, 0x1161,  0x11AB, 0xAC00,
                           0xAC01,  0x1F469, 0x2764, 0xFE0F, 0x1F3FD, 0x200C, 0x0600,
                           0x200B,  0xDC80,  0x0915, 0x094D, 0x0E33,  U'\t'};
  std::mt19937 rng(7);
  for (int n = 0; n < 200000; ++n) {
    std::u32string text;
    for (int k = 2 + static_cast<int>(rng() % 8); k > 0; --k)
      text += pool[rng() % std::size(pool)];
    std::int32_t ours = 0, theirs = 0;
    segmenter seg;
    seg.starts(text[0]);
    bool alone = false;  // a code point that stands alone here, unlike in Unicode's rules
    for (std::size_t i = 1; i < text.size(); ++i) {
      const char32_t a = text[i - 1], b = text[i];
      alone = alone || a == 0x0600 || b == 0x0600 || a == 0xDC80 || b == 0xDC80;
      const bool want = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(a),
                                                         static_cast<utf8proc_int32_t>(b), &theirs);
      ASSERT_EQ(tables::graphemeBreak(a, b, ours), want) << "at " << i << " of" << codes(text);
      const bool got = seg.starts(b);
      if (!alone) {
        ASSERT_EQ(got, want) << "the segmenter, at " << i << " of" << codes(text);
      }
    }
  }
}

// The columns a code point takes are those the C library's wcwidth gives it, as terminals that
// ask it (tmux) draw it, wherever it knows the code point; format characters that the editor
// shows as placeholders of its own are left out.
TEST(UnicodeTables, ColumnsAgreeWithWcwidth) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale";
  int wrong = 0;
  for (char32_t r = 0xA0; r <= 0x10FFFF && wrong < 10; ++r) {
    if (r >= 0xD800 && r <= 0xDFFF) continue;
    const int want = ::wcwidth(static_cast<wchar_t>(r));
    const charInfo i = infoOf(r);
    if (want < 0 || i.cls() == breakClass::control) continue;
    if (i.columns() != want) {
      ++wrong;
      ADD_FAILURE() << "U+" << std::hex << unsigned(r) << ": " << i.columns()
                    << " columns, wcwidth says " << want
                    << "; when the C library follows a newer Unicode, so must width.cpp";
    }
  }
}

}  // namespace
}  // namespace base::unicode
