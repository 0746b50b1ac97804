// Dialogs and menus as they appear on the scripted screen: frames, shadows, focus, hot letters
// and the shortcut column, read back as text and as the roles of cells.
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::alt;
using testsupport::key;
using testsupport::rune;
using testsupport::ScriptedScreen;

struct OnScreen : ::testing::Test {
  std::unique_ptr<ScriptedScreen> scr;
  std::unique_ptr<Editor> e;

  // exact: the terminal sends Ctrl+Shift+letters, Ctrl+H and their like as themselves.
  void open(int w, int h, const std::string& text = "", bool exact = false) {
    scr = std::make_unique<ScriptedScreen>(w, h, screen::Caps{16, false, false, exact});
    e = Editor::New(scr.get(), nullptr, {});
    e->SetText(text);
  }
  // n cells of row y from column x, as text.
  std::string cells(int x, int y, int n) const {
    return base::utf8::encode(base::utf8::decode(scr->row(y)).substr(x, n));
  }
  std::string rows(int from, int to) const {
    std::string out;
    for (int y = from; y <= to; ++y)
      out += scr->row(y) + "\n";
    return out;
  }
  // The cell at (x, y) is drawn in role r.
  ::testing::AssertionResult in(int x, int y, role r) const {
    const screen::Cell c = scr->cell(x, y);
    if (c == e->styled(static_cast<char32_t>(c.R), r)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cell " << x << "," << y << " is not in role " << r;
  }
};

// Hot letters and the focused button's brackets, on the bar, in a pulled-down menu and in a dialog:
// where the terminal shows the user's own palette, whose colour 7 may be near white, they keep
// their text's colours and are marked by attributes; where it shows the classic values, they are
// bright white on its grey.
TEST(HotLetters, ReadableWhateverColourSevenIs) {
  using namespace screen;
  struct Look {
    Color fg, bg;
    Attr attr;
  };
  struct Case {
    std::intptr_t colors;
    Look hot, selHot, focus;
  };
  constexpr Attr BU = AttrBold | AttrUnderline;
  const Look classicHot{ColorBrightWhite, ColorWhite, 0};
  const Case cases[] = {
      {Colors16,
       {ColorBlack, ColorWhite, BU},
       {ColorWhite, ColorBlack, BU},
       {ColorBlack, ColorWhite, AttrBold}},
      {255,
       {ColorBlack, ColorWhite, BU},
       {ColorWhite, ColorBlack, BU},
       {ColorBlack, ColorWhite, AttrBold}},
      {8,
       {ColorBlack, ColorWhite, BU},
       {ColorWhite, ColorBlack, BU},
       {ColorBlack, ColorWhite, AttrBold}},
      {Colors256, classicHot, {ColorBrightWhite, ColorBlack, 0}, classicHot},
      {ColorsDirect, classicHot, {ColorBrightWhite, ColorBlack, 0}, classicHot},
  };
  const auto look = [](const Cell& c) { return Look{c.Fg, c.Bg, c.Attr}; };
  const auto same = [](const Look& a, const Look& b) {
    return a.fg == b.fg && a.bg == b.bg && a.attr == b.attr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colors);
    ScriptedScreen scr(40, 14, {c.colors, false, false, false});
    auto e = Editor::New(&scr, nullptr, {});
    scr.script({key(KeyEsc), key(KeyDown)});
    EXPECT_TRUE(e->Run());
    EXPECT_TRUE(same(look(scr.cell(2, 0)), c.selHot));  // F of the highlighted File
    EXPECT_TRUE(same(look(scr.cell(8, 0)), c.hot));     // E of Edit
    EXPECT_TRUE(same(look(scr.cell(3, 2)), c.selHot));  // N of the highlighted New
    EXPECT_TRUE(same(look(scr.cell(3, 3)), c.hot));     // O of Open
    EXPECT_EQ(scr.cell(4, 3).Attr, 0);                  // the rest of the label is plain

    e->errBox("Not found: a&b");
    EXPECT_TRUE(same(look(scr.cell(22, 8)), c.hot));    // the H of Help
    EXPECT_TRUE(same(look(scr.cell(11, 8)), c.focus));  // OK's brackets: it has the focus
  }
}

