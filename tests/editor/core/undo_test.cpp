#include <gtest/gtest.h>

#include "editor/editor.h"
#include "support/marked.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::act;
using testsupport::key;
using testsupport::marked;
using testsupport::rune;
using testsupport::setMarked;

struct Undo : testing::Test {
  std::unique_ptr<Editor> e = Editor::New(nullptr, nullptr, {});
  void type(std::string_view s) {
    for (char c : s)
      act(*e, rune(c), [&] { e->typeRune(static_cast<unsigned char>(c)); });
  }
  void enter() {
    act(*e, key(screen::KeyEnter), [&] { e->enter(); });
  }
  void backspace() {
    act(*e, key(screen::KeyBackspace), [&] { e->backspace(); });
  }
  void del() {
    act(*e, key(screen::KeyDel), [&] { e->del(); });
  }
  // Undo and Redo as their own events, which the event loop does not record.
  void undo() {
    act(*e, testsupport::ctrl('z'), [&] { e->Undo(); });
  }
  void redo() {
    act(*e, testsupport::ctrl('r'), [&] { e->Redo(); });
  }
  int steps() const { return static_cast<int>(e->doc.undo.undo.size()); }
};

TEST_F(Undo, TypingJoinsIntoStepsOfForty) {
  setMarked(*e, "x |");
  type("hello");
  EXPECT_EQ(steps(), 1);
  undo();
  EXPECT_EQ(marked(*e), "x |");

  const std::string typed = std::string(40, 'a') + "bcdef";  // 45 in a row
  type(typed);
  EXPECT_EQ(steps(), 2);
  undo();
  EXPECT_EQ(marked(*e), "x " + std::string(40, 'a') + "|");
  undo();
  EXPECT_EQ(marked(*e), "x |");
}

TEST_F(Undo, EnterIsAStepOfItsOwn) {
  type("ab");
  enter();
  type("cd");
  EXPECT_EQ(steps(), 3);
  undo();
  EXPECT_EQ(marked(*e), "ab\n|");
}

TEST_F(Undo, BackspacesJoinButNotWithDeletes) {
  setMarked(*e, "abcdefgh|ij");
  for (int i = 0; i < 5; ++i)
    backspace();
  EXPECT_EQ(steps(), 1);
  del();
  EXPECT_EQ(steps(), 2);
  EXPECT_EQ(marked(*e), "abc|j");
  undo();
  undo();
  EXPECT_EQ(marked(*e), "abcdefgh|ij");
}

TEST_F(Undo, ComingBackToTheSameSpotContinuesTheStep) {
  type("ab");
  e->view.move(e->doc, 0, 0, false);
  e->view.move(e->doc, 2, 0, false);
  type("c");
  EXPECT_EQ(steps(), 1);
  e->view.move(e->doc, 0, 0, false);
  type("d");
  EXPECT_EQ(steps(), 2);
}

TEST_F(Undo, CleanStateFollowsUndoAndRedo) {
  e->SetText("text");
  EXPECT_FALSE(e->Modified());
  type("ab");
  e->doc.markClean();  // saved
  type("c");           // typing after a save never joins the step from before it
  EXPECT_EQ(steps(), 2);
  undo();
  EXPECT_FALSE(e->Modified());
  undo();
  EXPECT_TRUE(e->Modified());
  redo();
  EXPECT_FALSE(e->Modified());
  undo();
  EXPECT_TRUE(e->Modified());
  e->doc.markClean();
  redo();
  EXPECT_TRUE(e->Modified());
}

TEST_F(Undo, UndoToTheLoadedTextIsUnmodified) {
  e->SetText("text");
  type("ab");
  enter();
  undo();
  undo();
  EXPECT_FALSE(e->Modified());
  EXPECT_EQ(e->Text(), "text");
}

TEST_F(Undo, AChangeAfterUndoEmptiesRedo) {
  type("ab");
  undo();
  EXPECT_TRUE(e->doc.canRedo());
  type("x");
  EXPECT_FALSE(e->doc.canRedo());
  redo();
  EXPECT_EQ(e->Text(), "x");
}

TEST_F(Undo, EmptyListsDoNothing) {
  setMarked(*e, "a|b");
  const std::uint64_t rev = e->doc.buf->rev;
  e->Undo();
  e->Redo();
  EXPECT_FALSE(e->undone);
  EXPECT_EQ(marked(*e), "a|b");
  EXPECT_EQ(e->doc.buf->rev, rev);
}

TEST_F(Undo, SetTextEmptiesBothLists) {
  type("ab");
  enter();
  undo();
  e->SetText("other");
  EXPECT_FALSE(e->doc.canUndo());
  EXPECT_FALSE(e->doc.canRedo());
  EXPECT_EQ(e->doc.undo.lines, 0);
}

TEST_F(Undo, ALargeDocumentKeepsADeepHistory) {
  // 1.6 million lines, as many as a 100 MB file has: every change is a step of its own, and all
  // of them can be taken back, not only the last.
  std::string text;
  for (int i = 0; i < 1'600'000; ++i)
    text += "some line\n";
  e->SetText(text);
  for (int i = 0; i < 200; ++i) {
    e->view.move(e->doc, 0, i * 7919, false);
    type("x");
  }
  EXPECT_EQ(steps(), 200);
  for (int i = 0; i < 200; ++i)
    undo();
  EXPECT_EQ(e->Text(), text);
}

TEST_F(Undo, TheBudgetDropsOldStepsButKeepsTheNewest) {
  // Each cut takes some 0.7 MB of lines out of the document: two of them are more than a history
  // of 1 MB may hold, so the older goes; one alone is kept all the same.
  e->doc.undo.budget = 1 << 20;
  std::string text;
  for (int i = 0; i < 30'000; ++i)
    text += "a line long enough to count for something in the end\n";
  e->SetText(text);
  auto cut = [&] { act(*e, testsupport::ctrl('x'), [&] { e->doc.buf->deleteLines(0, 8'000); }); };
  cut();
  EXPECT_EQ(steps(), 1);
  EXPECT_GT(e->doc.undo.bytes, 600'000);
  cut();
  EXPECT_EQ(steps(), 1);
  type("x");
  EXPECT_EQ(steps(), 2);  // a small step beside a large one
  e->doc.undo.budget = 1;
  cut();
  EXPECT_EQ(steps(), 1);  // alone over the budget, and still kept
  undo();
  EXPECT_EQ(e->doc.lines(), 30'001 - 16'000);
  EXPECT_EQ(e->doc.undo.bytes, 0);
}

}  // namespace
}  // namespace editor
