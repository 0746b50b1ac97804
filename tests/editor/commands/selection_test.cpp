#include <gtest/gtest.h>

#include "editor/editor.h"
#include "support/fake_clipboard.h"
#include "support/marked.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::act;
using testsupport::FakeClipboard;
using testsupport::key;
using testsupport::marked;
using testsupport::setMarked;

struct Fixture : testing::Test {
  FakeClipboard board;
  std::unique_ptr<Editor> e;
  void SetUp() override {
    Options o;
    o.Clipboard = &board;
    e = Editor::New(nullptr, nullptr, o);
  }
  // One event, the way the event loop runs it (the clipboard is written out at its end).
  void run(void (Editor::*op)()) {
    act(*e, key(screen::KeyF2), [&] { (e.get()->*op)(); });
  }
  void shiftRight() { e->view.move(e->doc, e->view.right(e->doc), e->view.cy, true); }
  void shiftDown() { e->view.vertical(e->doc, 1, true); }
};

using Selection = Fixture;

TEST_F(Selection, CharactersWithinALine) {
  setMarked(*e, "ab|cdefg\nxy");
  for (int i = 0; i < 3; ++i)
    shiftRight();
  EXPECT_EQ(marked(*e), "ab^cde|fg\nxy");
  EXPECT_FALSE(e->view.lineSel(e->doc));
  EXPECT_EQ(e->Selection(), "cde");
  run(&Editor::Copy);
  EXPECT_EQ(e->clip, U"cde");
  EXPECT_FALSE(e->clipLine);
  EXPECT_EQ(board.text, "cde");
  EXPECT_EQ(marked(*e), "ab^cde|fg\nxy");  // Copy leaves the text and the selection
  e->view.move(e->doc, 1, 1, false);
  run(&Editor::Paste);
  EXPECT_EQ(marked(*e), "abcdefg\nxcde|y");
}

TEST_F(Selection, WholeLines) {
  setMarked(*e, "l0\nl1\nl2\nl3...|\nl4\nl5");
  shiftDown();
  EXPECT_TRUE(e->view.lineSel(e->doc));
  EXPECT_EQ(e->view.selLines(e->doc), std::pair(3, 4));
  shiftDown();
  EXPECT_EQ(e->Selection(), "l3\nl4\n");
  run(&Editor::Cut);
  EXPECT_EQ(marked(*e), "l0\nl1\nl2\n|l5");
  EXPECT_EQ(board.text, "l3\nl4\n");
  EXPECT_TRUE(e->clipLine);
  e->view.move(e->doc, 1, 1, false);
  run(&Editor::Paste);
  EXPECT_EQ(marked(*e), "l0\nl3\nl4\n|l1\nl2\nl5");
  e->Undo();
  EXPECT_EQ(marked(*e), "l0\nl|1\nl2\nl5");  // the cursor back where it was before the paste
}

TEST_F(Selection, ReversedCharacterSelectionDeletes) {
  setMarked(*e, "ab|cd^ef");
  e->Clear();
  EXPECT_EQ(marked(*e), "ab|ef");
  EXPECT_EQ(board.sets, 0);
  EXPECT_TRUE(e->doc.dirty);
}

TEST_F(Selection, SelectAll) {
  struct Case {
    const char* text;
    bool lines;
  };
  for (const Case c : {Case{"ab\ncd", true}, Case{"abc", false}}) {
    setMarked(*e, c.text);
    e->view.selectAll(e->doc);
    EXPECT_EQ(e->view.lineSel(e->doc), c.lines) << c.text;
    EXPECT_EQ(e->Selection(), c.lines ? std::string(c.text) + "\n" : c.text);
    run(&Editor::Cut);
    EXPECT_EQ(marked(*e), "|") << c.text;
  }
}

TEST_F(Selection, CutLineThenPastePutsTheLineBack) {
  setMarked(*e, "one\ntw|o\nthree");
  run(&Editor::cutLine);
  EXPECT_EQ(board.text, "two\n");
  run(&Editor::Paste);
  EXPECT_EQ(marked(*e), "one\ntwo\n|three");
}

TEST_F(Selection, ForeignClipboardTextIsPastedAsCharacters) {
  setMarked(*e, "ab|cd");
  e->clip = U"mine\n";
  e->clipLine = true;
  board.text = "x\r\ny\n";
  run(&Editor::Paste);
  EXPECT_EQ(marked(*e), "abx\ny\n|cd");
}

TEST_F(Selection, NothingToPasteKeepsTheSelection) {
  setMarked(*e, "a^bc|d");
  run(&Editor::Paste);
  EXPECT_EQ(marked(*e), "a^bc|d");
  EXPECT_FALSE(e->doc.dirty);
}

TEST_F(Selection, PasteReplacesTheSelection) {
  setMarked(*e, "a^bc|d");
  board.text = "XY";
  run(&Editor::Paste);
  EXPECT_EQ(marked(*e), "aXY|d");
}

