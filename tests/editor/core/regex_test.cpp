// A pattern's matches in long lines, which are read in windows: the same matches whichever way
// the line is stored (one byte a code point, four, or pieces), and none lost or made up where a
// window ends or begins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/regex.h"

namespace editor {
namespace {

// Well past the four windows' worth that is read at once, so that the walk crosses the edges of
// windows at 262144 and 524288.
constexpr std::size_t longSize = 700'000;
constexpr std::size_t edge = 262'144;

std::u32string longText() {
  std::u32string t(longSize, U'x');
  auto put = [&](std::size_t at, std::u32string_view s) { t.replace(at, s.size(), s); };
  put(edge - 50, U"a" + std::u32string(100, U'-') + U"b");  // a match across a window's end
  put(2 * edge - 1, U"qr");                                 // a lookbehind across one's start
  for (std::size_t at = 1000; at < longSize - 10; at += 100'000)
    put(at, U"zz");
  return t;
}

std::vector<std::size_t> starts(const Line& l, const char32_t* pattern) {
  auto re = regex::compile(pattern, true, false);
  EXPECT_TRUE(re) << (re ? "" : re.error().text);
  if (!re) return {};
  auto all = regexLine(*re, l).every();
  EXPECT_TRUE(all);
  std::vector<std::size_t> out;
  for (const regexMatch& m : *all)
    out.push_back(m.start);
  return out;
}

TEST(RegexLine, MatchesInLongLinesAcrossTheirWindows) {
  const std::u32string text = longText();
  std::u32string wide = text;
  wide[10] = U'\U0001F600';  // four bytes a code point, matched where it is stored
  const Line flat(text);
  const Line four(wide);
  const Line pieces = Line::concat({Line(text.substr(0, 300'000)), Line(text.substr(300'000))});
  ASSERT_EQ(flat.elem(), 1);
  ASSERT_EQ(four.elem(), 4);
  ASSERT_TRUE(pieces.rope());

  struct Case {
    const char32_t* pattern;
    std::vector<std::size_t> want;
  };
  std::vector<std::size_t> zz;
  for (std::size_t at = 1000; at < longSize - 10; at += 100'000)
    zz.push_back(at);
  const Case cases[] = {
      {U"a-{100}b", {edge - 50}},
      {U"(?<=q)r", {2 * edge}},
      {U"x$", {longSize - 1}},  // the end of a window is no end of the line
      {U"^x", {0}},             // nor is the start of one its start
      {U"zz", zz},
      {U"a-*b|qr", {edge - 50, 2 * edge - 1}},
  };
  for (const Case& c : cases) {
    for (const Line* l : {&flat, &four, &pieces}) {
      EXPECT_EQ(starts(*l, c.pattern), c.want) << "elem " << l->elem();
    }
  }
}

TEST(RegexLine, AStrayByteMatchesNothing) {
  const Line l(std::u32string{U'a', U'\xDC80', U'b'});
  EXPECT_TRUE(starts(l, U"a.b").empty());
  EXPECT_EQ(starts(l, U"b"), std::vector<std::size_t>{2});
  // A stray byte in the pattern is an error, not undefined behaviour.
  EXPECT_FALSE(regex::compile(std::u32string{U'\xDC80'}, true, false));
}

}  // namespace
}  // namespace editor
