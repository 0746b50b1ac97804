/*
 * Checks how text is split into lines, stored, edited and joined again, from whole buffers down to
 * the tree that holds the lines. Small tables pin the exact results for loading and for single
 * lines. The tree is then driven by long random edits and compared with something simpler: a plain
 * vector of ids, or a scan over every line. The generators have fixed seeds, so a failing step or
 * round comes back on the next run with the same library.
 */
#include "editor/core/buffer.h"

#include <gtest/gtest.h>

#include <random>

namespace editor {
namespace {

// Decodes each line to code points, so the comparison does not depend on how wide a line is
// stored.
std::vector<std::u32string> contents(const LineList& l) {
  std::vector<std::u32string> out;
  for (const Line& line : l)
    out.push_back(line.runes());
  return out;
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

// A newline separates lines, so "ab\ncd\n" has an empty third line and empty text still has one
// line. A stray byte b becomes the code point 0xDC00 + b, as 0xFF becomes U+DCFF; String() has to
// turn it back into the same byte, which the round trip checks for every case.
TEST(Buffer, LoadsTextInEveryForm) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::u32string> lines;
  };
  const Case cases[] = {
      {"empty", "", {U""}},
      {"ascii", "ab\ncd\n", {U"ab", U"cd", U""}},
      {"carriage return stays", "a\r\nb", {U"a\r", U"b"}},
      {"latin-1 in place", "caf\xC3\xA9\nx", {U"caf\u00E9", U"x"}},
      {"cjk in place", "\xE6\x97\xA5\xE6\x9C\xAC", {U"\u65E5\u672C"}},
      {"mixed needs a copy", "a\xE6\x97\xA5", {U"a\u65E5"}},
      {"astral", "\xF0\x9F\x98\x80!", {U"\U0001F600!"}},
      // Text is raw: a byte that is no part of a sequence stays itself, as a stray code point.
      {"stray bytes", "a\xFF\nb\xC3", {U"a\xDCFF", U"b\xDCC3"}},
      {"surrogate bytes", "\xED\xA0\x80", {U"\xDCED\xDCA0\xDC80"}},
      {"stray byte after a character", "\xC3\xA9\xA9", {U"\u00E9\xDCA9"}},
      {"long lines",
       std::string(20000, 'a') + "\n" + repeat("\xC3\xA9", 20000),
       {std::u32string(20000, U'a'), std::u32string(20000, U'\u00E9')}},
  };
  for (const auto& c : cases) {
    auto b = Buffer::newBuffer(c.text);
    EXPECT_EQ(contents(b->lines()), c.lines) << c.name;
    EXPECT_EQ(b->rev, 0u);
    EXPECT_EQ(b->String(), c.text) << c.name;
  }
}

// Each call raises the revision by one, however many lines it touches: one set, two inserts and
// one delete make 4.
TEST(Buffer, LineOperationsRaiseTheRevision) {
  auto b = Buffer::newBuffer("a\nb\nc");
  b->setLine(1, Line(U"B"));
  EXPECT_EQ(b->rev, 1u);
  // Index 3 is the line count here, so this insert appends.
  b->insertLines(3, {Line(U"d")});
  b->insertLines(0, {Line(U"0")});
  EXPECT_EQ(b->String(), "0\na\nB\nc\nd");
  b->deleteLines(1, 3);
  EXPECT_EQ(b->String(), "0\nc\nd");
  EXPECT_EQ(b->rev, 4u);
  // Deleting every line leaves one empty line, as a buffer never has zero; reading outside the
  // range gives an empty line too.
  b->deleteLines(0, 3);
  EXPECT_EQ(b->Lines(), 1);
  EXPECT_TRUE(b->Line(0).empty());
  EXPECT_TRUE(b->Line(-1).empty());
  EXPECT_TRUE(b->Line(5).empty());
}

TEST(Line, StoresTheNarrowestFormAndReadsBack) {
  const std::u32string texts[] = {U"", U"plain", U"\u00FFx", U"\u65E5\u672Cx", U"\U0001F600a"};
  // Bytes per character: one up to U+00FF, two up to U+FFFF, four above. The widest character
  // decides for the whole line.
  const int elems[] = {1, 1, 1, 2, 4};
  for (std::size_t k = 0; k < std::size(texts); ++k) {
    const Line l(texts[k]);
    EXPECT_EQ(l.elem(), elems[k]);
    EXPECT_EQ(l.runes(), texts[k]);
    EXPECT_EQ(std::u32string(l.begin(), l.end()), texts[k]);
    // The range is cut to the line's length. The min keeps substr from throwing on the empty text,
    // where position 1 is past the end.
    EXPECT_EQ(l.runes(1, 3), texts[k].substr(std::min<std::size_t>(1, texts[k].size()), 2));
  }
  EXPECT_EQ(Line(U"caf\u00E9").narrow(), "caf\xE9");
  EXPECT_EQ(Line(U"caf\u00E9").utf8(), "caf\xC3\xA9");
  EXPECT_EQ(Line(U"ab"), Line(U"ab"));
  EXPECT_NE(Line(U"ab"), Line(U"a\u65E5"));
}

// The tree is checked against a plain list of line ids through a long random run of changes,
// with copies taken along the way that must never see later changes.
TEST(LineList, MatchesAPlainListUnderRandomChanges) {
  // Line k reads "line k", with an e-acute on every 97th so that some lines are decoded.
  auto textOf = [](std::uint32_t k) {
    const std::string num = std::to_string(k);
    return U"line " + std::u32string(num.begin(), num.end()) + (k % 97 == 0 ? U"\u00E9" : U"");
  };
  // Sizes are compared first because the walk indexes the model with the list's positions.
  auto same = [&](const LineList& l, const std::vector<std::uint32_t>& m) {
    if (l.size() != m.size()) return false;
    bool ok = true;
    l.each(0, l.size(),
           [&](std::size_t i, const Line& line) { ok = ok && line.runes() == textOf(m[i]); });
    return ok;
  };
  std::mt19937 rng(7);
  std::string text;
  std::vector<std::uint32_t> model;
  std::uint32_t next = 0;
  for (; next < 80000; ++next) {
    text += "line " + std::to_string(next) + (next % 97 == 0 ? "\xC3\xA9" : "") + "\n";
    model.push_back(next);
  }
  // Without this the last newline would add an empty line that the model does not have.
  text.pop_back();
  LineList list = LineList::fromText(text);
  ASSERT_TRUE(same(list, model));

  std::vector<std::pair<LineList, std::vector<std::uint32_t>>> copies;
  int deepest = 0;
  // Both ends are included, so pick(n) may give the position after the last line and pick(n - 1)
  // needs n above zero.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
  for (int step = 0; step < 3000; ++step) {
    const std::size_t n = model.size();
    switch (pick(5)) {
      case 0:
      case 1:
        if (n) {
          const std::size_t i = pick(n - 1);
          list.set(i, Line(textOf(next)));
          model[i] = next++;
        }
        break;
      case 2: {
        const std::size_t i = pick(n);
        // Mostly one to four lines, but every 50th step offers a block of 3000, enough to force
        // splits that small inserts would rarely cause.
        const std::size_t k = step % 50 == 0 ? 3000 : 1 + pick(3);
        std::vector<Line> lines;
        for (std::size_t j = 0; j < k; ++j) {
          lines.emplace_back(textOf(next));
          model.insert(model.begin() + i + j, next++);
        }
        list.insert(i, std::move(lines));
        break;
      }
      case 3:
      case 4: {
        const std::size_t i = pick(n);
        // The end is cut to the size, so the range may be short or empty. The large erases empty
        // whole stretches of the tree and make nodes join.
        const std::size_t j = std::min(n, i + (step % 40 == 0 ? 25000 : pick(4)));
        list.erase(i, j);
        model.erase(model.begin() + i, model.begin() + j);
        break;
      }
      default:
        if (copies.size() < 40) copies.emplace_back(list, model);
    }
    // The checks are spaced by cost: the size at every step, the tree's structure every tenth, all
    // the text every 500th.
    if (step % 10 == 0) {
      ASSERT_TRUE(list.valid()) << "step " << step;
    }
    ASSERT_EQ(list.size(), model.size());
    deepest = std::max(deepest, list.depth());
    if (step % 500 == 0) {
      ASSERT_TRUE(same(list, model)) << "step " << step;
    }
  }
  EXPECT_TRUE(same(list, model));
  EXPECT_GE(deepest, 3);  // inner nodes were split and joined too
  // Compared only now, after all the edits, so a change leaking into nodes shared with a copy
  // would show.
  for (const auto& [l, m] : copies) {
    EXPECT_TRUE(same(l, m));
  }
  list.erase(0, list.size());
  EXPECT_EQ(list.size(), 0u);
  EXPECT_TRUE(list.valid());
}

// changedSpan finds, by the nodes two copies share, the same first and last differing lines that
// reading every line finds, however the edits in between reshaped the tree (leaves split and
// joined, the root grown a level or lost one).
TEST(LineList, TheChangedSpanIsWhereTheLinesDiffer) {
  std::string text;
  for (int k = 0; k < 150000; ++k)
    text += "line " + std::to_string(k) + "\n";
  const LineList start = LineList::fromText(text);
  std::mt19937 rng(11);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
  // The letters repeat after 26 sets and inserted lines all read "new", so equal text can also sit
  // in nodes the two lists do not share.
  int fresh = 0;
  auto edit = [&](LineList& l) {
    const std::size_t n = l.size();
    switch (pick(3)) {
      case 0:
        if (n) l.set(pick(n - 1), Line(U"set " + std::u32string(1, U'a' + fresh++ % 26)));
        break;
      case 1: {
        std::vector<Line> add(pick(3) == 0 ? 70000 : 1 + pick(2), Line(U"new"));
        l.insert(pick(n), std::move(add));
        break;
      }
      default: {
        const std::size_t i = pick(n);
        l.erase(i, std::min(n, i + (pick(4) == 0 ? 90000 : pick(3))));
      }
    }
  };
  for (int round = 0; round < 30; ++round) {
    LineList before = start;
    for (int k = pick(3); k > 0; --k)
      edit(before);
    LineList now = before;
    for (int k = 1 + pick(2); k > 0; --k)
      edit(now);
    // About one round in six compares equal lists, where the span must be empty and sit at the
    // end.
    if (pick(5) == 0) now = before;
    const std::size_t a = before.size(), b = now.size(), most = std::min(a, b);
    std::size_t head = 0, tail = 0;
    while (head < most && now[head] == before[head])
      ++head;
    while (tail < most - head && now[b - 1 - tail] == before[a - 1 - tail])
      ++tail;
    const LineList::change c = now.changedSpan(before);
    EXPECT_EQ(c.from, head) << round;
    EXPECT_EQ(c.beforeFrom, head) << round;
    EXPECT_EQ(c.to, b - tail) << round;
    EXPECT_EQ(c.beforeTo, a - tail) << round;
  }
}

TEST(LineList, EachWalksARange) {
  LineList l = LineList::fromText("a\nb\nc\nd");
  std::u32string seen;
  // The callback gets the index in the list, not in the range, so b comes with 1.
  l.each(1, 3, [&](std::size_t i, const Line& line) {
    seen += line.runes();
    seen += static_cast<char32_t>(U'0' + i);
  });
  EXPECT_EQ(seen, U"b1c2");
}

}  // namespace
}  // namespace editor
