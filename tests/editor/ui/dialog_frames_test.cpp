// Every dialog and message box of the program at 80x25: its frame is drawn whole (no label,
// button or field runs onto it or past it) and its texts are whole.
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/release.h"
#include "editor/ui/items.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::alt;
using testsupport::key;
using testsupport::rune;
using testsupport::ScriptedScreen;
using testsupport::typed;

// frameFault finds the dialog's outer box (the highest top-left corner below the window's own
// frame) and tells what is wrong with it, or "" when its frame is whole.
std::string frameFault(const ScriptedScreen& scr) {
  auto at = [&](int x, int y) { return static_cast<char32_t>(scr.cell(x, y).R); };
  int top = -1, left = -1;
  for (int y = 2; y < 24 && top < 0; ++y)
    for (int x = 0; x < 80; ++x)
      if (at(x, y) == U'┌') {
        top = y;
        left = x;
        break;
      }
  if (top < 0) return "no dialog on the screen";
  int right = left + 1;
  while (right < 80 && at(right, top) != U'┐')
    ++right;
  if (right == 80) return "the top edge has no right corner";
  int bottom = top + 1;
  while (bottom < 25 && at(left, bottom) != U'└')
    ++bottom;
  if (bottom == 25) return "the left edge has no bottom corner";
  if (at(right, bottom) != U'┘') return "the bottom right corner is gone";
  for (int y = top + 1; y < bottom; ++y) {
    const char32_t l = at(left, y), r = at(right, y);
    if ((l != U'│' && l != U'├') || (r != U'│' && r != U'┤')) {
      return "row " + std::to_string(y) + " is cut: " + scr.row(y);
    }
  }
  for (int x = left + 1; x < right; ++x)
    if (at(x, bottom) != U'─') return "the bottom edge is cut: " + scr.row(bottom);
  return "";
}

TEST(DialogFrames, EveryDialogAndMessageBoxAt80x25) {
  struct Case {
    const char* name;
    std::vector<Event> keys;
    std::vector<std::string> whole;  // texts that must be shown whole
  };
  const std::vector<Case> cases = {
      {"Open", {alt('f'), rune('o')}, {"File Name:"}},
      {"Save As", {alt('f'), rune('a')}, {"File Name:"}},
      {"Print", {alt('f'), rune('p')}, {}},
      {"Go To Line", {alt('e'), rune('g')}, {}},
      {"Find", {alt('s'), rune('f')}, {"Find What:", "Match Upper/Lowercase", "Whole Word"}},
      {"Replace", {alt('s'), rune('r')}, {"Find What:", "Replace With:"}},
      {"the Replace question",
       std::vector<Event>{alt('s'), rune('r')} + typed("one") +
           std::vector<Event>{key(screen::KeyEnter)},
       {"< Replace >", "< Skip >", "< Cancel >", "< Help >"}},
      {"Display", {alt('o'), rune('d')}, {}},
      {"Keys",
       {alt('o'), rune('k')},
       {"Modern: Ctrl+N, Ctrl+S, Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V",
        "WordStar: the Kestrel Editor's own, Ctrl+Q,F and Ctrl+Y"}},
      {"About",
       {alt('h'), rune('a')},
       {"Version " + std::string(appRelease), "A clone of the Kestrel Editor"}},
      {"Match not found",
       std::vector<Event>{alt('s'), rune('f')} + typed("zzz") +
           std::vector<Event>{key(screen::KeyEnter)},
       {"Match not found"}},
      {"Loaded file is not saved",
       {rune('x'), alt('x')},
       {"Loaded file is not saved. Save it now?"}},
  };
  for (const auto& c : cases) {
    testsupport::MemFiles fs;
    fs.put("/home/user/a.txt", "one two one\n");
    ScriptedScreen scr(80, 25);
    auto e = Editor::New(&scr, &fs, {});
    ASSERT_TRUE(e->Open("/home/user/a.txt"));
    scr.script(c.keys);
    // The script ends while the dialog is up: the end of input leaves its last frame drawn.
    (void)e->Run();
    EXPECT_EQ(frameFault(scr), "") << c.name << "\n" << scr.text();
    for (const auto& t : c.whole)
      EXPECT_NE(scr.text().find(t), std::string::npos) << c.name << ": " << t << "\n" << scr.text();
  }
}

TEST(DialogFrames, AMessageBoxIsAsWideAsItsTextOnScreen) {
  // Wide characters take two columns each: the box is sized by display width.
  ScriptedScreen scr(80, 25);
  auto e = Editor::New(&scr, nullptr, {});
  e->msgBox("", {"プリンターが応答しません"}, {okButton});
  EXPECT_EQ(frameFault(scr), "") << scr.text();
  EXPECT_NE(scr.text().find("プリンターが応答しません"), std::string::npos) << scr.text();
}

TEST(DialogFrames, AFieldCountsDisplayColumns) {
  // Five wide characters are ten columns: in a field five columns wide the text opens scrolled
  // so that the caret at its end is inside the field, and it moves by columns.
  ScriptedScreen scr(80, 25);
  auto e = Editor::New(&scr, nullptr, {});
  dialog d = dialogBox("Name", 20, 6);
  d.add(fieldItem(1, 1, 5, 100, "name", U"一二三四五"));
  scr.script({key(screen::KeyLeft)});
  (void)e->runDialog(d);
  const item& f = *d.items[0];
  EXPECT_EQ(f.off, 3);
  EXPECT_EQ(caretCol(f), 2);  // after the Left key, on 五
  EXPECT_NE(scr.text().find("│四五 │"), std::string::npos) << scr.text();
  const int fieldLeft = static_cast<int>(scr.cursor().x) - caretCol(f);
  EXPECT_EQ(static_cast<char32_t>(scr.cell(fieldLeft - 1, scr.cursor().y).R), U'│');
}

}  // namespace
}  // namespace editor
