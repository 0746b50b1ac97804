// The editing screen as a whole: golden frames, the selection, the scroll bars and the text.
#include <gtest/gtest.h>

#include <sstream>

#include "editor/editor.h"
#include "editor/ui/menu.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using namespace screen;
using testsupport::ScriptedScreen;

struct Drawn {
  ScriptedScreen scr;
  std::unique_ptr<Editor> e;
  explicit Drawn(int w = 80, int h = 25, std::string text = "")
      : scr(w, h), e(Editor::New(&scr, nullptr, {})) {
    e->SetText(std::move(text));
    e->layout();
  }
  // Rows from..to-1 of the grid, one per line. Row 0 is the menu bar's, tested with the menus.
  std::string rows(int from, int to) const {
    std::string out;
    for (int y = from; y < to; ++y)
      out += scr.row(y) + "\n";
    return out;
  }
  // Whether cell (x, y) is drawn in role r. Roles of equal colours (text and frame, selection
  // and title, scroll bar and thumb) cannot be told apart, by design.
  bool in(int x, int y, role r) const {
    const Cell c = scr.cell(x, y);
    return c == e->styled(static_cast<char32_t>(c.R), r);
  }
};

TEST(Window, EmptyEditorAt80x25) {
  Drawn d;
  d.e->draw();
  const std::string blank(78, ' ');
  std::string want = "┌";
  for (int i = 0; i < 34; ++i)
    want += "─";
  want += " Untitled ";
  for (int i = 0; i < 34; ++i)
    want += "─";
  want += "┐\n";
  for (int y = 2; y <= 22; ++y) {
    const char* bar = y == 2 ? "↑" : y == 3 ? "■" : y == 22 ? "↓" : "░";
    want += "│" + blank + bar + "\n";
  }
  want += "└←■";
  for (int i = 0; i < 75; ++i)
    want += "░";
  want += "→┘\n";
  std::string status = " Scribbly  <F1=Help> Press ESC to activate menus";
  status.resize(68, ' ');
  want += status + "│ 00001:001 \n";
  EXPECT_EQ(d.rows(1, 25), want);

  EXPECT_TRUE(d.in(0, 1, roleFrame));
  EXPECT_TRUE(d.in(36, 1, roleTitle));
  EXPECT_TRUE(d.in(34, 1, roleFrame));
  EXPECT_TRUE(d.in(1, 2, roleText));
  EXPECT_TRUE(d.in(78, 22, roleText));
  EXPECT_TRUE(d.in(0, 12, roleFrame));
  EXPECT_TRUE(d.in(79, 2, roleScrollBar));
  EXPECT_TRUE(d.in(79, 3, roleThumb));
  EXPECT_TRUE(d.in(2, 23, roleThumb));
  EXPECT_TRUE(d.in(0, 24, roleStatus));
  EXPECT_TRUE(d.in(79, 24, roleStatus));
  EXPECT_EQ(d.scr.cursor().x, 1);
  EXPECT_EQ(d.scr.cursor().y, 2);
  EXPECT_EQ(d.scr.cursor().shape, CursorUnderline);
}

// Overtype and a file read as code page 437 are marked before the position, nearest first, for as
// long as the status line holds them with it.
TEST(Window, TheStatusLineMarksOvertypeAndCodePage437) {
  struct Case {
    int cols;
    bool over, cp437;
    const char* ends;  // how the status line ends
  };
  const Case cases[] = {
      {80, false, false, "│ 00001:001 "},
      {80, true, false, "│ OVR │ 00001:001 "},
      {80, false, true, "│ CP437 │ 00001:001 "},
      {80, true, true, "│ CP437 │ OVR │ 00001:001 "},
      // The narrowest layout: the hint gives way, then code page 437.
      {20, true, false, " S│ OVR │ 00001:001 "},
      {20, false, true, "│ CP437 │ 00001:001 "},
      {20, true, true, " S│ OVR │ 00001:001 "},
  };
  for (const Case& c : cases) {
    Drawn d(c.cols, 25);
    d.e->over = c.over;
    if (c.cp437) d.e->doc.file.fmt.enc = encoding::cp437;
    d.e->draw();
    const std::string status = d.scr.row(24);
    EXPECT_TRUE(status.ends_with(c.ends)) << c.cols << " " << c.over << c.cp437 << ": " << status;
    // At 80 columns the hint is whole beside them.
    if (c.cols == 80) {
      EXPECT_TRUE(status.starts_with(" Scribbly  <F1=Help> Press ESC to activate menus  "));
    }
  }
}

