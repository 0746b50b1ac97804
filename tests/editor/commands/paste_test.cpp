// Text pasted into the terminal arrives as one KeyPaste event and goes in as it was copied.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "support/marked.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::ctrl;
using testsupport::key;
using testsupport::marked;
using testsupport::ScriptedScreen;
using testsupport::setMarked;

// Builds the event with the text untouched, carriage returns and control characters included, so
// that turning them into line ends or dropping them is left to the editor under test.
Event paste(std::string text) {
  Event e;
  e.Key = screen::KeyPaste;
  e.Text = std::move(text);
  return e;
}

// In the marked texts | is the cursor, ^ the other end of the selection, and each dot before the
// cursor one column past the end of the line: ab...| puts it at column 5, so pasting c first fills
// columns 2 to 4 with spaces.
TEST(Paste, InsertsTheTextAsItCame) {
  struct Case {
    const char* name;
    const char* before;
    std::string text;
    const char* after;
  };
  const Case cases[] = {
      {"indented code keeps its own indentation", "    |",
       "def f():\r\n    if x:\r\n        return 1\r\n    return 2",
       "    def f():\n    if x:\n        return 1\n    return 2|"},
      {"a lone carriage return ends a line", "a|b", "1\r2", "a1\n2|b"},
      {"control characters other than tab are dropped", "|", "x\ty\33[A\x07z\x7f", "x\ty[Az|"},
      {"a selection is replaced", "a^bc|d", "XY", "aXY|d"},
      {"a line selection is replaced", "^one\ntwo\n|three", "new\n", "new\n|three"},
      {"beyond the end of a line the gap is filled", "ab...|", "c", "ab   c|"},
      {"nothing pasted changes nothing", "a^b|", "\x01", "a^b|"},
      // Only what the terminal cannot have meant as text goes: U+FFFD is a character like any.
      {"replacement characters stay", "|",
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b",
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b|"},
      {"an invalid byte becomes a replacement character", "|", "x\xE9y\xC3",
       "x\xEF\xBF\xBDy\xEF\xBF\xBD|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedScreen scr;
    auto e = Editor::New(&scr, nullptr, {});
    setMarked(*e, c.before);
    // Taken before the paste and without marks, so the check after Undo compares the text alone,
    // not the cursor or the selection.
    const std::string start = e->Text();
    scr.script({paste(c.text)});
    ASSERT_TRUE(e->Run());
    EXPECT_EQ(marked(*e), c.after);
    // One undo step, whatever its size.
    e->Undo();
    EXPECT_EQ(e->Text(), start);
  }
}

TEST(Paste, LargerThanTheClipboardLimitGoesInWhole) {
  ScriptedScreen scr;
  auto e = Editor::New(&scr, nullptr, {});
  std::string big;
  // Ends after 58260 pieces of 18 bytes: 1048680 bytes, past the limit of 0x100000 while the
  // carriage returns are still in, and 990420 once they are gone.
  while (big.size() <= 0x100000 + 100)
    big += "0123456789abcdef\r\n";
  scr.script({paste(big)});
  ASSERT_TRUE(e->Run());
  std::string want = big;
  std::erase(want, '\r');
  EXPECT_EQ(e->Text(), want);
}

TEST(Paste, EndsAPendingPrefixAndIsRefusedReadOnly) {
  ScriptedScreen scr;
  auto e = Editor::New(&scr, nullptr, {});
  // The paste ends the prefix that Ctrl+K began, so the y after it is typed as text and not taken
  // as the prefix's second key.
  scr.script({ctrl('k'), paste("x"), testsupport::rune('y')});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(e->Text(), "xy");

  ScriptedScreen ro;
  auto r = Editor::New(&ro, nullptr, {});
  r->SetText("keep");
  r->SetReadOnly();
  ro.script({paste("x")});
  ASSERT_TRUE(r->Run());
  EXPECT_EQ(r->Text(), "keep");
  EXPECT_EQ(r->ui.message, "File is read-only");
}

TEST(Paste, IntoADialogFieldTakesTheFirstLine) {
  ScriptedScreen scr;
  auto e = Editor::New(&scr, nullptr, {});
  e->SetText("one two\nthree");
  // Find: the field starts with the word at the cursor, selected; the paste replaces it.
  scr.script({ctrl('f'), paste("two\r\nthree"), key(screen::KeyEnter)});
  ASSERT_TRUE(e->Run());
  // The field takes what stands before the first line end; the rest, three, is dropped.
  EXPECT_EQ(e->find.what, "two");
  EXPECT_EQ(e->view.cy, 0);
  // The match covers columns 4 to 6 of the first line, and the cursor ends up just after it.
  EXPECT_EQ(e->view.cx, 7);
}

}  // namespace
}  // namespace editor
