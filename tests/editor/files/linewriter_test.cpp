// The streaming writer gives exactly what encoding the joined text gives, for every format, in
// blocks of bounded size, and stops at the first block its sink refuses.
#include "editor/files/linewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace editor {
namespace {

LineList linesOf(const std::string& text) {
  return Buffer::newBuffer(text)->lines();
}

std::string streamed(const LineList& lines, const format& fmt, std::size_t* largest = nullptr) {
  std::string out;
  EXPECT_TRUE(writeLines(lines, fmt, [&](std::string_view block) {
    if (largest) *largest = std::max(*largest, block.size());
    out.append(block);
    return true;
  }));
  return out;
}

TEST(WriteLines, GivesWhatEncodingTheJoinedTextGives) {
  std::string longLine(3 * writeBlock + 17, 'x');
  longLine[writeBlock] = '\xC3';  // a two-byte character across a block's end
  longLine.insert(writeBlock + 1, "\xA9");
  std::string strayLine = longLine;  // a stray byte in a line kept in pieces
  strayLine[2 * writeBlock] = '\xE9';
  std::string manyLines;
  for (int i = 0; i < 100000; ++i)
    manyLines += "line " + std::to_string(i) + (i % 7 ? "\n" : " caf\xC3\xA9 \xE2\x82\xAC\n");
  // A letter above ASCII at every place in and around a word of eight bytes: runs of ASCII are
  // copied a word at a time.
  std::string shifted;
  for (int at = 0; at < 18; ++at)
    shifted += std::string(at, 'a') + "\xC3\xA9" + std::string(20 - at, 'b') + "\xC3\xBF\n";
  const std::string texts[] = {
      "",
      "a",
      "a\nb",
      "\n",
      "\n\n",
      "caf\xC3\xA9\n\xE2\x82\xAC uro \xF0\x9F\x98\x80",
      "tab\there\x01\x7F\r\nmixed",
      "\xCE\x98 \xE2\x94\x90 \xE2\x8C\x82",           // characters code page 437 holds
      "caf\xE9 \xC3\xA9\x80 \xFF\xFE\n\xED\xA0\x80",  // stray bytes, in lines of each width
      "\xE2\x82\xAC\x80 \xF0\x9F\x98\x80\xC3",
      longLine,
      strayLine,
      manyLines,
      shifted,
  };
  for (const std::string& text : texts) {
    const LineList lines = linesOf(text);
    for (int bits = 0; bits < 32; ++bits) {
      format fmt;
      fmt.enc = bits & 1 ? encoding::cp437 : encoding::utf8;
      fmt.bom = (bits & 2) && fmt.enc == encoding::utf8;
      fmt.crlf = bits & 4;
      fmt.finalNL = bits & 8;
      fmt.fresh = bits & 16;
      std::size_t largest = 0;
      const std::string got = streamed(lines, fmt, &largest);
      ASSERT_TRUE(got == encodeFile(text, fmt)) << "format bits " << bits << ", text of "
                                                << text.size() << " bytes: " << text.substr(0, 40);
      EXPECT_LE(largest, writeBlock + 4 * (writeBlock / 4));
    }
  }
}

TEST(WriteLines, StopsAtTheFirstRefusedBlock) {
  const LineList lines = linesOf(std::string(5 * writeBlock, 'y'));
  int calls = 0;
  EXPECT_FALSE(writeLines(lines, {}, [&](std::string_view) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  // The source made from a snapshot gives the same bytes every time it is asked.
  const byteSource src = linesSource(linesOf("one\ntwo"), format{.crlf = true, .finalNL = true});
  for (int i = 0; i < 2; ++i) {
    std::string out;
    EXPECT_TRUE(src([&](std::string_view b) { return out.append(b), true; }));
    EXPECT_EQ(out, "one\r\ntwo\r\n");
  }
}

// How far the writing has got, before each block: never back, never past the end, and moving
// inside a line that takes several blocks.
TEST(WriteLines, SaysHowFarItHasGot) {
  std::string manyLines;
  for (int i = 0; i < 100000; ++i)
    manyLines += "line " + std::to_string(i) + "\n";
  const struct {
    std::string text;
    std::size_t lines;
  } cases[] = {
      {manyLines, 100001},
      {std::string(5 * writeBlock, 'x'), 1},
      {"short\n" + std::string(9 * writeBlock, 'y') + "\nshort", 3},
  };
  for (const auto& c : cases) {
    const LineList lines = linesOf(c.text);
    ASSERT_EQ(lines.size(), c.lines);
    std::uint64_t place = 0;
    std::vector<std::uint64_t> seen;
    ASSERT_TRUE(writeLines(
        lines, {},
        [&](std::string_view) {
          seen.push_back(place);
          return true;
        },
        &place));
    ASSERT_GE(seen.size(), 3u) << c.lines;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << c.lines;
    EXPECT_LT(seen.back(), c.lines * lineUnits) << c.lines;
    // Every block but the last starts further on than the one before.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end() - 1), seen.end() - 1) << c.lines;
  }
}

TEST(WriteLines, CountsWhatCodePage437CannotHold) {
  struct {
    std::string text;
    std::size_t misses, others;
  } const cases[] = {
      {"plain ASCII\n\x01\x7F tab\t", 0, 0},
      {"\xCE\x98 \xC3\xA9 \xE2\x94\x90", 0, 3},  // Θ é ┐
      // € ż ł, and a control code's picture (the table holds it for drawing, not for files).
      {"\xE2\x82\xAC\n\xC5\xBC\xC5\x82 \xE2\x98\xBA", 4, 0},
      {"\xE9 \xC3\xA9", 1, 1},  // a stray byte would be another character in code page 437
  };
  for (const auto& c : cases) {
    const cp437Count n = cp437Misses(linesOf(c.text));
    EXPECT_EQ(n.misses, c.misses) << c.text;
    EXPECT_EQ(n.others, c.others) << c.text;
  }
}

}  // namespace
}  // namespace editor
