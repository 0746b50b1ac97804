// The editing screen with long lines wrapped: the rows drawn, the keys that go by rows, the mouse
// on a continued row, the selection across a row's break, the status line and the scroll bars.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/utf8.h"
#include "editor/core/wrap.h"
#include "editor/editor.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using screen::ModCtrl;
using screen::ModShift;
using testsupport::click;
using testsupport::key;
using testsupport::ScriptedScreen;

// A 20 x 10 screen: 18 columns and 6 rows of text, rows 2..7 of the screen.
struct Wrapped {
  // The editor holds a pointer to the screen, so scr is declared first: it exists before the
  // editor is built and outlives it, as members are destroyed in reverse order.
  ScriptedScreen scr;
  std::unique_ptr<Editor> e;
  explicit Wrapped(std::string text, int w = 20, int h = 10)
      : scr(w, h), e(Editor::New(&scr, nullptr, {})) {
    e->SetText(std::move(text));
    e->layout();
    // Wrapping reaches the view through applySettings, so each change of this setting is followed
    // by that call.
    e->settings.wrapLines = true;
    e->applySettings();
  }
  // Handles the events as the event loop does, drawing a frame after each.
  void run(std::vector<Event> evs) {
    scr.script(std::move(evs));
    // A fatal assertion ends only this helper, not the test that called it; the checks after a
    // failed run still execute.
    ASSERT_TRUE(e->Run());
  }
  // The text columns of screen row y.
  std::string text(int y) const {
    // The row is decoded first because the frame characters take several bytes in UTF-8. In code
    // points, one comes off each end: the left frame, and the right frame or scroll bar.
    const std::u32string row = base::utf8::decode(scr.row(y));
    return base::utf8::encode(row.substr(1, row.size() - 2));
  }
  std::pair<int, int> cursor() const { return {e->view.cx, e->view.cy}; }
  // The cell on the screen, frame and menu row included: the first character of the document, at
  // the top of the window, is at (1, 2).
  std::pair<int, int> screenCursor() const {
    return {static_cast<int>(scr.cursor().x), static_cast<int>(scr.cursor().y)};
  }
  // The cell is compared with its own character in the selection's style, so only the colours
  // decide and blank cells can be tested too.
  bool selected(int x, int y) const {
    const screen::Cell c = scr.cell(x, y);
    return c == e->styled(static_cast<char32_t>(c.R), roleSelection);
  }
};

// The first line's rows: "one two three " (columns 0..13), "four five six " (14..27),
// "seven eight nine " (28..44) and "ten eleven twelve" (45..61).
const std::string paragraph =
    "one two three four five six seven eight nine ten eleven twelve\n"
    "short\n"
    "abcdefghijklmnopqrstuvwxyz\n"
    "end";

TEST(Wrapped, RowsAsDrawn) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> rows;  // screen rows 2.. of the text area, trailing blanks dropped
  };
  // A word moves down unless the blank after it fits as well: "one two three four" is exactly 18
  // columns, but its blank would be the nineteenth, so "four" starts the next row. The same holds
  // for the tab after c, which would run over the edge from column 17; the row therefore starts at
  // column 16, and d and e, at 24 and 32, show at 8 and 16. The thumb and its skin tone move
  // together, being wider than the 2 columns left after 16 letters.
  const Case cases[] = {
      {"after a space",
       paragraph,
       {"one two three", "four five six", "seven eight nine", "ten eleven twelve", "short",
        "abcdefghijklmnopqr"}},
      {"at the edge, a wide character and a cluster whole on the next row",
       "abcdefghijklmnopq\u65E5\u672C\nabcdefghijklmnopqe\u0301x\nabcdefghijklmnop\U0001F44D"
       "\U0001F3FD",
       {"abcdefghijklmnopq", "\u65E5\u672C", "abcdefghijklmnopqe\u0301", "x", "abcdefghijklmnop",
        "\U0001F44D\U0001F3FD"}},
      {"a tab is a blank, as wide as unwrapped",
       "a\tb\tc\td\te",
       {"a       b", "c       d       e"}},
  };
  for (const Case& c : cases) {
    Wrapped w(c.text);
    w.e->draw();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      std::string got = w.text(static_cast<int>(i) + 2);
      // For a row of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole
      // string is erased.
      got.erase(got.find_last_not_of(' ') + 1);
      EXPECT_EQ(got, c.rows[i]) << c.what << ", row " << i;
    }
  }
}

