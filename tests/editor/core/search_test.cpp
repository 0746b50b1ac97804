#include <gtest/gtest.h>

#include "support/find_fixture.h"

namespace editor {
namespace {

using namespace findtest;

TEST(WordAt, OffersTheWordAtOrBeforeTheCursor) {
  struct Case {
    std::string line;
    int cx;
    std::string want;
  };
  const Case cases[] = {
      {"foo barbaz, qux", 6, "barbaz"},    // inside a word
      {"foo barbaz, qux", 4, "barbaz"},    // on its first letter
      {"foo barbaz, qux", 10, "barbaz"},   // just after it
      {"foo barbaz,  qux", 12, "barbaz"},  // after it and some punctuation and spaces
      {"foo bar", 40, "bar"},              // far past the end of the line
      {"   foo", 1, ""},                   // before any word of the line
      {"", 0, ""},
      {"x_1 y", 1, "x_1"},
      {"a\t\xe6\x97\xa5\xe6\x9c\xac!", 9, "\xe6\x97\xa5\xe6\x9c\xac"},  // inside a wide character
      {"x E\u0301le\u0300ve", 2, "E\u0301le\u0300ve"},     // accents as marks of their letters
      {"x E\u0301le\u0300ve, y", 8, "E\u0301le\u0300ve"},  // after it
  };
  for (const auto& c : cases) {
    Doc d(c.line, c.cx);
    EXPECT_EQ(wordAt(d.e->doc, d.e->view), c.want) << c.line << " at " << c.cx;
  }
  Doc d("one two three", 4);
  d.e->view.select(0, 0, 4, 0);
  EXPECT_EQ(wordAt(d.e->doc, d.e->view), "one ")
      << "a selection within the line is offered as it stands";
}

TEST(Search, MatchesUnderTheOptions) {
  const std::string wide = "\xe6\x97\xa5\xe6\x9c\xac";  // two wide characters
  struct Case {
    std::string line, what;
    bool matchCase, wholeWord;
    int index;  // -1: no match
  };
  const Case cases[] = {
      {"xx ab Ab AB", "AB", false, false, 3},
      {"xx ab Ab AB", "AB", true, false, 9},
      {"xx abc ab", "ab", false, true, 7},
      {"a, b", ", ", false, true, -1},  // a word character stands right before the comma
      {"a ,  b", ", ", false, true, 2},
      {"x \xc3\x89"
       "cole",
       "\xc3\xa9"
       "COLE",
       false, false, 2},
      {"x \xc3\x89"
       "cole",
       "\xc3\xa9"
       "COLE",
       true, false, -1},
      {"x\ta\tb", "\tb", false, false, 3},
      {"ab" + wide + "x" + wide, wide, false, false, 2},
      {"ab" + wide + wide, wide, false, true, -1},  // wide letters are word characters
      {"abc", "abcd", false, false, -1},
      {"ab\xc4\xb0z", "iz", false, false, 2},     // U+0130 lower-cases to i
      {"aKz", "\xe2\x84\xaaz", false, false, 1},  // and the Kelvin sign to k
      // Matches of whole characters: a letter is not found under its accent, nor an accent alone.
      {"cafe\u0301 cafe", "cafe", false, false, 6},
      {"cafe\u0301 cafe\u0301", "e\u0301", false, false, 3},
      {"e\u0301x", "\u0301", false, false, -1},
      {"E\u0301le\u0300ve", "LE\u0300VE", false, false, 2},
      {"e\u0301ab ab", "ab", false, true, 5},  // an accented letter before is a word character
  };
  for (const auto& c : cases) {
    Doc d("start\n" + c.line);
    d.e->find = {c.what, "", c.matchCase, c.wholeWord, true};
    const matchPos m = search(d.e->doc, d.e->view, d.e->find, false).value();
    const std::string what = c.line + " / " + c.what;
    EXPECT_EQ(m.found, c.index >= 0) << what;
    if (c.index < 0 || !m.found) continue;
    EXPECT_EQ(m.line, 1) << what;
    EXPECT_EQ(m.index, c.index) << what;
    EXPECT_TRUE(matchAt(d.e->find, d.e->doc.line(1), c.index, base::utf8::decode(c.what))) << what;
  }
}

TEST(Search, LongTextsOfWideCharactersAndTabs) {
  std::string what;
  for (int i = 0; i < 127; ++i)
    what += i % 3 == 0 ? "\t" : i % 3 == 1 ? "\xe6\x97\xa5" : "q";
  Doc d("nothing here\n" + what.substr(0, what.size() - 1) + "\n  " + what + " tail");
  d.e->find = {what, "", true, false, true};
  EXPECT_TRUE(d.e->findNext());
  EXPECT_EQ(d.e->view.cy, 2);
  EXPECT_EQ(d.e->Selection(), what);
  d.e->find.to = what + "!";
  EXPECT_EQ(d.e->changeAll(), 1L);
  EXPECT_EQ(d.e->doc.line(2).runes(), base::utf8::decode("  " + what + "! tail"));
}

TEST(Search, SkipsTheMatchAtTheCursorAndWrapsPastTheEnd) {
  Doc d("ab ab");
  d.e->find = {"ab", "", false, false, true};
  ASSERT_TRUE(d.e->findNext());
  EXPECT_EQ(d.selected(), std::make_pair(3, 5));
  ASSERT_TRUE(d.e->findNext());
  EXPECT_EQ(d.selected(), std::make_pair(0, 2));

  // Round the document and back to the cursor's own line, before the cursor.
  Doc m("ab x\nnone\nx ab", 2, 2);
  m.e->find = {"ab", "", false, false, true};
  ASSERT_TRUE(m.e->findNext());
  EXPECT_EQ(m.e->view.cy, 0);
  m.e->view.place(3, 2);  // inside the only match: it is found after going round the document
  m.e->doc.buf->setLine(0, Line(U"none"));
  ASSERT_TRUE(m.e->findNext());
  EXPECT_EQ(m.e->view.cy, 2);
  EXPECT_EQ(m.selected(), std::make_pair(2, 4));
}

TEST(Search, FindPreviousGoesBackAndWrapsToTheLast) {
  Doc d("ab ab\nxx\nab ab ab");
  d.e->find = {"ab", "", false, false, true};
  d.e->view.select(3, 2, 5, 2);  // the middle match of the last line is selected
  d.e->findPrevious();
  EXPECT_EQ(d.e->view.cy, 2);
  EXPECT_EQ(d.selected(), std::make_pair(0, 2));
  d.e->findPrevious();
  EXPECT_EQ(d.e->view.cy, 0);
  EXPECT_EQ(d.selected(), std::make_pair(3, 5));
  d.e->findPrevious();
  d.e->findPrevious();
  EXPECT_EQ(d.e->view.cy, 2);
  EXPECT_EQ(d.selected(), std::make_pair(6, 8)) << "from the first it wraps to the last";
}

TEST(Search, FindNextBeforeAnyFindUsesTheWordAtTheCursor) {
  Doc d("   \nfoo bar foo", 0, 0);
  d.e->repeatFind();  // on no word: nothing at all
  EXPECT_FALSE(d.e->find.used);
  EXPECT_TRUE(d.scr.frames.empty());

  d.e->view.place(0, 1);
  d.e->repeatFind();
  EXPECT_EQ(d.e->find.what, "foo");
  EXPECT_EQ(d.selected(), std::make_pair(8, 11));
  d.e->view.place(5, 1);  // on bar, but the search text is kept from now on
  d.e->repeatFind();
  EXPECT_EQ(d.selected(), std::make_pair(8, 11));
}

TEST(Search, SelectingAMatchShowsAllOfIt) {
  const std::string wide = "\xe6\x97\xa5\xe6\x9c\xac";
  Doc d(std::string(200, 'x') + " \t" + wide + " end");
  d.e->find = {wide, "", false, false, true};
  ASSERT_TRUE(d.e->findNext());
  // The tab spans columns 201..207; the two wide characters take four columns.
  EXPECT_EQ(d.selected(), std::make_pair(208, 212));
  EXPECT_EQ(d.e->Selection(), wide);
  EXPECT_LE(d.e->view.left, 208);
  EXPECT_GT(d.e->view.left + d.e->view.winW, 212);

  // A match wider than the window shows its start.
  Doc w(std::string(10, ' ') + std::string(300, 'y'), 0);
  w.e->find = {std::string(300, 'y'), "", false, false, true};
  ASSERT_TRUE(w.e->findNext());
  EXPECT_EQ(w.e->view.left, 10);
}

}  // namespace
}  // namespace editor
