/*
 * Drives the search, replace, verify and go-to-line commands of an editor through scripted key
 * presses, then checks the text, the cursor, the selection and the messages drawn. Keys are queued
 * before the command runs, because the dialogs and prompts read their answers from that queue.
 * Some tests call a dialog directly; others queue Ctrl+H and let the editor's own loop open it.
 * The search state stays in the editor between calls, so a later dialog in the same test starts
 * from what an earlier one left.
 */
#include <gtest/gtest.h>

#include "support/find_fixture.h"

namespace editor {
namespace {

using namespace findtest;

TEST(Search, NothingFoundSaysSo) {
  Doc d("abc\ndef");
  d.e->find = {"xyz", "", false, false, true};
  EXPECT_FALSE(d.e->findNext());
  EXPECT_TRUE(d.scr.shown("Match not found"));
  // Dropping the recorded frames makes the next check depend on findPrevious alone; the message
  // from findNext would otherwise satisfy it too.
  d.scr.frames.clear();
  d.e->findPrevious();
  EXPECT_TRUE(d.scr.shown("Match not found"));
  EXPECT_FALSE(d.e->view.hasSel());
}

TEST(FindDialog, FindsWhatIsTypedWithTheOptions) {
  Doc d("  ab\nAb aB");
  d.keys(typed("AB") + std::vector<Event>{alt('u'), enter});
  d.e->findDialog();
  EXPECT_FALSE(d.e->view.hasSel()) << "Match Upper/Lowercase finds no AB";
  EXPECT_TRUE(d.scr.shown("Match not found"));
  EXPECT_EQ(d.e->find.what, "AB");
  EXPECT_TRUE(d.e->find.matchCase);
  EXPECT_TRUE(d.e->find.used);

  // Alt+U toggles, so here it clears the box that the first search left checked. "AB" can then
  // match the "ab" at columns 2 to 4, which stands alone as Whole Word requires.
  d.keys({alt('u'), alt('h'), enter});  // before any word the last search text is offered
  d.e->findDialog();
  EXPECT_EQ(d.e->view.cy, 0);
  EXPECT_EQ(d.selected(), std::make_pair(2, 4));
  EXPECT_TRUE(d.e->find.wholeWord);
}

TEST(FindDialog, OffersTheWordAndStopsOnCancelOrNothing) {
  Doc d("alpha beta", 7);
  d.keys({esc});
  d.e->findDialog();
  EXPECT_NE(d.scr.rowWith("Find What:").find("beta"), std::string::npos);
  EXPECT_FALSE(d.e->find.used);

  // The offered word is replaced as a whole, so one Backspace empties the field before Enter.
  d.keys({key(screen::KeyBackspace), enter});
  d.e->findDialog();
  EXPECT_FALSE(d.e->find.used) << "an empty search text changes nothing";
  EXPECT_FALSE(d.e->view.hasSel());
}

TEST(ReplaceDialog, ReplaceAllIsOneUndoStep) {
  // The replacement contains the search text, so inserted text must not be searched again: three
  // matches on the first line and one on the second give exactly 4.
  Doc d("aaa\nbab");
  d.keys(std::vector<Event>{ctrl('h')} + typed("a") + std::vector<Event>{key(screen::KeyTab)} +
         typed("aa") + std::vector<Event>{alt('a'), enter});
  ASSERT_TRUE(d.e->Run());
  EXPECT_EQ(d.e->Text(), "aaaaaa\nbaab");
  EXPECT_TRUE(d.scr.shown("Replaced 4 occurrences"));
  EXPECT_TRUE(d.e->Modified());
  d.e->Undo();
  EXPECT_EQ(d.e->Text(), "aaa\nbab");
}

TEST(ReplaceDialog, ReplaceAllWithNoMatchChangesNothing) {
  Doc d("abc");
  d.keys(typed("zz") + std::vector<Event>{alt('a')});
  d.e->replaceDialog();
  EXPECT_TRUE(d.scr.shown("Match not found"));
  EXPECT_EQ(d.e->Text(), "abc");
  EXPECT_FALSE(d.e->Modified());
}

TEST(ReplaceDialog, ReplaceAllOnAMillionLines) {
  std::string text;
  for (int i = 0; i < 1000000; ++i)
    text += i % 2 ? "foo bar\n" : "bar\n";
  Doc d(text);
  // Slow builds take longer than the progress threshold, and the scripted input, used up, would
  // stop the work as a closed terminal does.
  d.e->pace.after = std::chrono::hours(1);
  d.keys(std::vector<Event>{ctrl('h')} + typed("bar") + std::vector<Event>{key(screen::KeyTab)} +
         typed("baz") + std::vector<Event>{alt('a'), enter});
  ASSERT_TRUE(d.e->Run());
  EXPECT_EQ(d.e->doc.line(999999).runes(), U"foo baz");
  EXPECT_EQ(d.e->doc.undo.undo.size(), 1u);
  d.e->Undo();
  EXPECT_EQ(d.e->Text(), text);
}

TEST(Verify, WalksTheMatchesAndStopsAtTheStart) {
  const Event replace = rune('r'), skip = rune('s');
  struct Case {
    std::string text;
    int cx;
    std::vector<Event> answers;
    std::string want;
    bool complete;
  };
  // In the fourth case the walk replaces at column 2, then at 5, then wraps to 0. That last
  // replacement is one character longer, so the first match now starts at column 3, and a stop
  // tied to column 2 would be wrong.
  const Case cases[] = {
      {"a a a", 0, {replace, skip, replace}, "bb a bb", true},
      {"a a a", 0, {skip, skip, skip}, "a a a", true},
      {"a a a", 0, {replace, esc}, "bb a a", false},
      // From the middle: on to the end, round to the start, and stop before the first match
      // again although the line moved under it.
      {"a a a", 2, {replace, replace, replace}, "bb bb bb", true},
      {"a a a", 2, {skip, skip, replace}, "bb a a", true},
      {"a\nx\na", 0, {skip, replace}, "a\nx\nbb", true},
  };
  for (const auto& c : cases) {
    Doc d(c.text, c.cx);
    d.e->find = {"a", "bb", false, false, true};
    d.keys(c.answers);
    d.e->verify();
    EXPECT_EQ(d.e->Text(), c.want) << c.text << " from " << c.cx;
    EXPECT_EQ(d.scr.shown("Change complete"), c.complete) << c.text << " from " << c.cx;
    EXPECT_EQ(d.scr.pending(), 0u) << "every answer was asked for";
    EXPECT_FALSE(d.e->view.hasSel());
  }
}

TEST(Verify, ReplaceMovesTheCursorAfterTheInsertedText) {
  Doc d("a\tx");
  d.e->find = {"a", "\xe6\x97\xa5", false, false, true};
  d.keys({rune('r')});
  d.e->verify();
  EXPECT_EQ(d.e->Text(), "\xe6\x97\xa5\tx");
  // The inserted character is three bytes and one code point but two columns wide, so 2 shows that
  // cx counts screen columns.
  EXPECT_EQ(d.e->view.cx, 2) << "just after the wide character";
  EXPECT_EQ(d.e->view.cy, 0);

  Doc none("abc");
  none.e->find = {"x", "y", false, false, true};
  none.e->verify();
  EXPECT_TRUE(none.scr.shown("Match not found"));
}

TEST(GotoDialog, TakesALineAndAColumn) {
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "line\n";
  struct Case {
    std::string typed;
    int line, col;        // where the cursor goes, counted from 0
    const char* refusal;  // the message, and the cursor stays: the dialog is then cancelled
  };
  const char* const line = "Line number must be from 1 to 101";
  const char* const column = "Column number must be 1 or more";
  // Numbers past the end are clamped, even one too large for 64 bits, while zero, negative and
  // non-numeric input is refused. The text ends in a newline, so its 101st line is empty: "999:2"
  // lands there at column 0.
  const Case cases[] = {
      {"7", 6, 0, nullptr},
      {" 7 ", 6, 0, nullptr},
      {"+7", 6, 0, nullptr},
      {"101", 100, 0, nullptr},
      {"90", 89, 0, nullptr},
      {"102", 100, 0, nullptr},
      {"99999999999999999999999", 100, 0, nullptr},
      {"4:3", 3, 2, nullptr},
      {"4,3", 3, 2, nullptr},
      {" 4 : 3 ", 3, 2, nullptr},
      {"4:999", 3, 4, nullptr},  // the end of the line
      {"999:2", 100, 0, nullptr},
      {"0", 2, 2, line},
      {"seven", 2, 2, line},
      {"", 2, 2, line},
      {"-3", 2, 2, line},
      {":3", 2, 2, line},
      {"4:0", 2, 2, column},
      {"4:-1", 2, 2, column},
      {"4:x", 2, 2, column},
      {"4:", 2, 2, column},
  };
  for (const auto& c : cases) {
    Doc d(text, 2, 2);
    // Backspace clears the offered line number. For refused input the first Enter submits, the
    // second closes the message and Esc cancels the dialog; accepted input needs only the first
    // Enter.
    d.keys(std::vector<Event>{key(screen::KeyBackspace)} + typed(c.typed) +
           std::vector<Event>{enter, enter, esc});
    d.e->gotoDialog();
    EXPECT_EQ(d.e->view.cy, c.line) << c.typed;
    EXPECT_EQ(d.e->view.cx, c.col) << c.typed;
    if (c.refusal) {
      EXPECT_TRUE(d.scr.shown(c.refusal)) << c.typed;
      continue;
    }
    EXPECT_FALSE(d.scr.shown("must be")) << c.typed;
    EXPECT_EQ(d.e->view.want, c.col);
    EXPECT_LE(d.e->view.top, d.e->view.cy);
    EXPECT_LT(d.e->view.cy, d.e->view.top + d.e->view.winH);
  }
}

TEST(GotoDialog, AColumnLandsOnTheStartOfACharacter) {
  Doc d("a\tb\n\u65E5\u672C");
  // One queue serves both dialogs: the first Enter ends the first call, and the second call goes
  // on from the next Backspace. Typed columns count from 1, so "1:4" asks for column 3 and "2:2"
  // for column 1.
  d.keys(std::vector<Event>{key(screen::KeyBackspace)} + typed("1:4") +
         std::vector<Event>{enter, key(screen::KeyBackspace)} + typed("2:2") +
         std::vector<Event>{enter});
  d.e->gotoDialog();
  EXPECT_EQ(d.e->view.cx, 1);  // inside the tab: at the tab
  d.e->gotoDialog();
  EXPECT_EQ(d.e->view.cx, 0);  // the right half of a wide character: at its left half
}

TEST(GotoDialog, OffersTheCursorsLine) {
  // The cursor starts on line index 2, which the dialog offers as 3; accepting it unchanged must
  // leave the cursor on that line.
  Doc d("a\nb\nc", 0, 2);
  d.keys({enter});
  d.e->gotoDialog();
  EXPECT_NE(d.scr.rowWith("Line number:").find("3"), std::string::npos);
  EXPECT_EQ(d.e->view.cy, 2);
}

}  // namespace
}  // namespace editor
