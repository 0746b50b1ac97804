/*
 * Checks cursor movement, paging and scrolling on an editor without a screen or files, by calling
 * the view directly. The cursor cases write text, cursor and selection as one string: setMarked
 * loads it, the moves run in order, and marked writes the result back for comparison. In that
 * string | is the cursor, ^ the other end of a selection, and dots are columns past the end of a
 * line. The later tests read the view's fields instead, and their numbers follow from a window of
 * 21 rows and 78 columns.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/editor.h"
#include "support/marked.h"

namespace editor {
namespace {

using testsupport::marked;
using testsupport::setMarked;

// The moves as the key bindings make them: horizontal moves set `want`, vertical ones use it.
void right(Editor& e) {
  e.view.jump(e.doc, e.view.right(e.doc), e.view.cy, false);
}
void left(Editor& e) {
  e.view.jump(e.doc, e.view.charLeft(e.doc), e.view.cy, false);
}
void shiftRight(Editor& e) {
  e.view.jump(e.doc, e.view.right(e.doc), e.view.cy, true);
}
void wordLeft(Editor& e) {
  // A word move may end on another line, so it gives back a row as well as a column.
  const auto [x, y] = e.view.wordLeft(e.doc);
  e.view.jump(e.doc, x, y, false);
}
void wordRight(Editor& e) {
  const auto [x, y] = e.view.wordRight(e.doc);
  e.view.jump(e.doc, x, y, false);
}
void up(Editor& e) {
  e.view.vertical(e.doc, -1, false);
}
void down(Editor& e) {
  e.view.vertical(e.doc, 1, false);
}
void shiftDown(Editor& e) {
  e.view.vertical(e.doc, 1, true);
}

TEST(Move, CursorMoves) {
  struct Case {
    const char* name;
    const char* before;
    std::vector<std::function<void(Editor&)>> ops;
    const char* after;
  };
  // Columns are screen columns, not characters: a tab reaches to the next multiple of eight and a
  // wide character takes two. Going down from column 3 onto two wide characters lands inside the
  // second, which covers 2 and 3, so the cursor snaps to 2. Going up from column 6 to an empty
  // line keeps 6, shown as six dots.
  const Case cases[] = {
      {"right steps over a tab", "a|\tb", {right}, "a\t|b"},
      {"right past the end goes on", "ab|", {right, right}, "ab..|"},
      {"left from column 10 of an empty line", "..........|", {left}, ".........|"},
      {"left at column 0 stays", "|ab\ncd", {left}, "|ab\ncd"},
      {"right over a wide character", "|\u65E5x", {right}, "\u65E5|x"},
      {"down into a wide character snaps to its start",
       "abc|d\n\u65E5\u672C",
       {down},
       "abcd\n\u65E5|\u672C"},
      {"down into a tab snaps to its start", "abcd|ef\n\tx", {down}, "abcdef\n|\tx"},
      {"up to an empty line keeps the column", "\nabcdef|", {up}, "......|\nabcdef"},
      {"and down finds it again", "\nabcdef|", {up, down}, "\nabcdef|"},
      {"up at the first line stays", "a|b", {up}, "a|b"},
      {"word right to the next word", "|foo, bar", {wordRight}, "foo, |bar"},
      {"word right on the last word goes to the end", "foo b|ar", {wordRight}, "foo bar|"},
      {"word right to a word opening the next line", "foo|\nbar", {wordRight}, "foo\n|bar"},
      {"word right passes empty lines", "a| \n\n  b", {wordRight}, "a \n\n  |b"},
      {"word left to the start of the word", "foo ba|r", {wordLeft}, "foo |bar"},
      {"word left at the very start stays", "|foo\nbar", {wordLeft}, "|foo\nbar"},
      {"word left from a line start", "foo bar  \n|x", {wordLeft}, "foo |bar  \nx"},
      {"word left passes lines without words", "a\n--\n\n|x", {wordLeft}, "|a\n--\n\nx"},
      {"underscore and digits make one word", "|_x1 y", {wordRight}, "_x1 |y"},
      {"letters of any script make one word", "|\u00E9\u0436-y", {wordRight}, "\u00E9\u0436-|y"},
      {"right steps over a letter and its accent", "|E\u0301x", {right}, "E\u0301|x"},
      {"a Vietnamese letter is one step", "Ti|e\u0302\u0301ng", {right}, "Tie\u0302\u0301|ng"},
      {"left steps back over the whole letter", "E\u0301|x", {left}, "|E\u0301x"},
      {"Devanagari by its clusters",
       "|\u0915\u094D\u0937\u093F",
       {right, right},
       "\u0915\u094D\u0937\u093F|"},
      {"right over a flag",
       "|\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
       {right},
       "\U0001F1EB\U0001F1F7|\U0001F1E9\U0001F1EA"},
      {"down into a cluster snaps to its start",
       "a|bc\n\u0915\u093Fx",
       {down},
       "abc\n|\u0915\u093Fx"},
      {"word right over a word with decomposed accents",
       "|E\u0301le\u0300ve x",
       {wordRight},
       "E\u0301le\u0300ve |x"},
      {"word left to its start", "E\u0301le\u0300ve| x", {wordLeft}, "|E\u0301le\u0300ve x"},
      {"shift starts a selection at the cursor", "ab|cdef", {shiftRight, shiftRight}, "ab^cd|ef"},
      {"a plain move ends it", "ab^cd|ef", {right}, "abcde|f"},
      {"shift down from column 0", "a\n|b\nc", {shiftDown}, "a\n^b\n|c"},
  };
  for (const auto& c : cases) {
    // A new editor for each case, so no selection or wanted column carries over.
    auto e = Editor::New(nullptr, nullptr, {});
    setMarked(*e, c.before);
    for (const auto& op : c.ops)
      op(*e);
    EXPECT_EQ(marked(*e), c.after) << c.name;
  }
}

TEST(Move, FirstNonBlank) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText("  \tx\n   \nab");
  // Two spaces and then a tab reach column 8. A line of blanks gives its end, here 3.
  EXPECT_EQ(e->view.firstNonBlank(e->doc, 0), 8);
  EXPECT_EQ(e->view.firstNonBlank(e->doc, 1), 3);
  EXPECT_EQ(e->view.firstNonBlank(e->doc, 2), 0);
}

// Newlines go only between the lines, so the document has exactly n of them and the last is n - 1.
std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += (i ? "\nline " : "line ") + std::to_string(i);
  return s;
}

TEST(Move, ShowScrollsByTheLeastAmount) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText(lines(100));
  // Rows 10 to 30 make the 21 of the window, so 10 is the smallest top that shows row 30. Likewise
  // column 100 needs left at 23, for columns 23 to 100.
  e->view.move(e->doc, 5, 30, false);
  EXPECT_EQ(e->view.top, 10);  // the cursor is on the window's last row
  e->view.move(e->doc, 100, 30, false);
  EXPECT_EQ(e->view.left, 23);
  // Row 12 is already in view and top stays, while column 2 lies left of the window and pulls left
  // back to it.
  e->view.move(e->doc, 2, 12, false);
  EXPECT_EQ(e->view.top, 10);
  EXPECT_EQ(e->view.left, 2);
  // Positions outside the document are cut to it: column -4 to 0, row 500 to the last line.
  e->view.move(e->doc, -4, 500, false);
  EXPECT_EQ(e->view.cx, 0);
  EXPECT_EQ(e->view.cy, 99);
}

TEST(Move, PagesOnAShortDocument) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText(lines(10));
  // A page is 21 rows, more than the document has, so both cursor and top stop at the last line.
  e->view.page(e->doc, 1, false);
  EXPECT_EQ(e->view.cy, 9);
  EXPECT_EQ(e->view.top, 9);  // the rows below the last line stay empty
  e->view.page(e->doc, -1, false);
  EXPECT_EQ(e->view.cy, 0);
  EXPECT_EQ(e->view.top, 0);
}

TEST(Move, PagesKeepTheCursorRowAndColumn) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText(lines(100));
  e->view.jump(e->doc, 3, 5, false);
  // Cursor and top both go down by 21, from 5 to 26 and from 0 to 21, so the cursor keeps its row
  // in the window. The last argument extends the selection from where the cursor was.
  e->view.page(e->doc, 1, true);
  EXPECT_EQ(e->view.cy, 26);
  EXPECT_EQ(e->view.top, 21);
  EXPECT_EQ(e->view.cx, 3);
  EXPECT_TRUE(e->view.hasSel());
}

TEST(Move, ScrollPullsTheCursorIntoTheWindow) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText(lines(100));
  e->view.jump(e->doc, 4, 3, false);
  // Already at the top, so nothing moves.
  e->view.scroll(e->doc, -1);
  EXPECT_EQ(e->view.top, 0);
  EXPECT_EQ(e->view.cy, 3);
  e->view.select(0, 0, 4, 3);
  // Row 3 is now above the window, so the cursor is pulled to its first row, 10, and the selection
  // ends.
  e->view.scroll(e->doc, 10);
  EXPECT_EQ(e->view.top, 10);
  EXPECT_EQ(e->view.cy, 10);
  EXPECT_FALSE(e->view.sel);
  // The window now shows rows 5 to 25, which include row 10, so the cursor stays.
  e->view.scroll(e->doc, -5);
  EXPECT_EQ(e->view.cy, 10);
  e->view.scroll(e->doc, -10);
  EXPECT_EQ(e->view.top, 0);
  EXPECT_EQ(e->view.cy, 10);
  // The top stops at the last line, which takes the cursor along.
  e->view.scroll(e->doc, 1000);
  EXPECT_EQ(e->view.top, 99);
  EXPECT_EQ(e->view.cy, 99);
}

TEST(Move, ScrollSideMovesViewAndCursorByAWindowWidth) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText("abc");
  e->view.move(e->doc, 5, 0, false);
  e->view.scrollSide(e->doc, 1);
  EXPECT_EQ(e->view.left, 78);
  EXPECT_EQ(e->view.cx, 83);
  // The wanted column moves too, otherwise the next vertical move would go back to column 5.
  EXPECT_EQ(e->view.want, 83);
  e->view.scrollSide(e->doc, -1);
  // The first step back undoes the one to the right; this one finds left at 0 already and takes
  // the cursor from 5 to 0, not below.
  e->view.scrollSide(e->doc, -1);
  EXPECT_EQ(e->view.left, 0);
  EXPECT_EQ(e->view.cx, 0);
}

}  // namespace
}  // namespace editor