TEST(Wrapped, KeysGoByRows) {
  struct Case {
    const char* what;
    std::pair<int, int> from;
    std::vector<Event> keys;
    std::pair<int, int> to;
    std::pair<int, int> shown;  // the terminal cursor's cell
  };
  const Event down = key(screen::KeyDown), up = key(screen::KeyUp);
  const Event home = key(screen::KeyHome), end = key(screen::KeyEnd);
  const Case cases[] = {
      {"Down to the next row", {3, 0}, {down}, {17, 0}, {4, 3}},
      {"Down to the last row", {3, 0}, {down, down, down}, {48, 0}, {4, 5}},
      {"Down to the next line", {3, 0}, {down, down, down, down}, {3, 1}, {4, 6}},
      {"Up to the last row of the line above", {3, 1}, {up}, {48, 0}, {4, 5}},
      {"Up on the first row", {3, 0}, {up}, {3, 0}, {4, 2}},
      {"the column in a shorter row is its last character",
       {61, 0},
       {up, up, up},
       {13, 0},
       {14, 2}},
      {"a short line is aimed past its end", {17, 2}, {up}, {17, 1}, {18, 6}},
      {"Home goes to the row's start", {20, 0}, {home}, {14, 0}, {1, 3}},
      {"a second Home to the line's", {20, 0}, {home, home}, {0, 0}, {1, 2}},
      {"Home on the first row", {5, 0}, {home}, {0, 0}, {1, 2}},
      {"End goes to the row's last character", {20, 0}, {end}, {27, 0}, {14, 3}},
      {"a second End to the line's", {20, 0}, {end, end}, {62, 0}, {18, 5}},
      {"End on the last row", {50, 0}, {end}, {62, 0}, {18, 5}},
      {"PgDn a window of rows", {3, 0}, {key(screen::KeyPgDn)}, {21, 2}, {4, 2}},
      {"PgUp back", {3, 0}, {key(screen::KeyPgDn), key(screen::KeyPgUp)}, {3, 0}, {4, 2}},
      {"Ctrl+Down scrolls a row and pulls the cursor in",
       {3, 0},
       {key(screen::KeyDown, ModCtrl)},
       {17, 0},
       {4, 2}},
      {"Ctrl+End and back up through the rows",
       {0, 0},
       {key(screen::KeyEnd, ModCtrl), up, up},
       {3, 2},
       {4, 5}},
  };
  for (const Case& c : cases) {
    Wrapped w(paragraph);
    // The window still begins at the document's first row, so the expected cells count from there.
    w.e->view.place(c.from.first, c.from.second);
    w.run(c.keys);
    EXPECT_EQ(w.cursor(), c.to) << c.what;
    EXPECT_EQ(w.screenCursor(), c.shown) << c.what;
  }
}

TEST(Wrapped, TheStatusLineShowsTheLineAndColumn) {
  Wrapped w(paragraph);
  w.run({key(screen::KeyDown), key(screen::KeyDown)});
  EXPECT_NE(w.scr.row(9).find("00001:029"), std::string::npos) << w.scr.row(9);
}

TEST(Wrapped, WordStarWindowEdgesAreRows) {
  Wrapped w(paragraph);
  w.e->settings.keys = KeysWordStar;
  w.e->view.place(3, 0);
  w.run({testsupport::ctrl('q'), testsupport::rune('x')});
  EXPECT_EQ(w.cursor(), (std::pair{3, 2})) << "the window's last row, line 2's first";
  // Down leaves the window by its last row and scrolls it by one, so its first row is now the one
  // starting at column 14.
  w.run({key(screen::KeyDown), testsupport::ctrl('q'), testsupport::rune('e')});
  EXPECT_EQ(w.cursor(), (std::pair{17, 0})) << "the window's first row, now line 0's second";
}

