/*
 * Checks editing commands on an editor without a screen or files, except for one test that types
 * through the event loop. A state is written as a string in which | is the cursor, ^ the other end
 * of the selection and a dot before the cursor a column beyond the end of the line; setMarked
 * loads it and marked reads it back. The table test runs each operation inside act, as one event,
 * so that a single Undo and Redo can be checked after it. The others look at the clipboard,
 * repeated indenting, a very long line and typing that merges into one undo step.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/editor.h"
#include "support/marked.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::marked;
using testsupport::setMarked;

// The marked text without its selection: what Undo and Redo bring back.
std::string plain(std::string s) {
  // s is a copy, so the caller's string keeps its mark. The cursor and any dots stay: "a^bc|d"
  // becomes "abc|d", and the cursor is still compared.
  std::erase(s, '^');
  return s;
}

// Each edit runs as one event; when it changed the document, Undo must bring back the text and
// cursor from before it and Redo the ones after it.
TEST(Edit, Operations) {
  // The last three fields have defaults, and a row can leave them out only from the end: an
  // overtype row has to spell out dirty and tabStop as well.
  struct Case {
    const char* name;
    const char* before;
    // Holds a lambda or a plain member pointer such as &Editor::enter, which std::function calls
    // on the Editor it is given.
    std::function<void(Editor&)> op;
    const char* after;
    // Whether the document counts as changed afterwards, which is not the same as the text being
    // different: cutToEnd at "ab...|" leaves the text alone and its row still expects true.
    bool dirty = true;
    int tabStop = 8;
    bool over = false;
  };
  auto type = [](char32_t r) { return [r](Editor& e) { e.typeRune(r); }; };
  // How the columns work out in some rows: tab at column 5 of "abcde" adds 3 spaces to reach the
  // stop at 8; shift tab with stops of 4 takes the 3 spaces before "a^bc|d", and both ends of the
  // selection move left by 3. An anchor inside the removed indentation, as in "  ^ a|b", ends at
  // column 0.
  const Case cases[] = {
      {"typing beyond the end fills with spaces", "abc...|", type(U'x'), "abc   x|"},
      {"overtype at the end appends", "ab|", type(U'x'), "abx|", true, 8, true},
      {"overtype replaces a tab whole", "a|\tb", type(U'x'), "ax|b", true, 8, true},
      {"overtype replaces a character", "a|bc", type(U'x'), "ax|c", true, 8, true},
      {"a wide character moves the cursor by two", "a|b", type(U'\u65E5'), "a\u65E5|b"},
      {"a line feed is never typed into a line", "a|b", type(U'\n'), "a|b", false},
      {"typing replaces the selection", "a^bc|d", type(U'x'), "ax|d"},
      {"overtype replaces the selection and nothing more", "a^bc|def", type(U'X'), "aX|def", true,
       8, true},
      {"enter keeps spaces before the cursor", "  |  foo", &Editor::enter, "  \n  |  foo"},
      {"enter copies the indentation", "  foo|", &Editor::enter, "  foo\n  |"},
      {"enter copies tabs", "\tfoo|", &Editor::enter, "\tfoo\n\t|"},
      {"enter copies tabs and spaces as they are", "\t  \tfoo|", &Editor::enter,
       "\t  \tfoo\n\t  \t|"},
      {"enter copies no more indentation than stands before the cursor", "\t\t|\tfoo",
       &Editor::enter, "\t\t\n\t\t|\tfoo"},
      {"enter on a line of only indentation empties it", "x\n\t  |", &Editor::enter, "x\n\n\t  |"},
      {"enter beyond the end of a line of only indentation", "    ...|", &Editor::enter, "\n    |"},
      {"enter within a line of only indentation", "  |  ", &Editor::enter, "\n  |  "},
      {"enter beyond the end", "ab...|", &Editor::enter, "ab\n|"},
      {"split leaves the cursor", "ab|cd", &Editor::splitHere, "ab|\ncd"},
      {"backspace at the very start", "|ab", &Editor::backspace, "|ab", false},
      {"backspace joins lines", "l0\nl1\nl2\nl3\nabc\n|xyz", &Editor::backspace,
       "l0\nl1\nl2\nl3\nabc|xyz"},
      {"backspace beyond the end only moves", "abc...|", &Editor::backspace, "abc..|", false},
      {"backspace removes a wide character", "\u65E5|x", &Editor::backspace, "|x"},
      {"backspace removes one leading space", "    |x", &Editor::backspace, "   |x"},
      {"backspace deletes the selection", "a^bc|d", &Editor::backspace, "a|d"},
      {"del at the end of the last line", "abc|", &Editor::del, "abc|", false},
      {"del beyond the end pads before joining", "abcdef....|\nxy", &Editor::del, "abcdef    |xy"},
      {"del removes the character", "a|bc", &Editor::del, "a|c"},
      {"del deletes a line selection", "^ab\ncd\n|ef", &Editor::del, "|ef"},
      {"cut line of a one-line document", "ab|c", &Editor::cutLine, "|"},
      // Characters as a reader sees them: a letter with its marks, an emoji sequence.
      {"a letter typed after an accented one goes after its accent", "E\u0301|x", type(U'Z'),
       "E\u0301Z|x"},
      {"a mark typed after a letter joins it, the cursor after both", "e|x", type(U'\u0301'),
       "e\u0301|x"},
      {"overtype replaces a letter and its marks", "|E\u0301x", type(U'Z'), "Z|x", true, 8, true},
      {"a mark overtyped joins the letter before it", "E|x", type(U'\u0301'), "E\u0301|x", true, 8,
       true},
      {"del takes a letter and its marks", "|E\u0301x", &Editor::del, "|x"},
      {"del takes an emoji sequence whole", "|\U0001F468\u200D\U0001F469\u200D\U0001F467x",
       &Editor::del, "|x"},
      {"backspace takes the accent typed last, alone", "Tie\u0302\u0301|ng", &Editor::backspace,
       "Tie\u0302|ng"},
      {"backspace takes a letter with no mark", "E\u0301x|y", &Editor::backspace, "E\u0301|y"},
      {"the rest of a word goes with its marks", "|E\u0301le\u0300ve x", &Editor::deleteWordRest,
       "|x"},
      {"cut the last line", "a\nb|", &Editor::cutLine, "|a"},
      {"cut to the end", "ab|cd", &Editor::cutToEnd, "ab|"},
      {"cut to the end beyond the end", "ab...|", &Editor::cutToEnd, "ab...|"},
      {"delete word rest with spaces", "|foo  bar", &Editor::deleteWordRest, "|bar"},
      {"delete word rest on a comma", "a|,  b", &Editor::deleteWordRest, "a|b"},
      {"delete word rest at the end", "ab|\ncd", &Editor::deleteWordRest, "ab|\ncd"},
      {"tab inserts spaces to the stop", "abcde|", &Editor::tab, "abcde   |"},
      {"tab in overtype only moves", "abcde|", &Editor::tab, "abcde...|", false, 8, true},
      {"shift tab removes spaces up to a stop", "  ab|", [](Editor& e) { e.indent(-1); }, "|ab",
       true, 4},
      {"shift tab removes a leading tab", "\t\tab|", [](Editor& e) { e.indent(-1); }, "\tab|"},
      {"shift tab keeps other characters", "x  ab|", [](Editor& e) { e.indent(-1); }, "|x  ab"},
      {"tab indents selected lines", "^a\n\nb\n|c", &Editor::tab, "^        a\n\n        b\n|c"},
      {"tab keeps a selection within the line on its text", "ab^cd|e", &Editor::tab, "    ab^cd|e",
       true, 4},
      {"shift tab keeps a selection within the line on its text", "   a^bc|d",
       [](Editor& e) { e.indent(-1); }, "a^bc|d", true, 4},
      {"shift tab past a selection in the indentation", "  ^ a|b", [](Editor& e) { e.indent(-1); },
       "^a|b", true, 4},
      {"insert text with line feeds", "ab|cd", [](Editor& e) { e.insertText(U"x\ny"); },
       "abx\ny|cd"},
      {"insert text beyond the end", "a..|", [](Editor& e) { e.insertText(U"\t"); }, "a  \t|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = Editor::New(nullptr, nullptr, {});
    e->view.tabStop = c.tabStop;
    setMarked(*e, c.before);
    e->over = c.over;
    const std::uint64_t rev = e->doc.buf->rev;
    testsupport::act(*e, testsupport::key(screen::KeyEnter), [&] { c.op(*e); });
    EXPECT_EQ(marked(*e), c.after);
    EXPECT_EQ(e->doc.dirty, c.dirty);
    // This goes by the revision and not by dirty: an operation that left the buffer alone, such as
    // a backspace that only moves the cursor, gives Undo nothing to bring back.
    if (e->doc.buf->rev == rev) continue;
    e->Undo();
    EXPECT_EQ(marked(*e), plain(c.before));
    e->Redo();
    EXPECT_EQ(marked(*e), plain(c.after));
  }
}

TEST(Edit, CutsFillTheClipboard) {
  struct Case {
    const char* before;
    void (Editor::*op)();
    std::u32string clip;
    bool whole;
  };
  const Case cases[] = {
      {"ab|c", &Editor::cutLine, U"abc\n", true},
      {"ab|cd", &Editor::cutToEnd, U"cd", false},
      {"ab...|", &Editor::cutToEnd, U"", false},
  };
  for (const auto& c : cases) {
    auto e = Editor::New(nullptr, nullptr, {});
    setMarked(*e, c.before);
    // Something to lose: the last row cuts nothing, and expects this to be replaced by an empty
    // clip, not kept.
    e->clip = U"old";
    (e.get()->*c.op)();
    EXPECT_EQ(e->clip, c.clip) << c.before;
    EXPECT_EQ(e->clipLine, c.whole) << c.before;
    EXPECT_TRUE(e->clipOut);
  }
}

TEST(Edit, TabWithAWholeLineSelectionKeepsItForRepeats) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->view.tabStop = 2;
  setMarked(*e, "^a\n  b\n|c");
  // Two steps of 2 take a from column 0 to 4 and b from 2 to 6. Of the three steps back, the last
  // finds a at column 0 already and must leave it there while b goes from 2 to 0. The line with c
  // stays as it is, since the selection ends before its first character.
  e->tab();
  e->tab();
  EXPECT_EQ(marked(*e), "^    a\n      b\n|c");
  e->indent(-1);
  e->indent(-1);
  e->indent(-1);
  EXPECT_EQ(marked(*e), "^a\nb\n|c");
}

TEST(Edit, TypingAtTheEndOfAVeryLongLine) {
  auto e = Editor::New(nullptr, nullptr, {});
  e->SetText(std::string(1'000'000, 'a'));
  e->view.move(e->doc, 1'000'000, 0, false);
  // Two events, yet the single Undo below takes back both letters: characters typed in a row are
  // one step.
  testsupport::act(*e, testsupport::rune('b'), [&] { e->typeRune(U'b'); });
  testsupport::act(*e, testsupport::rune('c'), [&] { e->typeRune(U'c'); });
  EXPECT_EQ(e->view.cx, 1'000'002);
  // Reads from the last a onwards, so the comparison is of three characters and not of a million.
  EXPECT_EQ(e->doc.line(0).runes(999'999), U"abc");
  e->Undo();
  EXPECT_EQ(e->doc.line(0).size(), 1'000'000u);
}

TEST(Edit, TypingThroughTheEventLoop) {
  testsupport::ScriptedScreen scr;
  // The accented letter is two bytes but one key and one column, so the text has 6 bytes and the
  // cursor ends at 5. Run returns once the script has run out, and the five keys leave one step to
  // undo.
  scr.script(testsupport::typed("h\xC3\xA9llo"));
  auto e = Editor::New(&scr, nullptr, {});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(e->Text(), "h\xC3\xA9llo");
  EXPECT_EQ(e->view.cx, 5);
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(e->doc.undo.undo.size(), 1u);
}

}  // namespace
}  // namespace editor
