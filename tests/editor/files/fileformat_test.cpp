/*
 * Holds decodeFile and encodeFile to one contract: decoding splits a file's bytes into text and a
 * format (encoding, mark, line ends, final line end), and encoding that text with that format
 * gives the same bytes back. Two tables drive parameterized tests, one for decoding with the way
 * back, one for encoding alone, where characters may be lost. The random and boundary tests have
 * no expected values written out; they compare decodeFile with referenceDecode, which applies the
 * same rules one pass at a time. Random input comes from fixed seeds, so a failing file comes up
 * again on the next run.
 */
#include "editor/files/fileformat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/utf8.h"

namespace editor {
namespace {

using namespace std::string_literals;

// The defaults stand for UTF-8, LF, no mark and no final line end; the expected formats below are
// built from this or from cp437Plain.
constexpr format utf8LF{};
constexpr format cp437Plain{.enc = encoding::cp437};

// Takes the format by value, so the shared constants stay as they are and calls can be nested, as
// in mixed(with(utf8LF, false, true), true).
format with(format f, bool crlf, bool finalNL, bool bom = false) {
  f.crlf = crlf;
  f.finalNL = finalNL;
  f.bom = bom;
  return f;
}

// Lines that end both ways, most of them (or half) with CR LF or not.
format mixed(format f, bool mostCRLF) {
  // Leaves crlf alone: in a mixed file the CRs stay in the text, so the expected crlf is false
  // even when most lines end with CR LF.
  f.mixed = true;
  f.mostCRLF = mostCRLF;
  return f;
}

// Two strings print alike only if they are equal, so comparing printed forms is as strict as
// comparing bytes. That is why the backslash is escaped too: otherwise the four characters \xE9
// and the single byte E9 would look the same.
std::string printable(std::string_view s) {
  std::string out;
  // Unsigned, so that byte E9 is 233 and prints as \xE9; a negative char would widen to an int
  // with eight hex digits.
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      // An escape takes four characters and the terminating NUL, five bytes of the eight.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// One file and what it must decode to. The test also encodes the result again, so bytes must be
// something that comes back unchanged.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
  format fmt;
};

// In "mixed endings" one LF of two has a CR before it, so no CR is stripped, and 2 * 1 >= 2 makes
// CR LF the majority. In "one CR LF among LFs" it is one of three, 2 >= 3 fails, and only the last
// LF is taken off, which leaves the CR in the text. Literals are split where a hex escape would
// swallow a following letter such as "a", and the s suffix keeps text that contains a NUL from
// ending there.
const DecodeCase decodeCases[] = {
    {"empty", "", "", utf8LF},
    {"only CR LF", "\r\n", "", with(utf8LF, true, true)},
    {"only LF", "\n", "", with(utf8LF, false, true)},
    {"CR LF lines", "a\r\nb\r\n", "a\nb", with(utf8LF, true, true)},
    {"mixed endings", "a\r\nb\n", "a\r\nb", mixed(with(utf8LF, false, true), true)},
    {"lone LF after many CR LF", "a\r\nb\r\n\r\nc\nd", "a\r\nb\r\n\r\nc\nd", mixed(utf8LF, true)},
    {"lone LF first", "a\nb\r\nc", "a\nb\r\nc", mixed(utf8LF, true)},
    {"one CR LF among LFs", "a\nb\nc\r\n", "a\nb\nc\r", mixed(with(utf8LF, false, true), false)},
    {"lone CRs are one line", "a\rb\rc\r", "a\rb\rc\r", utf8LF},
    {"CR before CR LF stays", "\r\r\n", "\r", with(utf8LF, true, true)},
    {"CR at the end of a CR LF file", "a\r\nb\r", "a\nb\r", with(utf8LF, true, false)},
    {"mark kept", "\xEF\xBB\xBFhi\n", "hi", with(utf8LF, false, true, true)},
    {"mark with CR LF", "\xEF\xBB\xBF\r\nx\r\n", "\nx", with(utf8LF, true, true, true)},
    {"mark and mixed endings",
     "\xEF\xBB\xBF"
     "a\r\nb\nc",
     "a\r\nb\nc", mixed(with(utf8LF, false, false, true), true)},
    {"mark alone", "\xEF\xBB\xBF", "", with(utf8LF, false, false, true)},
    {"mark before invalid byte", "\xEF\xBB\xBF\xE9", "\u2229\u2557\u2510\u0398", cp437Plain},
    {"invalid after CR LF lines keeps CRs",
     "\xEF\xBB\xBF"
     "a\r\nb\r\n\xFF",
     "\u2229\u2557\u2510"
     "a\nb\n\u00A0",
     with(cp437Plain, true, false)},
    {"Latin-1 word", "caf\xE9", "caf\u0398", cp437Plain},
    {"NUL and DEL in code page 437", "\0\x7F\x80"s, "\0\x7F\u00C7"s, cp437Plain},
    {"control codes stay themselves", "\x01\x1B\xB0\r\n"s, "\x01\x1B\u2591"s,
     with(cp437Plain, true, true)},
    {"NUL in UTF-8", "a\0b\n"s, "a\0b"s, with(utf8LF, false, true)},
    {"four-byte sequence", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", utf8LF},
    {"surrogate", "\xED\xA0\x80", "\u03C6\u00E1\u00C7", cp437Plain},
    {"overlong", "\xC0\x80", "\u2514\u00C7", cp437Plain},
    {"above U+10FFFF", "\xF4\x90\x80\x80", "\u2320\u00C9\u00C7\u00C7", cp437Plain},
    {"sequence cut by a line feed", "\xC3\n\xA9", "\u251C\n\u2310", cp437Plain},
    {"sequence cut by the end", "ok\xE2\x82", "ok\u0393\u00E9", cp437Plain},
    {"mixed endings in code page 437", "\xE9\r\nb\n", "\u0398\r\nb",
     mixed(with(cp437Plain, false, true), true)},
    // UTF-8 that somebody wrote, with odd bytes in it, is UTF-8: the stray bytes kept as they are.
    {"a stray byte away from a character", "caf\xC3\xA9 na\xEFve\n", "caf\xC3\xA9 na\xEFve",
     with(utf8LF, false, true)},
    {"Latin-1 words beside a UTF-8 one",
     "caf\xC3\xA9 cr\xE8me br\xFBl\xE9"
     "e",
     "caf\xC3\xA9 cr\xE8me br\xFBl\xE9"
     "e",
     utf8LF},
    {"a character between characters", "\xE2\x82\xAC\xC3\xA9\xFF", "\xE2\x82\xAC\xC3\xA9\xFF",
     utf8LF},
    {"a broken sequence is stray bytes", "\xC3\xA9\xE2\x82\xC3\xA9\xC3\xA9",
     "\xC3\xA9\xE2\x82\xC3\xA9\xC3\xA9", utf8LF},
    {"mark and stray bytes", "\xEF\xBB\xBF\xC3\xA9 \xE9\r\n", "\xC3\xA9 \xE9",
     with(utf8LF, true, true, true)},
    {"stray bytes and mixed endings", "\xC3\xA9 \xE9\r\nx\n", "\xC3\xA9 \xE9\r\nx",
     mixed(with(utf8LF, false, true), true)},
    // A sequence with a stray byte beside it may be chance, and the mark is no text at all.
    {"a sequence beside a stray byte", "\xC3\xA9\xFF", "\u251C\u2310\u00A0", cp437Plain},
    {"a sequence after a stray byte", "x\xFF\xC3\xA9.", "x\u00A0\u251C\u2310.", cp437Plain},
    {"the mark is no sequence", "\xEF\xBB\xBFx\xE9", "\u2229\u2557\u2510x\u0398", cp437Plain},
    // Box drawing in code page 437 makes a well-formed pair here and there (─┐ is C4 BF), always
    // beside another line or corner.
    {"box drawing", "\xDA\xC4\xC4\xBF\n\xB3  \xB3\n\xC0\xC4\xC4\xD9\n",
     "\u250C\u2500\u2500\u2510\n\u2502  \u2502\n\u2514\u2500\u2500\u2518",
     with(cp437Plain, false, true)},
    {"double box drawing", "\xC9\xCD\xBB\n\xC8\xCD\xBC", "\u2554\u2550\u2557\n\u255A\u2550\u255D",
     cp437Plain},
    {"shades", "\xB0\xB1\xB2\xDB\xDB\xB2\xB1\xB0",
     "\u2591\u2592\u2593\u2588\u2588\u2593\u2592\u2591", cp437Plain},
    // Code page 437 text that happens to be valid UTF-8 is UTF-8: nothing tells the two apart.
    {"code page 437 that is UTF-8 by chance", "\xC4\xBF", "\u013F", utf8LF},
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesAndWritesBackUnchanged) {
  const DecodeCase& c = GetParam();
  const decoded d = decodeFile(c.bytes);
  EXPECT_EQ(printable(d.text), printable(c.text));
  EXPECT_EQ(d.fmt.enc, c.fmt.enc);
  EXPECT_EQ(d.fmt.bom, c.fmt.bom);
  EXPECT_EQ(d.fmt.crlf, c.fmt.crlf);
  EXPECT_EQ(d.fmt.finalNL, c.fmt.finalNL);
  EXPECT_EQ(d.fmt.mixed, c.fmt.mixed);
  EXPECT_EQ(d.fmt.mostCRLF, c.fmt.mostCRLF);
  // A file that was read is not fresh, even an empty one. The difference shows on writing: a fresh
  // empty document gives no bytes, a loaded empty one with a final line end gives "\n".
  EXPECT_FALSE(d.fmt.fresh);
  EXPECT_EQ(printable(encodeFile(d.text, d.fmt)), printable(c.bytes));
}

// Test names and failure messages show the case's name rather than its bytes.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (char c : std::string(info.param.name)) {
    // Test names may hold only letters, digits and underscores, and must differ within a suite, so
    // two case names that differ only in punctuation would collide.
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  }
  return name;
}
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// case type.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTest, testing::ValuesIn(decodeCases), caseName<DecodeCase>);

// For texts that need not survive the trip, such as characters the code page lacks; only the bytes
// written are compared.
struct EncodeCase {
  const char* name;
  std::string text;
  format fmt;
  std::string bytes;
};

// In "controls pass through" the LF in the text becomes CR LF and the final line end adds another,
// hence two at the end. U+263A is in the code page table at 1, yet it is written as "?": byte 1
// reads back as the control code, not as the glyph.
const EncodeCase encodeCases[] = {
    {"fresh empty document", "", {.crlf = true, .finalNL = true, .fresh = true}, ""},
    {"fresh line with CR LF", "abc", {.crlf = true, .finalNL = true, .fresh = true}, "abc\r\n"},
    {"loaded empty file with final newline", "", with(utf8LF, false, true), "\n"},
    {"CR in text is written as it is", "a\rb\nc", with(utf8LF, true, false), "a\rb\r\nc"},
    {"mark", "x", with(utf8LF, false, false, true), "\xEF\xBB\xBFx"},
    {"no mark in code page 437", "x", with(cp437Plain, false, false, true), "x"},
    {"glyph of a control code", "\u263A", cp437Plain, "?"},
    {"outside the code page", "a\u65E5b\U0001F600", cp437Plain, "a?b?"},
    {"code page characters", "\u0398\u2591\u00A0\u00C7", cp437Plain, "\xE9\xB0\xFF\x80"},
    {"controls pass through", "\0\x7F\t\n"s, with(cp437Plain, true, true), "\0\x7F\t\r\n\r\n"s},
    {"invalid UTF-8 in code page 437 text", "a\xFF", cp437Plain, "a?"},
};

class EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, Encodes) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(printable(encodeFile(c.text, c.fmt)), printable(c.bytes));
}