TEST(Wrapped, MouseOnContinuedRows) {
  struct Case {
    const char* what;
    int x, y;
    std::pair<int, int> to;
  };
  // A click past the text stops at column 13 where another row follows, since 14 is that row's
  // first column. On a line's last row nothing follows, so the cursor may stand beyond the end, as
  // at column 9 of "short".
  const Case cases[] = {
      {"on a continued row", 4, 3, {17, 0}},
      {"beyond the text of a row that another follows", 17, 2, {13, 0}},
      {"beyond the end of the line's last row", 18, 5, {62, 0}},
      {"past the end of a short line", 10, 6, {9, 1}},
  };
  for (const Case& c : cases) {
    Wrapped w(paragraph);
    w.e->draw();
    ASSERT_TRUE(w.e->mouse(click(c.x, c.y)));
    EXPECT_EQ(w.cursor(), c.to) << c.what;
  }
  Wrapped w(paragraph);
  w.e->draw();
  ASSERT_TRUE(w.e->mouse(click(4, 2)));
  ASSERT_TRUE(w.e->mouse(click(4, 4, screen::MouseDrag)));
  EXPECT_EQ((std::pair{w.e->view.ax, w.e->view.ay}), (std::pair{3, 0}));
  EXPECT_EQ(w.cursor(), (std::pair{31, 0})) << "a drag selects across the rows";
  ASSERT_TRUE(w.e->mouse(click(4, 9, screen::MouseDrag)));
  EXPECT_EQ(w.cursor(), (std::pair{3, 3})) << "and on the status line, two rows below the window";

  Wrapped one("ab");
  one.e->draw();
  ASSERT_TRUE(one.e->mouse(click(6, 7)));
  EXPECT_EQ(one.cursor(), (std::pair{5, 0})) << "below the document: its last row";
  EXPECT_EQ(one.e->onText(7), false);
  EXPECT_EQ(one.e->onText(2), true);
}

TEST(Wrapped, TheWheelAndTheScrollBarGoByRows) {
  Wrapped w(paragraph);
  w.run({click(5, 4, screen::MouseWheelDown)});
  EXPECT_EQ((std::pair{w.e->view.top, w.e->view.topCol}), (std::pair{0, 45}));
  EXPECT_EQ(w.cursor(), (std::pair{45, 0})) << "pulled onto the window's first row";
  w.run({click(19, 7)});  // the down arrow
  EXPECT_EQ((std::pair{w.e->view.top, w.e->view.topCol}), (std::pair{1, 0}));
  w.run({click(19, 2)});  // the up arrow
  EXPECT_EQ((std::pair{w.e->view.top, w.e->view.topCol}), (std::pair{0, 45}));
  EXPECT_EQ(w.text(2).substr(0, 17), "ten eleven twelve");
}

TEST(Wrapped, SelectionAcrossARowsBreak) {
  struct Case {
    const char* what;
    int ax, ay, cx, cy;
    std::vector<std::pair<int, int>> on, off;  // screen cells
  };
  // Where the selection goes on past a break, the blank cells up to the frame are filled too, here
  // 15 to 18 of the first row. A selection that ends at column 14, exactly the break, leaves them
  // plain and does not touch the next row.
  const Case cases[] = {
      {"runs on across the break",
       10,
       0,
       20,
       0,
       {{11, 2}, {14, 2}, {15, 2}, {18, 2}, {1, 3}, {6, 3}},
       {{10, 2}, {7, 3}, {1, 4}}},
      {"ends at the break", 10, 0, 14, 0, {{11, 2}, {14, 2}}, {{15, 2}, {18, 2}, {1, 3}}},
      {"whole lines", 0, 0, 0, 2, {{1, 2}, {18, 2}, {18, 5}, {1, 6}, {18, 6}}, {{1, 7}}},
  };
  for (const Case& c : cases) {
    Wrapped w(paragraph);
    w.e->view.select(c.ax, c.ay, c.cx, c.cy);
    w.e->draw();
    for (auto [x, y] : c.on)
      EXPECT_TRUE(w.selected(x, y)) << c.what << " at " << x << "," << y;
    for (auto [x, y] : c.off)
      EXPECT_FALSE(w.selected(x, y)) << c.what << " at " << x << "," << y;
  }
}

TEST(Wrapped, TheScrollBarsFollowTheRows) {
  // Without a blank to break at, the line is cut every 18 columns into twelve rows, the last
  // holding two characters.
  Wrapped w(std::string(200, 'x'));
  w.e->draw();
  EXPECT_EQ(w.scr.row(8), "└──────────────────┘") << "nothing scrolls sideways";
  EXPECT_EQ(w.scr.cell(19, 3).R, U'■');
  w.run({key(screen::KeyEnd, ModCtrl)});
  EXPECT_EQ(w.scr.cell(19, 6).R, U'■') << "a long line's end is the document's";
  ASSERT_TRUE(w.e->mouse(click(5, 8)));  // where the horizontal bar was
  EXPECT_EQ(w.cursor(), (std::pair{200, 0}));
  // Dragging the thumb goes through the line.
  w.e->draw();
  ASSERT_TRUE(w.e->mouse(click(19, 6)));
  // The press on the thumb comes first, so that this drag moves the bar and does not select text.
  // The track is rows 3 to 6, so row 4 is a third of the way: 200 / 3, rounded down, is column 66.
  ASSERT_TRUE(w.e->mouse(click(19, 4, screen::MouseDrag)));
  EXPECT_EQ(w.cursor(), (std::pair{66, 0}));
}