// The window's title marks changes that no save wrote, and the status line overtype, through the
// keys that bring and take them.
TEST(Window, TheMarksComeAndGoWithTheKeys) {
  ScriptedScreen scr(80, 25);
  testsupport::MemFiles files;
  files.put("/home/user/notes.txt", "text");
  auto e = Editor::New(&scr, &files, {});
  ASSERT_TRUE(e->Open("notes.txt"));
  auto shows = [&](std::vector<Event> keys) {
    scr.script(std::move(keys));
    EXPECT_TRUE(e->Run());
    return std::pair{scr.row(1).find(" NOTES.TXT* ") != std::string::npos,
                     scr.row(24).find("│ OVR │") != std::string::npos};
  };
  using marks = std::pair<bool, bool>;
  EXPECT_EQ(shows({}), (marks{false, false}));
  EXPECT_EQ(shows({testsupport::rune('x')}), (marks{true, false}));
  EXPECT_EQ(shows({testsupport::ctrl('s')}), (marks{false, false}));
  EXPECT_EQ(shows({testsupport::key(KeyIns), testsupport::rune('y')}), (marks{true, true}));
  EXPECT_EQ(shows({testsupport::ctrl('z')}), (marks{false, true}));  // back to what was saved
  EXPECT_EQ(shows({testsupport::key(KeyIns)}), (marks{false, false}));
  EXPECT_EQ(files.get("/home/user/notes.txt"), "xtext");
}

// One letter per cell of a row: S for the reversed colours of the selection (and of the title),
// . for the text's colours (and the frame's), b for the scroll bars.
std::string roleMap(const Drawn& d, int y) {
  std::string out;
  for (int x = 0; x < d.e->ui.cols; ++x) {
    out += d.in(x, y, roleSelection)   ? 'S'
           : d.in(x, y, roleText)      ? '.'
           : d.in(x, y, roleScrollBar) ? 'b'
                                       : '?';
  }
  return out;
}

TEST(Window, SelectionWithinALineIsByDisplayColumn) {
  Drawn d(24, 6, "a\tbcdef");
  d.e->settings.scrollBars = false;
  d.e->view.tabStop = 4;
  d.e->view.select(6, 0, 2, 0);
  d.e->draw();
  EXPECT_EQ(d.scr.row(2), "│a   bcdef             │");
  EXPECT_EQ(roleMap(d, 2), "...SSSS.................");
}

TEST(Window, ControlCharactersShowAsGlyphs) {
  Drawn d(24, 6, std::string("a\x01\x1f\x7f") + '\0' + "b");
  d.e->draw();
  EXPECT_EQ(d.scr.row(2), "│a☺▼⌂ b                ↑");
}

TEST(Window, TheViewShowsFromTopAndLeft) {
  Drawn d(20, 6, "0123456789abcdefghijklmnopqrstuvwxyz\nsecond\nthird");
  d.e->view.scrollTo(1, 3);
  d.e->draw();
  EXPECT_EQ(d.scr.row(2), "│ond               ↑");
  EXPECT_EQ(d.scr.row(3), "│rd                ↓");
  d.e->view.scrollTo(0, 20);
  d.e->draw();
  EXPECT_EQ(d.scr.row(2), "│klmnopqrstuvwxyz  ↑");
}

