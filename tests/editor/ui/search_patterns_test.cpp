// Find and Replace with regular expressions, and the search fields' memory of the session, driven
// through the dialogs as a user types them.
#include <gtest/gtest.h>

#include "support/find_fixture.h"
#include "support/mem_files.h"

namespace editor {
namespace {

using namespace findtest;

const Event up = key(screen::KeyUp), down = key(screen::KeyDown), tab = key(screen::KeyTab);

// The last flushed row that holds `label`, or empty.
std::string lastRowWith(const RecordingScreen& scr, std::string_view label) {
  for (auto f = scr.frames.rbegin(); f != scr.frames.rend(); ++f) {
    for (std::size_t at = 0, nl; at <= f->size(); at = nl + 1) {
      nl = std::min(f->find('\n', at), f->size());
      const std::string row = f->substr(at, nl - at);
      if (row.find(label) != std::string::npos) return row;
    }
  }
  return {};
}

// Find through the dialog with the regular expression box checked; the other boxes as asked.
std::vector<Event> findKeys(const std::string& pattern, bool matchCase = false,
                            bool wholeWord = false) {
  std::vector<Event> k = typed(pattern) + std::vector<Event>{alt('r')};
  if (matchCase) k.push_back(alt('u'));
  if (wholeWord) k.push_back(alt('h'));
  k.push_back(enter);
  return k;
}

TEST(SearchPast, UpAndDownBringBackTheSessionsTexts) {
  struct Case {
    std::vector<Event> keys;  // in the Find field, which offers the last text, "gamma"
    std::string want;         // what Enter then searches for
  };
  const Case cases[] = {
      {{up}, "beta"},  // the entry that the field already shows is passed over
      {{up, up}, "alpha"},
      {{up, up, up, up}, "alpha"},  // the oldest stays
      {{up, down}, "gamma"},
      {{down}, "gamma"},  // nothing is newer than the text as typed
      {typed("de") + std::vector<Event>{up, up, down, down}, "de"},
      {std::vector<Event>{up} + typed("x"), "x"},  // an entry comes selected, as the offer does
      {std::vector<Event>{up, key(screen::KeyEnd)} + typed("x"), "betax"},
  };
  for (const Case& c : cases) {
    Doc d("   \nalpha beta gamma betax de x");
    for (const char* t : {"alpha", "beta", "gamma"}) {
      d.keys(typed(t) + std::vector<Event>{enter});
      d.e->findDialog();
    }
    d.e->view.unselect();
    d.e->view.place(0, 0);
    d.keys(c.keys + std::vector<Event>{enter});
    d.e->findDialog();
    EXPECT_EQ(d.e->find.what, c.want) << c.want;
    EXPECT_EQ(d.scr.pending(), 0u) << c.want;
  }
}

TEST(SearchPast, KeepsTheLastTwentyAndTheReplacementsApart) {
  Doc d("   ");
  for (int i = 0; i < 25; ++i) {
    d.keys(std::vector<Event>{key(screen::KeyBackspace)} + typed("t" + std::to_string(i)) +
           std::vector<Event>{tab, key(screen::KeyBackspace)} + typed("r" + std::to_string(i)) +
           std::vector<Event>{alt('a'), enter});
    d.e->replaceDialog();
  }
  EXPECT_EQ(d.e->find.pastWhat.size(), pastMax);
  EXPECT_EQ(d.e->find.pastWhat.front(), "t5");
  // A text used again becomes the newest, and is kept once.
  d.keys(std::vector<Event>{key(screen::KeyBackspace)} + typed("t7") +
         std::vector<Event>{enter, enter});
  d.e->findDialog();
  EXPECT_EQ(d.e->find.pastWhat.back(), "t7");
  EXPECT_EQ(std::count(d.e->find.pastWhat.begin(), d.e->find.pastWhat.end(), "t7"), 1);

  std::vector<Event> k = {tab};
  for (int i = 0; i < 30; ++i)
    k.push_back(up);
  d.keys(k + std::vector<Event>{alt('a'), enter});
  d.e->replaceDialog();
  EXPECT_EQ(d.e->find.what, "t7");
  EXPECT_EQ(d.e->find.to, "r5") << "the oldest replacement kept";
}

TEST(RegexFind, SelectsWhatThePatternMatches) {
  struct Case {
    std::string line;
    std::string pattern;
    bool matchCase, wholeWord;
    int from, to;  // the columns selected; -1: not found
  };
  const Case cases[] = {
      {"foo123 bar", "\\d+", false, false, 3, 6},
      {"Hello hello", "h\\w+", false, false, 0, 5},
      {"Hello hello", "h\\w+", true, false, 6, 11},
      {"x = 10;", "(\\w+) = (\\d+)", false, false, 0, 6},
      {"ab", "^b", false, false, -1, -1},
      {"ab", "b$", false, false, 1, 2},
      {"\xe6\x97\xa5\xe6\x9c\xac abc", "a.c", false, false, 5, 8},  // after two wide characters
      // A match is made of whole characters, as a plain text's is.
      {"cafe\xcc\x81", "e", false, false, -1, -1},
      {"cafe\xcc\x81", "e\\p{M}", false, false, 3, 4},
      // Whole Word as for a plain text: no word character right before or after the match.
      {"concat cat", "cat", false, true, 7, 10},
      {"concat cats", "cat", false, true, -1, -1},
      {"a, b", ", ", false, true, -1, -1},
      {"concat cat", "(?x) c a t  # a comment that runs to the end", false, true, 7, 10},
      {"axb a.b", "\\Qa.b", false, true, 4, 7},
      {"concat cat", "(*UCP)cat", false, true, 7, 10},
      {"\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9", true, false, 0, 3},
      {"\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89", "\\b\xc3\x89T\xc3\x89\\b", false, false, 0, 3},
  };
  for (const Case& c : cases) {
    Doc d("\n" + c.line);
    d.keys(findKeys(c.pattern, c.matchCase, c.wholeWord));
    d.e->findDialog();
    const std::string what = c.line + " / " + c.pattern;
    EXPECT_TRUE(d.e->find.regex) << what;
    if (c.from < 0) {
      EXPECT_TRUE(d.scr.shown("Match not found")) << what;
      EXPECT_FALSE(d.e->view.hasSel()) << what;
      continue;
    }
    EXPECT_EQ(d.e->view.cy, 1) << what;
    EXPECT_EQ(d.selected(), std::make_pair(c.from, c.to)) << what;
  }
}

TEST(RegexFind, NextAndPreviousWalkTheMatchesAsReplaceAllDoes) {
  Doc d("aaaa aa\nxaaa");
  d.keys(findKeys("a+"));
  d.e->findDialog();  // the match at the cursor is passed over whole
  EXPECT_EQ(d.selected(), std::make_pair(5, 7));
  d.e->repeatFind();
  EXPECT_EQ(d.e->view.cy, 1);
  EXPECT_EQ(d.selected(), std::make_pair(1, 4)) << "not the overlapping aa nor a";
  d.e->repeatFind();
  EXPECT_EQ(d.e->view.cy, 0);
  EXPECT_EQ(d.selected(), std::make_pair(0, 4));
  d.e->findPrevious();
  EXPECT_EQ(d.e->view.cy, 1);
  EXPECT_EQ(d.selected(), std::make_pair(1, 4)) << "the last match of the line, not its last a";
  d.e->findPrevious();
  EXPECT_EQ(d.e->view.cy, 0);
  EXPECT_EQ(d.selected(), std::make_pair(5, 7));

  // An empty match selects nothing and is passed over by the next search.
  Doc e("ab");
  e.e->find = {"x*", "", false, false, true, true};
  EXPECT_TRUE(e.e->findNext());
  EXPECT_FALSE(e.e->view.hasSel());
  EXPECT_EQ(e.e->view.cx, 1);
  EXPECT_TRUE(e.e->findNext());
  EXPECT_EQ(e.e->view.cx, 2);
}

TEST(RegexReplace, TheReplacementTakesTheGroups) {
  struct Case {
    std::string text, pattern, to, want;
    long count;
  };
  const Case cases[] = {
      {"john smith\njane doe", "(\\w+) (\\w+)", "\\2, \\1", "smith, john\ndoe, jane", 2},
      {"a1b22", "\\d+", "<\\0>", "a<1>b<22>", 2},
      {"ab", "(a)|(b)", "[\\1\\2]", "[a][b]", 2},  // a group that took no part is empty
      {"path/to", "/", "\\\\", "path\\to", 1},
      {"x+y", "\\+", "\\n\\t", "x\\n\\ty", 1},  // other escapes stay as written
      {"abc", "x*", "-", "-a-b-c-", 4},         // empty matches, and none twice at one place
      {"baaac", "a*", "x", "xbxxcx", 4},
      {"Foo FOO foo", "foo", "bar", "bar bar bar", 3},
      {"x\ty", "\\t", " ", "x y", 1},
      {"\xc3\xa9t\xc3\xa9", "(\\w)t(\\w)", "\\2\\1", "\xc3\xa9\xc3\xa9", 1},
  };
  for (const Case& c : cases) {
    Doc d(c.text);
    d.keys(std::vector<Event>{ctrl('h')} + typed(c.pattern) + std::vector<Event>{tab} +
           typed(c.to) + std::vector<Event>{alt('r'), alt('a'), enter});
    ASSERT_TRUE(d.e->Run());
    EXPECT_EQ(d.e->Text(), c.want) << c.pattern;
    const std::string said = c.count == 1 ? "Replaced 1 occurrence "
                                          : "Replaced " + std::to_string(c.count) + " occurrences";
    EXPECT_TRUE(d.scr.shown(said)) << c.pattern << ": " << said;
    d.e->Undo();
    EXPECT_EQ(d.e->Text(), c.text) << "one undo step";
  }

  Doc v("k=1 k=2 k=3");
  v.e->find = {"k=(\\d)", "\\1k", false, false, true, true};
  v.keys({rune('r'), rune('s'), rune('r')});
  v.e->verify();
  EXPECT_EQ(v.e->Text(), "1k k=2 3k");
  EXPECT_TRUE(v.scr.shown("Change complete"));
}

TEST(RegexReplace, ACRLFEndingIsNoTextOfALine) {
  // In a file of mixed line endings the lines hold their CRs; a pattern sees the text alone, and
  // the endings are written back as they were.
  testsupport::MemFiles fs;
  fs.put("/home/user/mixed.txt", "a \r\nb \nc \r\nd");
  RecordingScreen scr;
  auto e = Editor::New(&scr, &fs, {});
  ASSERT_TRUE(e->Open("/home/user/mixed.txt"));
  ASSERT_TRUE(e->doc.file.fmt.mixed);
  e->find = {"\\s+$|(?<=\\S)$", "!", false, false, true, true};
  EXPECT_EQ(e->changeAll(), 4L);
  e->view.place(0, 0);
  e->find.what = "\\r";
  EXPECT_FALSE(search(e->doc, e->view, e->find, false)->found);
  e->find.what = "c!$";
  EXPECT_TRUE(search(e->doc, e->view, e->find, false)->found);
  ASSERT_TRUE(e->saveTo(e->doc.file.name));
  EXPECT_EQ(fs.get("/home/user/mixed.txt"), "a!\r\nb!\nc!\r\nd!");
}

TEST(RegexErrors, AnInvalidPatternSaysWhereAndChangesNothing) {
  struct Case {
    std::string pattern, to;
    std::string where, what;  // the message's two lines
    std::string field;        // the field as the caret left it, after typing Z at it
  };
  const Case cases[] = {
      {"a)b", "", "Error in the pattern at position 2:", "unmatched closing parenthesis", "aZ)b"},
      {"x**", "", "Error in the pattern at position 3:", "quantifier does not follow", "x*Z*"},
      {"[z-a]", "", "Error in the pattern at position 4:", "range out of order", "[z-Za]"},
      {"a(b", "", "Error at the end of the pattern:", "missing closing parenthesis", "a(bZ"},
      {"(a)", "\\2", "The replacement uses \\2, but the pattern has only 1 group", "", "Z"},
  };
  for (const Case& c : cases) {
    Doc d("a)b x** [z-a] a(b (a)");
    d.e->find = {"before", "then", false, false, false, false};
    // The box's OK, then Z where the caret stands, and Esc leaves the dialog.
    d.keys(typed(c.pattern) + std::vector<Event>{tab} + typed(c.to) +
           std::vector<Event>{alt('r'), alt('a'), enter, rune('Z'), esc});
    d.e->replaceDialog();
    EXPECT_TRUE(d.scr.shown(c.where)) << c.pattern;
    EXPECT_TRUE(d.scr.shown(c.what)) << c.pattern;
    const std::string row = lastRowWith(d.scr, c.to.empty() ? "Find What:" : "Replace With:");
    EXPECT_NE(row.find(c.field), std::string::npos) << c.pattern << ": " << row;
    EXPECT_EQ(d.e->Text(), "a)b x** [z-a] a(b (a)") << c.pattern;
    EXPECT_FALSE(d.e->Modified());
    EXPECT_EQ(d.e->find.what, "before") << "the find state stays";
    EXPECT_FALSE(d.e->find.regex);
    EXPECT_EQ(d.scr.pending(), 0u) << c.pattern;
  }
}

TEST(RegexErrors, FindDoesNotHoldTheLastReplacementToItsPattern) {
  Doc d("\nab");
  d.e->find.to = "\\2";
  d.keys(findKeys("(a)b"));
  d.e->findDialog();
  EXPECT_EQ(d.selected(), std::make_pair(0, 2));
  EXPECT_EQ(d.e->find.to, "\\2");
}

TEST(RegexErrors, APatternThatBacktracksWithoutEndIsStopped) {
  const std::string text = "x\n" + std::string(40, 'a') + "b\nlast aa";
  Doc d(text);
  d.e->find = {"(a+)+$", "y", false, false, true, true};
  EXPECT_FALSE(d.e->findNext());
  EXPECT_TRUE(d.scr.shown("The pattern backtracks too much on line 2"));
  EXPECT_FALSE(d.e->view.hasSel());

  // Replace All would have matched on line 3: on the error it replaces nothing.
  d.keys(typed("(a+)+$") + std::vector<Event>{alt('a'), enter});
  d.e->replaceDialog();
  EXPECT_EQ(d.e->Text(), text);
  EXPECT_FALSE(d.e->Modified());
  EXPECT_EQ(d.scr.pending(), 0u);
}

}  // namespace
}  // namespace editor
