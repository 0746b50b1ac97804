/*
 * Turns a marked text into an editor's document, cursor and selection, and writes that state back
 * in the same notation. setMarked separates the marks from the text in one pass and places them
 * only after the document is loaded; marked reads the view's columns and slots the marks between
 * characters.
 */
#include "support/marked.h"

#include <algorithm>
#include <vector>

#include "base/utf8.h"
#include "editor/core/text.h"

namespace testsupport {

void setMarked(editor::Editor& e, std::string_view marked) {
  const std::u32string in = base::utf8::decode(marked);
  std::u32string text;
  std::u32string line;
  int row = 0, pad = 0;
  int cx = 0, cy = 0, ax = 0, ay = 0;
  bool sel = false;
  // The display column just after the characters read so far; pad adds columns without adding
  // text, so "ab..|" gives 2 + 2 = 4.
  auto col = [&] {
    return editor::indexCol(editor::Line(line), line.size(), e.view.tabStop) + pad;
  };
  for (char32_t r : in) {
    if (r == U'|') {
      cx = col(), cy = row;
    } else if (r == U'^') {
      ax = col(), ay = row, sel = true;
    } else if (r == U'.') {
      ++pad;
    } else if (r == U'\n') {
      text += line;
      text.push_back(U'\n');
      line.clear();
      pad = 0;
      ++row;
    } else {
      line.push_back(r);
    }
  }
  text += line;
  e.SetText(base::utf8::encode(text));
  if (sel) {
    e.view.select(ax, ay, cx, cy);
  } else {
    e.view.place(cx, cy);
  }
}

std::string marked(const editor::Editor& e) {
  std::string out;
  for (int row = 0; row < e.doc.lines(); ++row) {
    if (row) out.push_back('\n');
    const editor::Line line = e.doc.line(row);
    struct Mark {
      int col;
      char ch;
    };
    std::vector<Mark> marks;
    if (e.view.sel && e.view.ay == row) marks.push_back({e.view.ax, '^'});
    if (e.view.cy == row) marks.push_back({e.view.cx, '|'});
    // The stable sort keeps '^' before '|' when both stand at one column.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.col < b.col; });
    const int w = editor::lineWidth(line, e.view.tabStop);
    std::size_t m = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Marks stand between characters, never among the code points of one.
      if (editor::atBoundary(line, i)) {
        const int c = editor::indexCol(line, static_cast<int>(i), e.view.tabStop);
        // A column that falls inside a tab is written before the character that follows the tab.
        for (; m < marks.size() && marks[m].col <= c; ++m)
          out.push_back(marks[m].ch);
      }
      base::utf8::append(out, line[i]);
    }
    // c carries on from one mark to the next, so dots are not repeated: "ab" with anchor 3 and
    // cursor 5 gives "ab.^..|".
    for (int c = w; m < marks.size(); ++m) {
      for (; c < marks[m].col; ++c)
        out.push_back('.');
      out.push_back(marks[m].ch);
    }
  }
  return out;
}

void act(editor::Editor& e, const screen::Event& ev, const std::function<void()>& op) {
  (void)e.step(ev, [&]() -> base::Status {
    op();
    return base::ok;
  });
}

}  // namespace testsupport