TEST_F(Selection, APasteCutAtTheLimitSaysSo) {
  constexpr std::size_t limit = 0x100000;
  struct Case {
    std::size_t size;
    const char* message;
  };
  for (const Case c :
       {Case{limit, ""},
        Case{limit + 1, "Only the first 1 MiB of the clipboard's text was pasted"}}) {
    setMarked(*e, "|");
    e->ui.message.clear();
    board.text = std::string(c.size, 'x');
    run(&Editor::Paste);
    EXPECT_EQ(e->Text().size(), limit) << c.size;
    EXPECT_EQ(e->ui.message, c.message) << c.size;
  }
}

TEST_F(Selection, ABrokenClipboardIsReportedOnce) {
  board.broken = true;
  setMarked(*e, "a^b|c");
  run(&Editor::Copy);
  EXPECT_EQ(e->ui.message, "The computer's clipboard can't be used: no clipboard here");
  e->ui.message.clear();
  run(&Editor::Paste);  // the editor's own clipboard still works
  EXPECT_EQ(marked(*e), "ab|c");
  EXPECT_EQ(e->ui.message, "");
}

// Where copies reach only a terminal that may drop them, the first one says that the text is in
// the editor alone; the next copy and cut say nothing more, and a clipboard that reaches the
// computer never says it.
TEST_F(Selection, ACopyThatStaysInTheEditorIsToldOnce) {
  const std::string told = "Copied inside the editor only: no clipboard tool found (see Help)";
  for (const bool reaches : {false, true}) {
    SCOPED_TRACE(reaches ? "reaches" : "does not reach");
    SetUp();
    board.reaches = reaches;
    setMarked(*e, "a^bc|d\nline");
    run(&Editor::Copy);
    EXPECT_EQ(e->ui.message, reaches ? "" : told);
    EXPECT_EQ(board.text, "bc");  // sent all the same
    e->ui.message.clear();
    run(&Editor::Copy);
    run(&Editor::Cut);
    run(&Editor::cutLine);
    EXPECT_EQ(e->ui.message, "");
    EXPECT_EQ(board.text, "ad\n");
  }
}

TEST(Clipboard, TheFirstCutSaysItOnTheStatusLine) {
  testsupport::ScriptedScreen scr;
  FakeClipboard board;
  board.reaches = false;
  Options o;
  o.Clipboard = &board;
  auto e = Editor::New(&scr, nullptr, o);
  e->SetText("word");
  scr.script({key(screen::KeyRight, screen::ModShift), key(screen::KeyDel, screen::ModShift)});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(e->Text(), "ord");
  EXPECT_EQ(scr.flushedRow(24).substr(0, 67),
            " Copied inside the editor only: no clipboard tool found (see Help) ");
}

TEST(Clipboard, CleaningForeignText) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"line endings", "a\r\nb\rc\n", "a\nb\nc\n"},
      {"controls go, tab stays", "a\x0C\x1B\tb\x7F", "a\tb"},
      {"C1 controls go, replacement characters stay",
       "a\xC2\x85\xEF\xBF\xBD"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"an invalid byte becomes a replacement character",
       "a\xFF\xC3"
       "b\xED\xA0\x80",
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"other characters stay", "\xC3\xA9\xE6\x97\xA5", "\xC3\xA9\xE6\x97\xA5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Editor::cleanClipboard(c.in), c.out) << c.name;
}

TEST(Clipboard, LongTextIsCutBeforeACharacterTheLimitSplits) {
  constexpr std::size_t limit = 0x100000;
  // A character that straddles the limit is dropped whole, whatever its length; one that ends
  // at the limit stays.
  for (const std::string ch : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    for (std::size_t before = 1; before <= ch.size(); ++before) {
      const std::string lead(limit - before, 'a');
      const std::string want = before == ch.size() ? lead + ch : lead;
      EXPECT_EQ(Editor::cleanClipboard(lead + ch + "bbb"), want) << ch.size() << " " << before;
    }
  }
  // An invalid byte inside the limit is a U+FFFD, and the text goes on after it.
  std::string bad = "abc\xFF" + std::string(2'000'000, 'd');
  EXPECT_EQ(Editor::cleanClipboard(bad), "abc\xEF\xBF\xBD" + std::string(limit - 4, 'd'));
}

// Read-only mode: every command runs and a change is taken back afterwards, so Copy fills both
// clipboards while Cut changes neither the text nor a clipboard.
TEST_F(Selection, ReadOnlyCopiesButDoesNotCut) {
  setMarked(*e, "ab^cd|ef");
  e->SetReadOnly();
  e->clip = U"old";
  ASSERT_TRUE(e->handle(key(screen::KeyIns, screen::ModCtrl)));
  EXPECT_EQ(e->clip, U"cd");
  EXPECT_EQ(board.text, "cd");
  e->clip = U"old";
  board.text = "theirs";
  ASSERT_TRUE(e->handle(key(screen::KeyDel, screen::ModShift)));
  EXPECT_EQ(marked(*e), "abcd|ef");  // the selection ends with the event taken back
  EXPECT_EQ(e->clip, U"old");
  EXPECT_EQ(board.text, "theirs");
  EXPECT_EQ(e->ui.message, "File is read-only");
  EXPECT_FALSE(e->doc.canUndo());
}

}  // namespace
}  // namespace editor
