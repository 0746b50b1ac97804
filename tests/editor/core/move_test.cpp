/*
 * Checks cursor moves, paging and scrolling by calling the Editor's methods directly, without a
 * screen or files. The table test writes text and cursor as one string: setMarked loads it, the
 * small helpers move, and marked turns the result back into a string, with | for the cursor, ^ for
 * the other end of the selection and dots for columns past the end of a line. The later tests read
 * the cursor (cx, cy), the window's first line and column (top, left) and `want`, the column that
 * vertical moves aim for. Horizontal positions are screen columns, not character indexes.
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
  // `want` is read from cx after the move, so it holds the column the cursor really reached, not
  // the one asked for.
  e.move(e.right(), e.cy, false), e.want = e.cx;
}
void left(Editor& e) {
  e.move(e.charLeft(), e.cy, false), e.want = e.cx;
}
void shiftRight(Editor& e) {
  e.move(e.right(), e.cy, true), e.want = e.cx;
}
void wordLeft(Editor& e) {
  // The target is a column and a line, because the previous word may lie on an earlier line.
  const auto [x, y] = e.wordLeft();
  e.move(x, y, false), e.want = x;
}
void wordRight(Editor& e) {
  const auto [x, y] = e.wordRight();
  e.move(x, y, false), e.want = x;
}
void up(Editor& e) {
  // Leaves `want` alone, so that going up through a short line and down again returns to the old
  // column.
  e.vertical(-1, false);
}
void down(Editor& e) {
  e.vertical(1, false);
}
void shiftDown(Editor& e) {
  e.vertical(1, true);
}

TEST(Move, CursorMoves) {
  struct Case {
    const char* name;
    const char* before;
    std::vector<std::function<void(Editor&)>> ops;
    const char* after;
  };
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
      {"shift starts a selection at the cursor", "ab|cdef", {shiftRight, shiftRight}, "ab^cd|ef"},
      {"a plain move ends it", "ab^cd|ef", {right}, "abcde|f"},
      {"shift down from column 0", "a\n|b\nc", {shiftDown}, "a\n^b\n|c"},
  };
  for (const auto& c : cases) {
    auto e = Editor::New(nullptr, nullptr, {});
    setMarked(*e, c.before);
    for (const auto& op : c.ops)
      op(*e);
    EXPECT_EQ(marked(*e), c.after) << c.name;
  }
}

// The result is a column: two spaces and a tab reach column 8, although the x is character 3. A
// line of blanks only gives its width, here 3.
TEST(Move, FirstNonBlank) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText("  \tx\n   \nab");
  EXPECT_EQ(e->firstNonBlank(0), 8);
  EXPECT_EQ(e->firstNonBlank(1), 3);
  EXPECT_EQ(e->firstNonBlank(2), 0);
}

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += (i ? "\nline " : "line ") + std::to_string(i);
  return s;
}

// The window shows 21 lines and 78 columns, and it moves only as far as needed to show the cursor.
TEST(Move, ShowScrollsByTheLeastAmount) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText(lines(100));
  e->move(5, 30, false);
  EXPECT_EQ(e->top, 10);  // the cursor is on the window's last row
  e->move(100, 30, false);
  // Column 100 becomes the last visible one: 100 - 78 + 1 = 23.
  EXPECT_EQ(e->left, 23);
  e->move(2, 12, false);
  EXPECT_EQ(e->top, 10);
  EXPECT_EQ(e->left, 2);
  e->move(-4, 500, false);
  EXPECT_EQ(e->cx, 0);
  EXPECT_EQ(e->cy, 99);
}

// A page is 21 lines, more than the document has, so the cursor and the top both stop at the last
// line going down and at 0 going up.
TEST(Move, PagesOnAShortDocument) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText(lines(10));
  e->page(1, false);
  EXPECT_EQ(e->cy, 9);
  EXPECT_EQ(e->top, 9);  // the rows below the last line stay empty
  e->page(-1, false);
  EXPECT_EQ(e->cy, 0);
  EXPECT_EQ(e->top, 0);
}

// Cursor and top both go down by 21, from 5 to 26 and from 0 to 21, so the cursor stays on the
// sixth row of the window.
TEST(Move, PagesKeepTheCursorRowAndColumn) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText(lines(100));
  e->move(3, 5, false);
  e->want = 3;
  e->page(1, true);
  EXPECT_EQ(e->cy, 26);
  EXPECT_EQ(e->top, 21);
  EXPECT_EQ(e->cx, 3);
  EXPECT_TRUE(e->hasSel());
}

TEST(Move, ScrollPullsTheCursorIntoTheWindow) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText(lines(100));
  e->move(4, 3, false);
  e->want = 4;
  // Already at the top, so nothing moves.
  e->scroll(-1);
  EXPECT_EQ(e->top, 0);
  EXPECT_EQ(e->cy, 3);
  e->sel = true;
  e->scroll(10);
  EXPECT_EQ(e->top, 10);
  EXPECT_EQ(e->cy, 10);
  EXPECT_FALSE(e->sel);
  e->scroll(-5);
  EXPECT_EQ(e->cy, 10);
  e->scroll(-10);
  EXPECT_EQ(e->top, 0);
  EXPECT_EQ(e->cy, 10);
  // The top stops at the last line, not at the last full window.
  e->scroll(1000);
  EXPECT_EQ(e->top, 99);
  EXPECT_EQ(e->cy, 99);
}

TEST(Move, ScrollSideMovesViewAndCursorByAWindowWidth) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText("abc");
  e->move(5, 0, false);
  // View and cursor both shift by 78: 0 becomes 78 and 5 becomes 83, far past the end of "abc".
  e->scrollSide(1);
  EXPECT_EQ(e->left, 78);
  EXPECT_EQ(e->cx, 83);
  EXPECT_EQ(e->want, 83);
  // Two steps back from 83 would pass column 0, so both stop there.
  e->scrollSide(-1);
  e->scrollSide(-1);
  EXPECT_EQ(e->left, 0);
  EXPECT_EQ(e->cx, 0);
}

}  // namespace
}  // namespace editor