void PrintTo(const EncodeCase& c, std::ostream* os) {
  *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeTest, testing::ValuesIn(encodeCases), caseName<EncodeCase>);

TEST(CP437Table, EveryByteOutsideTheControlsRoundTrips) {
  std::string all;
  // In rising order the bytes from 80 up never form a well-formed sequence (C2 is followed by C3,
  // not by a continuation byte), so the file is read as code page 437. Its one LF follows a tab,
  // so no CR is stripped.
  for (int b = 0; b < 256; ++b)
    all.push_back(static_cast<char>(b));
  const decoded d = decodeFile(all);
  ASSERT_EQ(d.fmt.enc, encoding::cp437);
  EXPECT_EQ(encodeFile(d.text, d.fmt), all);
  EXPECT_EQ(cp437[0x80], U'\u00C7');
  EXPECT_EQ(cp437[0xFF], U'\u00A0');
  // The table has glyphs at the control positions as well, though decoding keeps those bytes as
  // control codes.
  EXPECT_EQ(cp437[1], U'\u263A');
  EXPECT_EQ(cp437[127], U'\u2302');
}

// A plain reading of the rules, without the in-place work, to hold the real decoder against.
decoded referenceDecode(std::string b) {
  // The order matters: the encoding is settled first, line ends are counted in the decoded text,
  // and the final line end comes off last.
  decoded d;
  // Some well-formed multi-byte sequence has no stray byte beside it.
  auto mostly = [](std::string_view s) {
    enum kind { ascii, good, stray };
    std::vector<kind> seen;  // one entry for each byte or sequence
    for (std::size_t i = 0; i < s.size();) {
      const auto one = base::utf8::decodeOne(s, i);
      seen.push_back(static_cast<unsigned char>(s[i]) < 0x80 ? ascii : one.ok ? good : stray);
      // Relies on len being at least 1 for a broken sequence too; with 0 the loop would not end.
      i += one.len;
    }
    for (std::size_t k = 0; k < seen.size(); ++k) {
      // ASCII on either side does not count against a sequence. "\xC3\xA9 \xE9" is good, ascii,
      // stray and so passes; "\xC3\xA9\xFF" is good, stray and fails. One sequence that stands
      // clear is enough for the whole file.
      if (seen[k] != good) continue;
      const bool before = k > 0 && seen[k - 1] == stray;
      const bool after = k + 1 < seen.size() && seen[k + 1] == stray;
      if (!before && !after) return true;
    }
    return false;
  };
  const std::string mark = "\xEF\xBB\xBF";
  const bool marked = b.starts_with(mark);
  // The mark is left out of the judgement; being well-formed itself, it would otherwise turn
  // "\xEF\xBB\xBFx\xE9" into UTF-8.
  const std::string_view rest = std::string_view(b).substr(marked ? 3 : 0);
  if (base::utf8::valid(rest) || mostly(rest)) {
    // rest points into b and must not be used after this erase.
    if (marked) b.erase(0, 3);
    d.fmt.bom = marked;
    d.text = b;
  } else {
    d.fmt.enc = encoding::cp437;
    // Goes over all of b, mark included: in code page 437 those three bytes are ordinary
    // characters and bom stays false.
    for (unsigned char c : b)
      base::utf8::append(d.text, c < 32 || c == 127 ? c : cp437[c]);
  }
  std::size_t lfs = 0, crlfs = 0;
  for (std::size_t i = 0; i < d.text.size(); ++i) {
    if (d.text[i] != '\n') continue;
    ++lfs;
    if (i > 0 && d.text[i - 1] == '\r') ++crlfs;
  }
  if (crlfs > 0 && crlfs < lfs) {
    d.fmt.mixed = true;
    // A tie counts as CR LF.
    d.fmt.mostCRLF = 2 * crlfs >= lfs;
  }
  if (lfs > 0 && lfs == crlfs) {
    d.fmt.crlf = true;
    std::string t;
    for (std::size_t i = 0; i < d.text.size(); ++i) {
      // Looks ahead in the old text, so just one CR goes for each LF: "\r\r\n" becomes "\r\n", and
      // "\r" once the final LF is off.
      if (d.text[i] == '\r' && i + 1 < d.text.size() && d.text[i + 1] == '\n') continue;
      t.push_back(d.text[i]);
    }
    d.text = t;
  }
  // Only one LF is taken, so further empty lines at the end stay in the text.
  if (!d.text.empty() && d.text.back() == '\n') {
    d.text.pop_back();
    d.fmt.finalNL = true;
  }
  return d;
}