TEST(ScrollBars, Thumbs) {
  struct Case {
    int w, h, lines, cy, cx;
    int vRow, hCol;  // -1: no vertical thumb
  };
  const Case cases[] = {
      {80, 25, 1, 0, 0, 3, 2},       // one line: the top of the track
      {80, 25, 101, 100, 0, 21, 2},  // the last of 101 lines: rows - 4
      {80, 25, 101, 50, 0, 12, 2},   // 3 + 50 * 18 / 100
      {80, 25, 1, 0, 100, 3, 31},    // 2 + 75 * 100 / 255
      {80, 25, 1, 0, 255, 3, 77},    // at hMax: cols - 3
      {80, 25, 1, 0, 1000, 3, 77},   // beyond hMax
      {20, 6, 3, 2, 0, -1, 2},       // too short for a thumb
  };
  for (const Case& c : cases) {
    Drawn d(c.w, c.h, std::string(c.lines - 1, '\n'));
    d.e->view.place(c.cx, c.cy);
    d.e->view.scrollTo(std::max(0, c.cy - d.e->view.winH + 1),
                       std::max(0, c.cx - d.e->view.winW + 1));
    d.e->draw();
    const int cols = std::max(c.w, 20), rows = std::max(c.h, 6);
    EXPECT_EQ(d.e->vTrack(), rows - 6);
    EXPECT_EQ(d.e->hTrack(), cols - 4);
    for (int y = 3; y <= rows - 4; ++y) {
      EXPECT_EQ(d.scr.cell(cols - 1, y).R, y == c.vRow ? U'■' : U'░') << c.lines << " row " << y;
    }
    EXPECT_EQ(d.scr.cell(cols - 1, 2).R, U'↑');
    EXPECT_EQ(d.scr.cell(cols - 1, rows - 3).R, U'↓');
    for (int x = 2; x <= cols - 3; ++x) {
      EXPECT_EQ(d.scr.cell(x, rows - 2).R, x == c.hCol ? U'■' : U'░') << c.cx << " col " << x;
    }
  }
}

TEST(ScrollBars, OffLeavesTheFrameAndTheTextArea) {
  Drawn d(30, 10);
  d.e->settings.scrollBars = false;
  d.e->draw();
  EXPECT_EQ(d.e->view.winW, 28);
  EXPECT_EQ(d.e->view.winH, 6);
  EXPECT_EQ(d.scr.row(8), "└────────────────────────────┘");
  EXPECT_EQ(d.scr.row(2), "│                            │");
}

TEST(Window, ShadowShowsTextThroughTabsAndPastTheEnd) {
  Drawn d(20, 8, "\tx");
  d.e->view.tabStop = 4;
  for (int x = 1; x <= 7; ++x) {
    d.e->dim(x, 2);
  }
  EXPECT_EQ(d.scr.row(2).substr(0, 8), "     x  ");
  EXPECT_EQ(d.e->shown(5, 2), U'x');
  EXPECT_EQ(d.e->shown(5, 1), U' ');
}

TEST(Window, TextAtSnapsInsideCharactersAndClampsLines) {
  Drawn d(20, 8, "\tx\nab");
  d.e->view.tabStop = 4;
  EXPECT_EQ(d.e->textAt(3, 2), (std::pair{0, 0}));    // inside the tab
  EXPECT_EQ(d.e->textAt(5, 2), (std::pair{4, 0}));    // on the x
  EXPECT_EQ(d.e->textAt(12, 3), (std::pair{11, 1}));  // past the end of a line
  EXPECT_EQ(d.e->textAt(0, 5), (std::pair{0, 1}));    // below the last line, left edge
  EXPECT_EQ(d.e->textAt(4, 0), (std::pair{0, 0}));    // above the first line
}

TEST(Window, SelectionOfWholeLines) {
  Drawn d(24, 10, "line one\nline two\nline three\nline four\nend");
  d.e->settings.scrollBars = false;
  // From line 1 column 5 to line 3 column 2: lines 1 and 2, whole, across the window.
  d.e->view.move(d.e->doc, 5, 1, false);
  d.e->view.move(d.e->doc, 2, 3, true);
  d.e->draw();
  EXPECT_EQ(d.rows(1, 9),
            "┌────── Untitled ──────┐\n"
            "│line one              │\n"
            "│line two              │\n"
            "│line three            │\n"
            "│line four             │\n"
            "│end                   │\n"
            "│                      │\n"
            "└──────────────────────┘\n");
  std::string roles;
  for (int y = 1; y < 9; ++y)
    roles += roleMap(d, y) + "\n";
  EXPECT_EQ(roles,
            ".......SSSSSSSSSS.......\n"
            "........................\n"
            ".SSSSSSSSSSSSSSSSSSSSSS.\n"
            ".SSSSSSSSSSSSSSSSSSSSSS.\n"
            "........................\n"
            "........................\n"
            "........................\n"
            "........................\n");
}