TEST(Wrapped, ShadowsShowTheRowsBeneath) {
  Wrapped w(paragraph);
  w.e->draw();
  EXPECT_EQ(w.e->shown(1, 3), U'f');
  // Unwrapped, this cell would show the "o" of "four", column 15 of the line.
  EXPECT_EQ(w.e->shown(16, 2), U' ') << "the blank after a row's break";
  EXPECT_EQ(w.e->shown(1, 6), U's');
}

TEST(Wrapped, UndoPutsTheWindowBackOnItsRow) {
  Wrapped w(paragraph);
  w.e->view.place(50, 0);
  // With wrapping on, the second argument is the column where the window's first row starts, not a
  // sideways scroll. Ctrl+Down then moves the window on from there, so undo has to restore its
  // place as well as the text and the cursor.
  w.e->view.scrollTo(0, 14);
  w.run({testsupport::rune('x'), key(screen::KeyDown, ModCtrl),
         key(screen::KeyBackspace, screen::ModAlt)});
  EXPECT_EQ(w.e->Text(), paragraph);
  EXPECT_EQ((std::pair{w.e->view.top, w.e->view.topCol}), (std::pair{0, 14}));
  EXPECT_EQ(w.cursor(), (std::pair{50, 0}));
}

// Row by row through a line of three stretches and back by pages: the cursor goes through every
// row the line has, in order, and the window begins on a row wherever it stops.
TEST(Wrapped, ThroughALongLineAndBack) {
  std::string text;
  // Bytes stand in for columns here: the text is ASCII and a tab is at least one column wide, so
  // the line is no narrower than three stretches.
  while (text.size() < static_cast<std::size_t>(lineRows::stretchCols) * 3)
    text += "lorem ipsum\tdolor sit amet, consectetur adipiscing ";
  Wrapped w(text, 80, 25);
  const Line line = w.e->doc.line(0);
  std::vector<int> starts;
  // The expected rows are laid out apart from the view, with its width and the tab width of 8;
  // with other values the starts would not match.
  const lineRows rows(line, w.e->view.winW, 8);
  for (std::optional<wrapRow> r = rows.first(); r; r = rows.after(*r))
    starts.push_back(r->col);
  w.e->view.place(0, 0);
  for (std::size_t k = 1; k < starts.size(); ++k) {
    ASSERT_TRUE(w.e->handle(key(screen::KeyDown)));
    // Keys go straight to handle here, without the event loop, so the window is brought to the
    // cursor by hand.
    w.e->view.show(w.e->doc);
    ASSERT_EQ(w.e->view.cx, starts[k]) << "row " << k;
  }
  // The division rounds down, and the extra page covers the remaining rows, so the loop is sure to
  // reach the top.
  const int pages = static_cast<int>(starts.size()) / w.e->view.winH + 1;
  for (int k = 0; k < pages; ++k) {
    ASSERT_TRUE(w.e->handle(key(screen::KeyPgUp)));
    w.e->view.show(w.e->doc);
    ASSERT_NE(std::find(starts.begin(), starts.end(), w.e->view.topCol), starts.end()) << k;
    ASSERT_EQ(w.e->view.cx, w.e->view.cursorRow(w.e->doc).r.col) << k;
  }
  EXPECT_EQ(w.cursor(), (std::pair{0, 0}));
}

TEST(Wrapped, TurningItOnAndOffKeepsTheCursorInView) {
  Wrapped w(paragraph);
  w.e->view.place(60, 0);
  w.e->settings.wrapLines = false;
  w.e->applySettings();
  w.e->view.show(w.e->doc);
  // Unwrapped, column 60 does not fit in a window 18 columns wide unless it scrolls sideways.
  EXPECT_GT(w.e->view.left, 0);
  w.e->settings.wrapLines = true;
  w.e->applySettings();
  // Applying the setting alone must drop the sideways scroll, before anything is shown or drawn:
  // wrapped rows begin at the left edge.
  EXPECT_EQ(w.e->view.left, 0);
  w.e->draw();
  EXPECT_EQ(w.screenCursor(), (std::pair{16, 5}));
  // A narrower window lays the rows out again.
  w.scr.resizeTo(12, 10);
  // An empty script still makes the loop draw a frame, which takes up the new size.
  w.run({});
  EXPECT_EQ(w.scr.cursor().y - 2 < 6, true);
  EXPECT_EQ(w.text(2).substr(0, 8), "one two ");
}

}  // namespace
}  // namespace editor