TEST(DecodeFile, AgreesWithThePlainRulesOnRandomFiles) {
  // Pieces that meet at every kind of boundary: marks, endings, multi-byte and broken sequences.
  const std::string pieces[] = {"a",
                                "xyz12345",
                                "\r",
                                "\n",
                                "\r\n",
                                "\xEF\xBB\xBF",
                                "\xC3\xA9",
                                "\xE2\x82\xAC",
                                "\xF0\x9F\x98\x80",
                                "\xFF",
                                "\xC3",
                                "\x80",
                                "\xE9",
                                "\xC4\xBF",
                                "\xC4\xC4\xC4",
                                "\0"s,
                                std::string(20, 'q')};
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    if (rng() % 3 == 0) bytes = "\xEF\xBB\xBF";
    // Zero to eleven pieces; zero gives an empty file or a mark alone.
    const int parts = static_cast<int>(rng() % 12);
    // Most files keep to one kind of ending so that the CR LF reading runs long before it breaks.
    const bool crlfOnly = rng() % 2;
    for (int i = 0; i < parts; ++i) {
      // Neighbours may join into something new: "\xC3" and then "\x80" make a well-formed
      // character, "\r" and then "\n" a CR LF.
      std::string piece = pieces[rng() % std::size(pieces)];
      if (crlfOnly && piece == "\n") piece = "\r\n";
      if (rng() % 50 == 0 && crlfOnly) piece = "\n";
      bytes += piece;
    }
    const decoded want = referenceDecode(bytes);
    const decoded got = decodeFile(bytes);
    ASSERT_EQ(printable(got.text), printable(want.text)) << printable(bytes);
    // Compares the whole format, so a field added to its equality must be set by referenceDecode
    // as well.
    ASSERT_EQ(got.fmt, want.fmt) << printable(bytes);
    ASSERT_EQ(printable(encodeFile(got.text, got.fmt)), printable(bytes));
  }
}

