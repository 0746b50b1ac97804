// Bookmarks follow their text: they move with the lines inserted or deleted above them and with
// the text before them on their line, and are cleared when their line is deleted, whichever
// command does it.
#include <gtest/gtest.h>

#include <random>

#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/editor.h"
#include "support/marked.h"
#include "support/scripted_screen.h"
#include "support/session.h"

namespace editor {
namespace {

using namespace screen;
using testsupport::alt;
using testsupport::ctrl;
using testsupport::key;
using testsupport::rune;
using testsupport::ScriptedScreen;
using testsupport::typed;

Event paste(std::string text) {
  Event ev;
  ev.Key = KeyPaste;
  ev.Text = std::move(text);
  return ev;
}

// The document with '@' where bookmark 1 stands ('.' for columns beyond a line's end), and
// without one when it is cleared.
std::string withMark(const Editor& e) {
  const mark& m = e.view.marks[1];
  std::string out;
  for (int row = 0; row < e.doc.lines(); ++row) {
    if (row) out += '\n';
    const Line line = e.doc.line(row);
    std::u32string text = line.runes();
    if (m.set && m.y == row) {
      const int w = lineWidth(line, e.view.tabStop);
      if (m.x >= w) {
        text += std::u32string(static_cast<std::size_t>(m.x - w), U'.') + U"@";
      } else {
        text.insert(static_cast<std::size_t>(colIndex(line, m.x, e.view.tabStop).first), 1, U'@');
      }
    }
    out += base::utf8::encode(text);
  }
  return out;
}

TEST(Bookmarks, FollowTheirText) {
  struct Case {
    const char* name;
    // A marked text (support/marked.h) with '@' where bookmark 1 is set.
    const char* before;
    std::vector<Event> keys;
    const char* after;  // with no '@': the bookmark is cleared
  };
  const Event shiftDown = key(KeyDown, ModShift);
  const Case cases[] = {
      {"a line inserted above", "one|\n@two", {key(KeyEnter)}, "one\n\n@two"},
      {"Enter at the start of its line", "one\n|@two", {key(KeyEnter)}, "one\n\n@two"},
      {"Enter after it on its line", "one\nt@w|o", {key(KeyEnter)}, "one\nt@w\no"},
      {"Enter before it on its line", "one\n  t|w@o", {key(KeyEnter)}, "one\n  t\n  w@o"},
      {"a line deleted above", "|one\n@two", {ctrl('k'), rune('y')}, "@two"},
      {"typing before it on its line", "|ab@c", {rune('x'), rune('y')}, "xyab@c"},
      {"deleting before it on its line", "a|b@c", {key(KeyBackspace)}, "b@c"},
      {"typing after it on its line", "a@b|c", {rune('x')}, "a@bxc"},
      {"beyond the end of its line",
       "ab..@\n|x",
       {key(KeyUp), key(KeyHome), rune('z')},
       "zab..@\nx"},
      {"its line joined to the one above", "ab\n|c@d", {key(KeyBackspace)}, "abc@d"},
      {"its line joined on with Del", "ab|\nc@d", {key(KeyDel)}, "abc@d"},
      {"the line below joined to its line", "a@b\n|cd", {key(KeyBackspace)}, "a@bcd"},
      {"its lines indented",
       "|a\n@b\nc",
       {shiftDown, shiftDown, key(KeyTab)},
       "        a\n        @b\nc"},
      {"whole lines pasted above",
       "|one\ntwo\n@three",
       {shiftDown, shiftDown, ctrl('c'), key(KeyHome, ModCtrl), ctrl('v')},
       "one\ntwo\none\ntwo\n@three"},
      {"lines pasted into the terminal above", "|one\n@two", {paste("a\nb\n")}, "a\nb\none\n@two"},
      {"Replace All on its line", "|one\ntw@o",
       std::vector<Event>{ctrl('r')} + typed("tw") + std::vector<Event>{key(KeyTab)} +
           typed("TWEN") + std::vector<Event>{alt('a'), key(KeyEnter)},
       "one\nTWEN@o"},
      {"a line inserted above, then undone", "one|\n@two", {key(KeyEnter), ctrl('z')}, "one\n@two"},
      {"and redone", "one|\n@two", {key(KeyEnter), ctrl('z'), ctrl('y')}, "one\n\n@two"},
      {"a join undone", "ab\n|c@d", {key(KeyBackspace), ctrl('z')}, "ab\nc@d"},
      {"its line cut", "one\n|tw@o\nthree", {ctrl('k'), rune('y')}, "one\nthree"},
      {"its line cut, and the cut undone",
       "one\n|tw@o\nthree",
       {ctrl('k'), rune('y'), ctrl('z')},
       "one\ntwo\nthree"},
      {"its line among selected lines deleted",
       "x\n|one\ntw@o\nthree",
       {shiftDown, shiftDown, key(KeyDel)},
       "x\nthree"},
      {"the last lines selected to the end and cut",
       "x\n|one\ntw@o",
       {shiftDown, shiftDown, key(KeyDel, ModShift)},
       "x"},
      // The edits say which line went, however like the lines around it or in its place.
      {"its blank line cut among blank lines", "x\n\n|@\n\ny", {ctrl('k'), rune('y')}, "x\n\n\ny"},
      {"its line among selected lines pasted over from the terminal",
       "|one;\ntwo@;\nthree",
       {shiftDown, shiftDown, paste("new;\n")},
       "new;\nthree"},
      {"its line among as many selected lines pasted over",
       "|a;\nb;\none;\ntwo@;\nz",
       {shiftDown, shiftDown, ctrl('c'), key(KeyHome), shiftDown, shiftDown, ctrl('v')},
       "a;\nb;\na;\nb;\nz"},
      {"an insertion above undone after its line was cut",
       "|one\n@two\nthree",
       {key(KeyEnter), key(KeyDown), ctrl('k'), rune('y'), ctrl('z'), ctrl('z')},
       "one\ntwo\nthree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedScreen scr(80, 25);
    auto e = Editor::New(&scr, nullptr, {});
    std::string before = c.before;
    const std::size_t at = before.find('@');
    ASSERT_NE(at, std::string::npos);
    before.erase(at, 1);
    testsupport::setMarked(*e, before);
    // Where '@' stood, as a column: the text before it on its line, markers and all but '.'.
    const std::size_t lineStart = before.rfind('\n', at == 0 ? 0 : at - 1);
    std::string head =
        before.substr(lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1,
                      at - (lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1));
    std::erase_if(head, [](char ch) { return ch == '|' || ch == '^'; });
    const int y = static_cast<int>(std::count(before.begin(), before.begin() + at, '\n'));
    e->view.marks[1] = {true, lineWidth(Line(base::utf8::decode(head)), e->view.tabStop), y};
    e->layout();
    // Through the event loop, whose dialogs read their keys from the screen.
    scr.script(c.keys);
    ASSERT_TRUE(e->Run());
    EXPECT_EQ(withMark(*e), c.after);
    // Alt+1 goes where the bookmark is, or nowhere.
    const auto [cx, cy] = std::pair{e->view.cx, e->view.cy};
    scr.script({alt('1')});
    ASSERT_TRUE(e->Run());
    const mark& m = e->view.marks[1];
    EXPECT_EQ(e->view.cy, m.set ? m.y : cy);
    EXPECT_EQ(e->view.cx, m.set ? e->view.snap(e->doc, m.y, m.x) : cx);
  }
}

// Random edits of a text whose every line holds a character no other line holds: after every
// event a bookmark set on a line is on the line that holds that line's character, as long as the
// character is there once; and a command that deletes whole lines clears the bookmarks of the
// lines it deleted.
TEST(Bookmarks, StayWithTheirLineUnderRandomEdits) {
  // One wide character a line.
  auto tagOf = [](int line) { return static_cast<char32_t>(0x4E00 + line); };
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    std::mt19937_64 rng(seed);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    ScriptedScreen scr(60, 20);
    auto e = Editor::New(&scr, nullptr, {});
    std::string text;
    const int lines = 30;
    for (int i = 0; i < lines; ++i) {
      std::u32string line = std::u32string(static_cast<std::size_t>(below(3)), U' ') + U"ab cd" +
                            std::u32string(1, tagOf(i)) + U" ef";
      text += base::utf8::encode(line) + (i + 1 < lines ? "\n" : "");
    }
    e->SetText(text);
    e->layout();
    // Which character each bookmark follows; 0 once it can no longer be told.
    std::array<char32_t, 4> follows{};
    auto count = [&](char32_t tag, int& row) {
      int n = 0;
      for (int r = 0; r < e->doc.lines(); ++r) {
        const std::u32string l = e->doc.line(r).runes();
        const auto k = std::count(l.begin(), l.end(), tag);
        if (k) row = r;
        n += static_cast<int>(k);
      }
      return n;
    };
    std::string trail;
    for (int step = 0; step < 600; ++step) {
      std::vector<Event> evs;
      bool deletesLines = false;
      switch (below(22)) {
        case 0:
        case 1:
          evs = {rune(U"xyz ("[below(5)])};
          break;
        case 2:
          evs = {key(KeyEnter)};
          break;
        case 3:
          evs = {key(KeyBackspace)};
          break;
        case 4:
          evs = {key(KeyDel)};
          break;
        case 5:
          evs = {ctrl('k'), rune('y')};
          deletesLines = e->doc.lines() > 1;
          break;
        case 6: {
          // Lines selected and cut or deleted: whole lines, but for a selection within the last
          // line.
          evs = {key(KeyDown, ModShift)};
          if (below(2)) evs.push_back(key(KeyDown, ModShift));
          evs.push_back(below(2) ? key(KeyDel, ModShift) : key(KeyDel));
          break;
        }
        case 7:
          evs = {key(KeyIns, ModShift)};
          break;
        case 8:
          evs = {ctrl('z')};
          break;
        case 9:
          evs = {ctrl('y')};
          break;
        case 10:
          evs = {paste(below(2) ? "p\nq\n" : "r\ns")};
          break;
        case 11:
          evs = {key(KeyTab, below(2) ? ModShift : 0)};
          break;
        case 12:
          evs = {ctrl('t')};
          break;
        case 13: {
          // A bookmark set on the tagged character of the cursor's line.
          const int n = below(4);
          const std::u32string l = e->doc.line(e->view.cy).runes();
          const auto i = std::find_if(
              l.begin(), l.end(), [&](char32_t r) { return r >= tagOf(0) && r < tagOf(lines); });
          int row = 0;
          if (i == l.end() || count(*i, row) != 1) break;
          const int col =
              indexCol(e->doc.line(e->view.cy), static_cast<int>(i - l.begin()), e->view.tabStop);
          e->view.jump(e->doc, col, e->view.cy, false);
          evs = {ctrl('k'), rune(static_cast<char32_t>('0' + n))};
          follows[static_cast<std::size_t>(n)] = *i;
          break;
        }
        default: {
          static const Key moves[] = {KeyUp, KeyDown, KeyLeft, KeyRight, KeyHome, KeyEnd, KeyPgDn};
          evs = {key(moves[below(7)], below(5) == 0 ? ModShift : 0)};
        }
      }
      // A character the clipboard holds may come back with a paste: its bookmark can no longer
      // be told from its copy.
      for (char32_t& f : follows) {
        if (f && e->clip.find(f) != std::u32string::npos) f = 0;
      }
      for (std::size_t k = 0; k < evs.size(); ++k) {
        if (k > 0 && k + 1 == evs.size() && evs[0].Key == KeyDown) {
          deletesLines = e->view.lineSel(e->doc);
        }
        trail += testsupport::describe(evs[k]) + " ";
        ASSERT_TRUE(e->handle(evs[k]));
      }
      for (std::size_t n = 0; n < follows.size(); ++n) {
        if (!follows[n]) continue;
        const mark& m = e->view.marks[n];
        ASSERT_TRUE(!m.set || (m.y >= 0 && m.y < e->doc.lines())) << trail;
        int row = -1;
        const int there = count(follows[n], row);
        if (there == 1) {
          ASSERT_TRUE(m.set) << "seed " << seed << ", bookmark " << n << ": " << trail;
          ASSERT_EQ(m.y, row) << "seed " << seed << ", bookmark " << n << ": " << trail;
          continue;
        }
        if (there == 0 && deletesLines) {
          ASSERT_FALSE(m.set) << "seed " << seed << ", bookmark " << n << ": " << trail;
        }
        follows[n] = 0;
      }
    }
  }
}

}  // namespace
}  // namespace editor