TEST(Window, WideCharactersAtTheEdges) {
  // Window 18 columns wide: "日本" spans columns 0..3; a wide character at window column 17
  // would straddle the frame.
  Drawn d(20, 6, "日本x\n" + std::string(17, '.') + "語");
  d.e->settings.scrollBars = false;
  d.e->draw();
  EXPECT_EQ(d.scr.row(2), "│日本x" + std::string(13, ' ') + "│");
  EXPECT_EQ(d.scr.cell(2, 2).R, 0);  // the right half of 日
  EXPECT_EQ(d.scr.row(3), "│................. │");
  d.e->view.scrollTo(0, 1);  // 日 half scrolled off the left edge
  d.e->draw();
  EXPECT_EQ(d.scr.row(2), "│ 本x" + std::string(14, ' ') + "│");
  EXPECT_EQ(d.scr.row(3), "│................語│");
}

// A character of several code points fills as many cells as it is wide: its first code point and
// the rest in the first cell, cells of 0 after it. Cut by either edge it shows as spaces.
TEST(Window, ClustersAtTheEdges) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 6 columns
  Drawn d(20, 6, "E\u0301x" + family + "y\n" + std::string(17, '.') + "\u0915\u093F");
  d.e->settings.scrollBars = false;
  d.e->draw();
  EXPECT_EQ(d.scr.row(2), "│E\u0301x" + family + "y" + std::string(9, ' ') + "│");
  EXPECT_EQ(d.scr.cell(1, 2).R, Cluster(U"E\u0301"));
  EXPECT_EQ(d.scr.cell(3, 2).R, Cluster(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"));
  for (int x = 4; x < 9; ++x)
    EXPECT_EQ(d.scr.cell(x, 2).R, 0) << x;
  EXPECT_EQ(d.scr.row(3), "│................. │");  // no room for the spacing sign beside it
  d.e->view.scrollTo(0, 3);                         // the family cut by the left edge
  d.e->draw();
  EXPECT_EQ(d.scr.row(2), "│     y" + std::string(12, ' ') + "│");
  EXPECT_EQ(d.scr.row(3), "│..............\u0915\u093F  │");
}

TEST(Window, ShadowOverClusters) {
  Drawn d(20, 8, "aE\u0301x");
  d.e->dimRun(1, 3, 2);
  Cell accented = d.e->styled(U'E', roleShadow);
  accented.R = Cluster(U"E\u0301");
  EXPECT_EQ(d.scr.cell(2, 2), accented);
  EXPECT_EQ(d.scr.cell(3, 2), d.e->styled(U'x', roleShadow));
}

TEST(Draw, PutWideCharacters) {
  Drawn d(20, 6);
  EXPECT_EQ(d.e->put(2, 0, U"日本", roleMenu), 6);
  EXPECT_EQ(d.scr.cell(3, 0), d.e->styled(0, roleMenu));
  EXPECT_EQ(d.scr.row(0).substr(0, 10), "  日本  ");
  EXPECT_EQ(d.e->put(19, 1, U"日本", roleMenu), 20);  // no room for its right half
  EXPECT_EQ(d.scr.cell(19, 1).R, U'日');
}

TEST(Draw, PutClusters) {
  Drawn d(20, 6);
  EXPECT_EQ(d.e->put(2, 0, U"E\u0301x\u0915\u093F!", roleMenu), 7);
  EXPECT_EQ(d.scr.cell(2, 0).R, Cluster(U"E\u0301"));
  EXPECT_EQ(d.scr.cell(3, 0).R, U'x');
  EXPECT_EQ(d.scr.cell(5, 0), d.e->styled(0, roleMenu));  // the second column of कि
  EXPECT_EQ(d.scr.cell(6, 0).R, U'!');
}

TEST(Window, ShadowOverWideCharacters) {
  // Columns 1..4 of the text show "日本"; the shadow run 2..3 holds 日's right half and 本's
  // left half: the first shows as a space, the second whole, its right half included.
  Drawn d(20, 8, "日本ab");
  d.e->dimRun(2, 3, 2);
  EXPECT_EQ(d.scr.cell(2, 2), d.e->styled(' ', roleShadow));
  EXPECT_EQ(d.scr.cell(3, 2), d.e->styled(U'本', roleShadow));
  EXPECT_EQ(d.scr.cell(4, 2), d.e->styled(0, roleShadow));
  EXPECT_EQ(d.e->shown(2, 2), U'日');
}

}  // namespace
}  // namespace editor