TEST_F(OnScreen, MessageBox) {
  open(40, 14, "one\ntwo\tx\nthree");
  // The script runs out while the box is up: it answers "cancel" and stays drawn.
  e->errBox("Not found: a&b");
  // 24 wide (two buttons: 2 + 7 + 4 + 7, + 4), 7 high (one line + 6), centred at (8, 3).
  EXPECT_EQ(rows(2, 10),
            "│one                                   ↑\n"
            "│two    ┌──────────────────────┐       ■\n"
            "│three  │                      │       ░\n"
            "│       │    Not found: a&b    │       ░\n"
            "│       ├──────────────────────┤       ░\n"
            "│       │                      │       ░\n"
            "│       │  < OK >   < Help >   │       ░\n"
            "│       └──────────────────────┘       ░\n"
            "│                                      ░\n");
  EXPECT_EQ(scr->row(13), " F1=Help  Enter=Execute  Esc=Cancel  Tab");
  EXPECT_TRUE(in(8, 3, roleDialog));
  EXPECT_TRUE(in(24, 5, roleDialog));       // the "&" of the text is no hot letter
  EXPECT_TRUE(in(11, 8, roleButtonFocus));  // OK has the focus
  EXPECT_TRUE(in(14, 8, roleButton));
  EXPECT_TRUE(in(20, 8, roleButton));
  EXPECT_TRUE(in(22, 8, roleDialogHot));  // the H of Help
  EXPECT_TRUE(in(32, 4, roleShadow));
  EXPECT_TRUE(in(33, 10, roleShadow));
  EXPECT_TRUE(in(10, 10, roleShadow));
  EXPECT_TRUE(in(9, 10, roleText));
  EXPECT_EQ(scr->cursor().shape, screen::CursorHidden);
}

TEST_F(OnScreen, MessageBoxSizesItself) {
  open(80, 25);
  e->msgBox("About", {"Scribbly", "Version 0.1.0", "", "A clone of the Kestrel Editor", "(c)"},
            {okButton});
  // 11 rows (five lines + 6) and 35 columns (29 + 6), so the corner is at (22, 7).
  auto line = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += "─";
    return out;
  };
  EXPECT_EQ(cells(22, 7, 35), "┌" + line(13) + " About " + line(13) + "┐");
  EXPECT_EQ(cells(22, 12, 35), "│  A clone of the Kestrel Editor  │");
  EXPECT_EQ(cells(22, 14, 35), "├" + line(33) + "┤");
  EXPECT_EQ(cells(22, 16, 35), "│             < OK >              │");
  EXPECT_EQ(cells(22, 17, 35), "└" + line(33) + "┘");
  EXPECT_TRUE(in(24, 18, roleShadow));
  EXPECT_TRUE(in(23, 18, roleText));
}

// A dialog with a label, a text field and two buttons on a 60 x 16 screen; the corner is at
// (10, 3), the field's text on row 5 from column 21, the buttons' row is 10.
struct FieldDialog : OnScreen {
  dialog d;
  void SetUp() override {
    open(60, 16);
    d.title = "Go";
    d.w = 40;
    d.h = 9;
    item l;
    l.kind = kindLabel;
    l.x = 1;
    l.y = 1;
    l.label = "&Line:";
    d.add(l);
    item f;
    f.kind = kindTextField;
    f.x = 10;
    f.y = 1;
    f.w = 10;
    f.text = U"12";
    f.cur = 2;
    f.selAll = true;
    d.add(f);
    e->buttons(d, {okButton, cancelButton});
    d.focus = 1;
  }
};

TEST_F(FieldDialog, DrawsFrameFieldAndButtons) {
  scr->script({});
  e->runDialog(d);
  EXPECT_EQ(rows(3, 12),
            "│         ┌───────────────── Go ─────────────────┐         ■\n"
            "│         │         ┌──────────┐                 │         ░\n"
            "│         │ Line:   │12        │                 │         ░\n"
            "│         │         └──────────┘                 │         ░\n"
            "│         │                                      │         ░\n"
            "│         ├──────────────────────────────────────┤         ░\n"
            "│         │                                      │         ░\n"
            "│         │         < OK >   < Cancel >          │         ░\n"
            "│         └──────────────────────────────────────┘         ░\n"
            "│                                                          ░\n");
  EXPECT_TRUE(in(12, 5, roleDialogHot));  // L
  EXPECT_TRUE(in(13, 5, roleDialog));
  EXPECT_TRUE(in(21, 5, roleFieldSel));  // the selected text
  EXPECT_TRUE(in(23, 5, roleField));
  EXPECT_TRUE(in(20, 10, roleButtonFocus));  // the default, while no button has the focus
  EXPECT_TRUE(in(23, 10, roleButton));
  EXPECT_TRUE(in(29, 10, roleButton));
  EXPECT_TRUE(in(51, 12, roleShadow));
  EXPECT_EQ(scr->cursor().x, 23);
  EXPECT_EQ(scr->cursor().y, 5);
  EXPECT_EQ(scr->cursor().shape, screen::CursorUnderline);
}

TEST_F(FieldDialog, FocusMovesTheBrackets) {
  scr->script({key(screen::KeyTab), key(screen::KeyTab)});
  e->runDialog(d);
  EXPECT_TRUE(in(20, 10, roleButton));  // a button has the focus: the default is plain
  EXPECT_TRUE(in(29, 10, roleButtonFocus));
  EXPECT_TRUE(in(21, 5, roleField));  // the field's text is drawn plain without the focus
  EXPECT_EQ(scr->cursor().shape, screen::CursorHidden);
}

