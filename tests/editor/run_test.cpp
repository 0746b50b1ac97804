/*
 * Checks how an editor starts, takes in text, handles single keys and runs its loop, mostly over a
 * scripted screen and sometimes with no screen at all. Each test builds its own editor, so no
 * state passes between tests. Those that call Run set up the screen's events or failure first,
 * since Run returns only when input ends or fails; the others call one step directly and then look
 * at the document, view, message or cells.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::ScriptedScreen;

TEST(SetText, SplitsAtLineFeedsOnly) {
  struct Case {
    std::string text;
    std::vector<std::u32string> lines;
  };
  // Only "\n" splits, so "a\n" is two lines, the last one empty, and "a\r\nb" keeps its "\r" on
  // the first line. The byte FF is not valid UTF-8 and is held as U+DCFF, which lets Text give
  // back the same byte.
  const Case cases[] = {
      {"", {U""}},          {"abc", {U"abc"}},          {"a\nb", {U"a", U"b"}},
      {"a\n", {U"a", U""}}, {"a\r\nb", {U"a\r", U"b"}}, {"\xFFx", {U"\xDCFFx"}},
  };
  for (const auto& c : cases) {
    auto e = Editor::New(nullptr, nullptr, {});
    e->SetText(c.text);
    // Must stop the test on a mismatch, because the loop below indexes c.lines by the document's
    // own line count.
    ASSERT_EQ(e->doc.lines(), static_cast<int>(c.lines.size())) << c.text;
    for (int i = 0; i < e->doc.lines(); ++i)
      EXPECT_EQ(e->doc.line(i).runes(), c.lines[i]);
    EXPECT_FALSE(e->Modified());
    EXPECT_EQ(e->Text(), c.text);
  }
}

TEST(Run, EndOfInputEndsWithoutError) {
  ScriptedScreen scr;
  auto e = Editor::New(&scr, nullptr, {});
  EXPECT_TRUE(e->Run());
  // The one flush is the first frame, drawn before any input is asked for.
  EXPECT_EQ(scr.flushes(), 1);
}

TEST(Run, InputErrorIsReturned) {
  ScriptedScreen scr;
  scr.failInput({base::ErrorKind::Other, "read failed"});
  auto e = Editor::New(&scr, nullptr, {});
  auto st = e->Run();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, "read failed");
}

TEST(Run, ClosedScreenFailsTheFirstFlush) {
  ScriptedScreen scr;
  scr.push(testsupport::rune('a'));
  ASSERT_TRUE(scr.Close());
  auto e = Editor::New(&scr, nullptr, {});
  auto st = e->Run();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, "the screen is closed");
  // The 'a' was queued before the close, but the flush fails before it is read, so the text stays
  // empty.
  EXPECT_EQ(e->Text(), "");
}

TEST(Run, ResizeRedrawsAndKeepsTheMessage) {
  ScriptedScreen scr(80, 25);
  scr.resizeTo(100, 30);
  auto e = Editor::New(&scr, nullptr, {});
  e->SetReadOnly();
  EXPECT_TRUE(e->Run());
  // One frame at the start and one after the resize. The window is 4 rows shorter than the screen,
  // 30 - 4 = 26.
  EXPECT_EQ(scr.flushes(), 2);
  EXPECT_EQ(e->ui.message, "File is read-only");
  EXPECT_EQ(e->ui.cols, 100);
  EXPECT_EQ(e->view.winH, 26);
}

// A 10 by 3 terminal is raised to 20 by 6, which leaves a window of 20 - 2 = 18 columns and 6 - 4
// = 2 rows.
TEST(Layout, SmallTerminalIsLaidOutAtTheMinimum) {
  ScriptedScreen scr(10, 3);
  auto e = Editor::New(&scr, nullptr, {});
  e->layout();
  EXPECT_EQ(e->ui.cols, 20);
  EXPECT_EQ(e->ui.rows, 6);
  EXPECT_EQ(e->view.winW, 18);
  EXPECT_EQ(e->view.winH, 2);
}

TEST(Handle, ReadOnlyGuardRestoresTheDocument) {
  ScriptedScreen scr;
  auto e = Editor::New(&scr, nullptr, {});
  e->SetText("hello");
  e->SetReadOnly();
  e->view.place(2, 0);
  // Compared at the end, so that a refused key must leave the undo state as it was and not merely
  // the same text.
  const std::uint64_t state = e->doc.undo.state;
  ASSERT_TRUE(e->handle(testsupport::rune('x')));
  EXPECT_EQ(e->Text(), "hello");
  EXPECT_EQ(e->view.cx, 2);
  EXPECT_FALSE(e->Modified());
  EXPECT_EQ(e->ui.message, "File is read-only");
  EXPECT_FALSE(e->doc.canUndo());
  EXPECT_EQ(e->doc.undo.state, state);
}

TEST(Handle, ChangesAreRecordedAndUndoIsNot) {
  ScriptedScreen scr;
  auto e = Editor::New(&scr, nullptr, {});
  ASSERT_TRUE(e->handle(testsupport::rune('a')));
  ASSERT_TRUE(e->handle(testsupport::rune('b')));
  EXPECT_EQ(e->Text(), "ab");
  EXPECT_EQ(e->doc.undo.undo.size(), 1u);  // one run of typing is one step
  EXPECT_TRUE(e->Modified());
  e->Undo();
  // Undo sets `undone`, so handle would not record it; do what handle does after dispatch.
  EXPECT_TRUE(e->undone);
  EXPECT_EQ(e->Text(), "");
  // Undoing the only step returns to the state SetText or a new document counts as unmodified;
  // Redo leaves it again.
  EXPECT_FALSE(e->Modified());
  e->undone = false;
  e->Redo();
  EXPECT_EQ(e->Text(), "ab");
  EXPECT_TRUE(e->Modified());
}

TEST(New, ColoursFollowTheOptionsAndTheTerminal) {
  struct Case {
    int termColors;
    bool mono, noHi;
    int want;
  };
  // Mono wins over the terminal's 256 colours and gives 0. NoHi lowers 256 to 8 but never raises a
  // terminal that has 0.
  const Case cases[] = {
      {256, false, false, 256}, {256, true, false, 0}, {256, false, true, 8},
      {0, false, true, 0},      {8, false, false, 8},
  };
  for (const auto& c : cases) {
    ScriptedScreen scr(80, 25, {c.termColors, false, false});
    Options o;
    o.Mono = c.mono;
    o.NoHi = c.noHi;
    auto e = Editor::New(&scr, nullptr, o);
    EXPECT_EQ(e->ui.theme.colors, c.want) << c.termColors << c.mono << c.noHi;
  }
  EXPECT_EQ(Editor::New(nullptr, nullptr, {})->ui.theme.colors, 0);
}

TEST(New, MonochromeUsesTheTerminalsOwnColours) {
  // /B on a colour terminal: no cell may select a colour, or it would be black on black.
  ScriptedScreen scr(80, 25, {16, false, false});
  Options o;
  o.Mono = true;
  auto e = Editor::New(&scr, nullptr, o);
  e->draw();
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) {
      const screen::Cell c = scr.cell(x, y);
      ASSERT_EQ(c.Fg, screen::ColorDefault) << x << "," << y;
      ASSERT_EQ(c.Bg, screen::ColorDefault) << x << "," << y;
    }
  // The roles still stand apart by their attributes.
  EXPECT_EQ(scr.cell(0, 0).Attr, screen::AttrReverse);
}

TEST(New, KeysSwitchOverridesTheStoredScheme) {
  struct Stored : Config {
    base::Result<std::string> Load() override { return std::string("Keys=wordstar\n"); }
    base::Status Save(const std::string&) override { return base::ok; }
  } stored;
  Options o;
  o.Config = &stored;
  // KeysSet is still false here, so the stored scheme applies; once it is true, Keys wins over the
  // store.
  EXPECT_EQ(Editor::New(nullptr, nullptr, o)->settings.keys, KeysWordStar);
  o.Keys = KeysModern;
  o.KeysSet = true;
  EXPECT_EQ(Editor::New(nullptr, nullptr, o)->settings.keys, KeysModern);
  EXPECT_STREQ(String(KeysWordStar), "wordstar");
  // A value outside the enumeration is named "modern".
  EXPECT_STREQ(String(static_cast<KeyMode>(7)), "modern");
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

// With no screen there is no key to wait for, so the modal calls must return by themselves: the
// box answers cancel, and Run reports failure.
TEST(NoScreen, ModalLoopsCancelAndRunFails) {
  auto e = Editor::New(nullptr, nullptr, {});
  EXPECT_EQ(e->msgBox("", {"Question?"}, {yesButton, noButton}), answer::cancel);
  EXPECT_TRUE(e->menuLoop(0, true));
  e->helpFor("Getting Started");
  EXPECT_FALSE(e->Run());
}

}  // namespace
}  // namespace editor