TEST(DecodeFile, TellsUTF8ApartAtEveryBoundaryByte) {
  // The first and last values of each range that the rules of UTF-8 tell apart.
  const unsigned char leads[] = {0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC,
                                 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  // Some leads narrow the range of the byte after them: E0 takes A0 to BF, ED 80 to 9F, F0 90 to
  // BF, F4 80 to 8F. Hence the values on both sides of 90 and A0.
  const unsigned char nexts[] = {0x00, 0x0A, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                 0xC0, 0xC2, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF};
  // At the start, and across the boundary of a 16-byte block.
  for (std::size_t at : {0, 14}) {
    for (unsigned char b0 : leads) {
      for (unsigned char b1 : nexts) {
        for (unsigned char b2 : nexts) {
          for (unsigned char b3 : nexts) {
            // Two blocks of 16: at 14, the first two bytes end one block and the other two begin
            // the next.
            std::string bytes(32, 'x');
            bytes[at] = static_cast<char>(b0);
            bytes[at + 1] = static_cast<char>(b1);
            bytes[at + 2] = static_cast<char>(b2);
            bytes[at + 3] = static_cast<char>(b3);
            const decoded d = decodeFile(bytes);
            ASSERT_EQ(d.fmt.enc, referenceDecode(bytes).fmt.enc) << printable(bytes);
            ASSERT_EQ(encodeFile(d.text, d.fmt), bytes) << printable(bytes);
          }
        }
      }
    }
  }
}

TEST(DecodeFile, LongLinesAndBinaryRoundTrip) {
  std::string longLine(10 << 20, 'x');
  // The only line end, so the file reads as CR LF with a final line end and the text is the bare
  // line.
  longLine += "\r\n";
  std::mt19937 rng(1);
  std::string binary(1 << 20, '\0');
  for (char& c : binary)
    c = static_cast<char>(rng());
  for (const std::string& bytes : {longLine, binary}) {
    const decoded d = decodeFile(bytes);
    // A plain comparison, since EXPECT_EQ would print megabytes on failure.
    EXPECT_TRUE(encodeFile(d.text, d.fmt) == bytes);
  }
}

}  // namespace
}  // namespace editor
