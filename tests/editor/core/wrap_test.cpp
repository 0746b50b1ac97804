// The rows of wrapped lines: where a row breaks, and that a line longer than a stretch gives the
// same rows whichever way they are asked for, stored flat or in pieces.
#include "editor/core/wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "editor/core/text.h"

namespace editor {
namespace {

std::vector<std::string> rowTexts(const Line& line, int width, int tabStop = 8) {
  const lineRows rows(line, width, tabStop);
  std::vector<std::string> out;
  for (std::optional<wrapRow> r = rows.first(); r; r = rows.after(*r))
    out.push_back(base::utf8::encode(line.runes(r->from, r->to)));
  return out;
}

TEST(WrapRows, BreakAfterTheLastBlankThatFitsElseAtTheEdge) {
  struct Case {
    const char* what;
    std::u32string text;
    int width;
    std::vector<std::string> rows;
    int tabStop = 8;
  };
  const Case cases[] = {
      {"a line that fits", U"hello world", 11, {"hello world"}},
      {"an empty line", U"", 10, {""}},
      {"after the space", U"aaaa bbbbbbbb", 10, {"aaaa ", "bbbbbbbb"}},
      // As fold -s: a word that ends on the edge goes down when the space after it does not fit.
      {"a word that ends on the edge",
       U"one two three four five",
       18,
       {"one two three ", "four five"}},
      {"no space in the row", U"aaaaaaaaaa bbb", 10, {"aaaaaaaaaa", " bbb"}},
      {"runs of spaces", U"aaaa  bb  cccccc dd", 10, {"aaaa  bb  ", "cccccc dd"}},
      {"no space at all", U"abcdefghijklmnopqrstuvwxy", 10, {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"a wide character at the edge", U"abcdefghi\u65E5\u672C", 10, {"abcdefghi", "\u65E5\u672C"}},
      {"a cluster at the edge",
       U"abcdefghi\U0001F44D\U0001F3FD",
       10,
       {"abcdefghi", "\U0001F44D\U0001F3FD"}},
      {"marks stay with their letter",
       U"abcdefghij\u0301\u0323k",
       10,
       {"abcdefghij\u0301\u0323", "k"}},
      {"a tab is a blank", U"aaaa\tbbbbbbbbb", 10, {"aaaa\t", "bbbbbbbbb"}},
      {"a tab wider than a row", U"a\tb", 10, {"a", "\t", "b"}, 40},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rowTexts(Line(c.text), c.width, c.tabStop), c.rows) << c.what;
}

TEST(WrapRows, ColumnsBeyondTheTextAreTheLastRowsThenRowsOfTheirOwn) {
  const Line line(U"aaaa bbbbbbbb");
  const lineRows rows(line, 10, 8);
  const wrapRow last = rows.lastText();
  EXPECT_EQ(last.col, 5);
  EXPECT_TRUE(last.last);
  EXPECT_EQ(rows.at(14, true), last) << "up to the last row's edge";
  const wrapRow past = rows.at(27, true);
  EXPECT_TRUE(past.past);
  EXPECT_EQ(past.col, 25);
  EXPECT_EQ(rows.at(27, false), last);
  EXPECT_EQ(rows.before(past), rows.at(15, true));
  EXPECT_EQ(rows.before(rows.at(15, true)), last);
  // A vertical move aims within the row: beyond a row that another follows, at its last
  // character; in the last row, anywhere.
  EXPECT_EQ(rows.aim(rows.first(), 9), 4);
  EXPECT_EQ(rows.aim(last, 14), 14);
}

// Words, tabs, wide characters and clusters, with a run now and then longer than a row.
std::u32string longText(std::size_t n) {
  const std::u32string words[] = {U"the ",
                                  U"quick\t",
                                  U"\u65E5\u672C\u8A9E ",
                                  U"e\u0301le\u0300ve ",
                                  U"brown ",
                                  U"\U0001F44D\U0001F3FD ",
                                  std::u32string(90, U'x'),
                                  U"fox "};
  std::u32string s;
  for (std::size_t k = 0; s.size() < n; k = (k * 7 + 3) % std::size(words))
    s += words[k];
  return s;
}

bool isBlank(char32_t r) {
  return r == U' ' || r == U'\t';
}

Line inPieces(std::u32string_view text, std::size_t size) {
  std::vector<Line> parts;
  for (std::size_t at = 0; at < text.size(); at += size)
    parts.push_back(Line(text.substr(at, size)));
  return Line::concat(parts);
}

// Lines of some 3.5 stretches: walked row by row from its start, the rows cover it without a gap,
// begin on characters, are no wider than the window but for a first character that is, and
// break as the rule says except where a stretch begins; each row is found again by any of its
// columns and by the rows beside it. The same line kept in pieces gives the same rows: pieces
// of one-byte characters, and pieces cut where a letter has a mark after it.
TEST(WrapRows, ALongLineByStretches) {
  const std::size_t n = static_cast<std::size_t>(lineRows::stretchCols) * 7 / 2;
  const std::u32string text = longText(n);
  std::u32string ascii;
  while (ascii.size() < n)
    ascii += U"lorem ipsum\tdolor sit amet, consectetur ";
  ascii.resize(n);
  std::u32string marked = ascii;
  for (std::size_t at = 60000; at < marked.size(); at += 60000)
    marked[at] = U'\u0301';
  const Line flat(text), pieces = inPieces(text, 20000), narrow = inPieces(ascii, 60000),
                         joined = inPieces(marked, 60000);
  ASSERT_TRUE(pieces.rope() && narrow.rope() && joined.rope());
  ASSERT_EQ(narrow.piece(0).text->elem(), 1);
  EXPECT_EQ(rowTexts(joined, 78), rowTexts(Line(marked), 78));

  const int width = 78;
  for (const Line* line : {&flat, &pieces, &narrow, &joined}) {
    wrapMemo memo;
    const lineRows rows(*line, width, 8, &memo);
    std::vector<wrapRow> all;
    for (std::optional<wrapRow> r = rows.first(); r; r = rows.after(*r))
      all.push_back(*r);
    ASSERT_EQ(all.back().to, line->size());
    int early = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
      const wrapRow& r = all[k];
      ASSERT_TRUE(atBoundary(*line, r.from));
      if (k > 0) {
        ASSERT_EQ(r.from, all[k - 1].to);
        ASSERT_EQ(r.col, all[k - 1].end);
      }
      ASSERT_TRUE(r.end - r.col <= width || clusterEnd(*line, r.from) == r.to) << k;
      if (k + 1 < all.size()) {
        // The next character would not fit, or the row ends after a blank with no later blank
        // before the edge; otherwise a stretch begins here.
        clusterWalk walk(*line, r.to, r.end, 8);
        clusterWalk::cluster c;
        walk.next(c);
        bool asRule = c.col + c.width > r.col + width;
        if (isBlank((*line)[r.to - 1])) {
          // No blank after it that would still have fitted.
          asRule = true;
          for (bool more = true; more && c.col + c.width <= r.col + width; more = walk.next(c)) {
            if (isBlank((*line)[c.from])) asRule = false;
          }
        }
        if (!asRule) ++early;
      }
      if (k % 97 == 0 || k + 1 == all.size()) {
        for (int c : {r.col, (r.col + r.end) / 2, r.end - 1}) {
          const lineRows fresh(*line, width, 8);
          ASSERT_EQ(fresh.at(c, false), r) << "row " << k << " column " << c;
        }
        if (k > 0) {
          ASSERT_EQ(*rows.before(r), all[k - 1]) << k;
        }
      }
    }
    EXPECT_GE(early, 1);
    EXPECT_LE(early, 3) << "only where the three stretches after the first begin";
    EXPECT_EQ(rows.lastText(), all.back());
  }
}

}  // namespace
}  // namespace editor