TEST_F(FieldDialog, TypingReplacesTheSelectedText) {
  scr->script({rune('7')});
  e->runDialog(d);
  EXPECT_NE(scr->row(5).find("│7 "), std::string::npos);
  EXPECT_TRUE(in(21, 5, roleField));
  EXPECT_EQ(scr->cursor().x, 22);
}

TEST_F(OnScreen, FileMenuPulledDown) {
  open(40, 12, "alpha\nbeta");
  scr->script({key(screen::KeyEsc), key(screen::KeyDown)});
  EXPECT_TRUE(e->Run());  // Esc opens the bar, Down pulls File down; then the input ends
  // A terminal that sends Ctrl+Shift+S as Ctrl+S is offered Ctrl+K,S for Save As.
  EXPECT_EQ(rows(0, 11),
            "  File  Edit  Search  Options     Help  \n"
            "┌┌───────────────────────┐─────────────┐\n"
            "││ New            Ctrl+N │             ↑\n"
            "││ Open...        Ctrl+O │             ■\n"
            "││ Save           Ctrl+S │             ░\n"
            "││ Save As...   Ctrl+K,S │             ░\n"
            "│├───────────────────────┤             ░\n"
            "││ Print...       Ctrl+P │             ░\n"
            "│├───────────────────────┤             ░\n"
            "││ Exit            Alt+X │             ↓\n"
            "└└───────────────────────┘  ░░░░░░░░░░→┘\n"
            " Removes the file from memory, to start \n");
  EXPECT_TRUE(in(2, 0, roleMenuSelHot));  // F of the highlighted title
  EXPECT_TRUE(in(3, 0, roleMenuSel));
  EXPECT_TRUE(in(8, 0, roleMenuHot));  // E of Edit: hot letters show in the loop
  EXPECT_TRUE(in(3, 2, roleMenuSelHot));
  EXPECT_TRUE(in(4, 2, roleMenuSel));
  EXPECT_TRUE(in(3, 3, roleMenuHot));
  EXPECT_TRUE(in(23, 3, roleMenu));
  EXPECT_TRUE(in(26, 2, roleShadow));
  EXPECT_EQ(scr->cursor().shape, screen::CursorHidden);
}

TEST_F(OnScreen, DisabledItemsAndTheWordStarColumn) {
  open(80, 25, "", true);
  e->settings.keys = KeysWordStar;
  scr->script({alt('e'), key(screen::KeyDown)});
  EXPECT_TRUE(e->Run());
  // Nothing to undo or redo, no selection, an empty clip: Undo, Redo, Cut, Copy, Paste and Clear
  // are greyed; Redo is highlighted.
  EXPECT_EQ(cells(7, 2, 25), "│ Undo         Alt+Bksp │");
  EXPECT_EQ(cells(7, 3, 25), "│ Redo   Shift+Alt+Bksp │");
  EXPECT_EQ(cells(7, 10, 25), "│ Select All            │");
  EXPECT_TRUE(in(9, 2, roleMenuOff));
  EXPECT_TRUE(in(11, 3, roleMenuSelOff));
  EXPECT_TRUE(in(9, 3, roleMenuSelOff));
  EXPECT_TRUE(in(9, 7, roleMenuOff));    // Paste
  EXPECT_TRUE(in(16, 10, roleMenuHot));  // the A of Select All
  EXPECT_EQ(scr->row(24).substr(0, 26), " Puts back what Undo took ");

  // Where Shift+Alt+Backspace arrives as Alt+Backspace, which undoes, Redo offers no key, and the
  // box is as wide as the keys it shows.
  open(80, 25);
  e->settings.keys = KeysWordStar;
  scr->script({alt('e')});
  EXPECT_TRUE(e->Run());
  EXPECT_EQ(cells(7, 2, 21), "│ Undo     Alt+Bksp │");
  EXPECT_EQ(cells(7, 3, 21), "│ Redo              │");
}

TEST_F(OnScreen, EditingBarShowsNoHotLetters) {
  open(80, 25);
  scr->script({key(screen::KeyF10), key(screen::KeyF10)});
  EXPECT_TRUE(e->Run());
  EXPECT_TRUE(in(2, 0, roleMenu));
  EXPECT_TRUE(in(8, 0, roleMenu));
  EXPECT_EQ(scr->row(24).substr(0, 20), " Scribbly  <F1=Help>");
}

TEST_F(OnScreen, BarWithoutABox) {
  open(80, 25);
  scr->script({key(screen::KeyEsc), key(screen::KeyRight), key(screen::KeyRight)});
  EXPECT_TRUE(e->Run());
  EXPECT_TRUE(in(14, 0, roleMenuSelHot));  // Search highlighted, nothing pulled down
  EXPECT_EQ(cells(12, 1, 3), "───");       // no box under the title
  EXPECT_EQ(scr->row(24),
            " F1=Help  Enter=Display Menu  Esc=Cancel  Arrow=Next Item" + std::string(23, ' '));
}

}  // namespace
}  // namespace editor
