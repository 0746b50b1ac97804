/*
 * Drives the editor's undo and redo through typed keys and checks how edits group into steps, when
 * the text counts as modified and how much history is kept. Each test starts with a fresh editor
 * that has neither screen nor file store. Edits and undos go through the fixture's helpers, and
 * the results are read from the text, the cursor mark and the length of the undo list.
 */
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
  // Counts only what can still be undone, so each undo lowers it.
  int steps() const { return static_cast<int>(e->undo.undo.size()); }
};

TEST_F(Undo, TypingJoinsIntoStepsOfForty) {
  setMarked(*e, "x |");
  type("hello");
  EXPECT_EQ(steps(), 1);
  undo();
  EXPECT_EQ(marked(*e), "x |");

  // The 40 a's fill one step and "bcdef" starts the next, so the first undo removes 5 characters
  // and the second 40.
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
  e->move(0, 0, false);
  e->move(2, 0, false);
  type("c");
  EXPECT_EQ(steps(), 1);
  // This time the cursor stays at column 0, away from where the typing ended at column 3, so "d"
  // opens a second step.
  e->move(0, 0, false);
  type("d");
  EXPECT_EQ(steps(), 2);
}

TEST_F(Undo, CleanStateFollowsUndoAndRedo) {
  e->SetText("text");
  EXPECT_FALSE(e->Modified());
  type("ab");
  e->markClean();  // saved
  type("c");       // typing after a save never joins the step from before it
  EXPECT_EQ(steps(), 2);
  undo();
  EXPECT_FALSE(e->Modified());
  undo();
  EXPECT_TRUE(e->Modified());
  redo();
  EXPECT_FALSE(e->Modified());
  undo();
  EXPECT_TRUE(e->Modified());
  // Clean now means the text before "ab", so the redo that gave the saved state earlier leaves it
  // modified.
  e->markClean();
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
  EXPECT_TRUE(e->canRedo());
  type("x");
  EXPECT_FALSE(e->canRedo());
  // With the redo list emptied this must change nothing; bringing "ab" back would overwrite the
  // "x".
  redo();
  EXPECT_EQ(e->Text(), "x");
}

TEST_F(Undo, EmptyListsDoNothing) {
  setMarked(*e, "a|b");
  const std::uint64_t rev = e->buf->rev;
  e->Undo();
  e->Redo();
  EXPECT_FALSE(e->undone);
  EXPECT_EQ(marked(*e), "a|b");
  EXPECT_EQ(e->buf->rev, rev);
}

TEST_F(Undo, SetTextEmptiesBothLists) {
  type("ab");
  enter();
  undo();
  e->SetText("other");
  EXPECT_FALSE(e->canUndo());
  EXPECT_FALSE(e->canRedo());
  EXPECT_EQ(e->undo.lines, 0);
}

TEST_F(Undo, TheLineBudgetDropsOldStepsButKeepsTheNewest) {
  std::string text(399'999, '\n');  // 400,000 lines
  e->SetText(text);
  enter();
  enter();
  EXPECT_EQ(steps(), 2);
  // The snapshots hold the text before each enter: 400,000 + 400,001 + 400,002 = 1,200,003 lines.
  // Dropping the oldest leaves 800,003, within the budget.
  enter();  // three snapshots would hold more than 1,048,576 lines
  EXPECT_EQ(steps(), 2);
  EXPECT_EQ(e->undo.lines, 400'001 + 400'002);

  e->SetText(std::string(1'200'000, '\n'));
  enter();
  enter();
  EXPECT_EQ(steps(), 1);  // alone over the budget, and still kept
  EXPECT_EQ(e->undo.lines, 1'200'002);
  // Undoing takes the only snapshot off the list, so its lines leave the count.
  undo();
  EXPECT_EQ(e->buf->Lines(), 1'200'002);
  EXPECT_EQ(e->undo.lines, 0);
}

}  // namespace
}  // namespace editor
