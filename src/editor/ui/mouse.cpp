// The mouse on the editing screen: the left button, the wheel, and the middle button's press,
// which pastes the X primary selection. The editing screen remembers what a held button drags
// (`drag`) and the run of clicks a press belongs to (`clicked`); the menus' and the dialogs'
// mouse, which keep no state of their own, are in menu.cpp and dialog_run.cpp.
#include <algorithm>

#include "editor/core/text.h"
#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"

namespace editor {

using screen::Event;

namespace {

bool belowText(const Editor& e, int y) {
  return e.view.top + y - 2 >= e.doc.lines();
}

// extendTo extends the selection to the text under a screen cell; below the last line to the end
// of that line, so that a drag (or a Shift+click) past the end takes the last line in.
void extendTo(Editor& e, int x, int y) {
  if (belowText(e, y)) {
    e.view.extendToEnd(e.doc, lineWidth(e.doc.line(e.doc.lines() - 1), e.view.tabStop));
    e.view.want = e.view.cx;
    return;
  }
  const auto [col, line] = e.textAt(x, y);
  e.view.jump(e.doc, col, line, true);
}

}  // namespace

bool Editor::inText(int x, int y) const {
  return x > 0 && x <= view.winW && y > 1 && y < view.winH + 2;
}

base::Status Editor::mouse(const Event& ev) {
  const int x = static_cast<int>(ev.X), y = static_cast<int>(ev.Y);
  switch (ev.Mouse) {
    case screen::MousePress:
      drag = dragNone;
      prefix = 0;
      if (inText(x, y)) {
        pressText(x, y, (ev.Mod & screen::ModShift) != 0);
        return base::ok;
      }
      clicked.count = 0;
      if (y == 0) {
        if (const int t = menuAt(menus(), x); t >= 0) return menuLoop(t, true);
        return base::ok;
      }
      if (settings.scrollBars) pressScrollBar(x, y);
      return base::ok;
    case screen::MouseDrag:
      if (x != clicked.x || y != clicked.y) clicked.count = 0;
      dragTo(x, y);
      return base::ok;
    case screen::MouseRelease:
      drag = dragNone;
      return base::ok;
    case screen::MouseWheelUp:
    case screen::MouseWheelDown:
      prefix = 0;
      clicked.count = 0;
      view.scroll(doc, ev.Mouse == screen::MouseWheelUp ? -3 : 3);
      return base::ok;
    case screen::MouseMiddle:
      clicked.count = 0;
      if (inText(x, y)) pastePrimary(x, y);
      return base::ok;
  }
  return base::ok;
}

void Editor::pressText(int x, int y, bool shift) {
  const clicks::clock::time_point t = clicked.now();
  const bool again = !shift && clicked.count > 0 && x == clicked.x && y == clicked.y &&
                     t - clicked.at <= clicked.within;
  // A fourth click starts the run again, as in X programs; Shift+click only extends.
  clicked.count = again ? clicked.count % 3 + 1 : shift ? 0 : 1;
  clicked.at = t;
  clicked.x = x;
  clicked.y = y;
  const auto [col, line] = textAt(x, y);
  drag = dragText;
  // Below the last line textAt answers with the last line, but there is no word or line under
  // the pointer to take.
  const bool onLine = onText(y);
  if (clicked.count == 2 && onLine) {
    // Beyond the end of the line there is no word: the click places the cursor, as the first did.
    if (const auto [from, to] = unitAt(line, col); from < to) {
      clicked.from = from;
      clicked.to = to;
      clicked.line = line;
      view.select(from, line, to, line);
      drag = dragWords;
      return;
    }
  }
  if (clicked.count == 3 && onLine) {
    clicked.line = line;
    selectLines(line, line);
    drag = dragLines;
    return;
  }
  if (shift) return extendTo(*this, x, y);
  view.jump(doc, col, line, false);
}

std::pair<int, int> Editor::unitAt(int row, int col) const {
  const Line l = doc.line(row);
  const int n = static_cast<int>(l.size());
  const int i = colIndex(l, col, view.tabStop).first;
  if (i >= n) return {col, col};
  auto kind = [](char32_t r) { return isWord(r) ? 0 : r == U' ' || r == U'\t' ? 1 : 2; };
  const int k = kind(l[i]);
  // Characters as clusters: a letter's marks are part of it, whatever their own class.
  std::size_t from = static_cast<std::size_t>(i), to = clusterEnd(l, from);
  // Punctuation goes one character at a time: in "f()" a double click on "(" takes it alone.
  if (k != 2) {
    while (from > 0 && kind(l[clusterStart(l, from - 1)]) == k)
      from = clusterStart(l, from - 1);
    while (to < static_cast<std::size_t>(n) && kind(l[to]) == k)
      to = clusterEnd(l, to);
  }
  return {indexCol(l, static_cast<int>(from), view.tabStop),
          indexCol(l, static_cast<int>(to), view.tabStop)};
}

void Editor::selectLines(int anchor, int target) {
  // Whole lines are a selection from the start of the first to the start of the line after the
  // last, with the cursor on the side the pointer is.
  const int last = doc.lines() - 1;
  if (target > anchor) {
    // Down to the last line, the selection ends at its end, which takes it in.
    if (target >= last) {
      view.select(0, anchor, lineWidth(doc.line(last), view.tabStop), last, true);
    } else {
      view.select(0, anchor, 0, target + 1);
    }
  } else if (anchor < last) {
    view.select(0, anchor + 1, 0, target);
  } else {
    // The last line has no line after it: alone it is all of its characters; with lines above
    // it, the selection starts at its end, which takes it in.
    view.select(lineWidth(doc.line(last), view.tabStop), last, 0, target, true);
  }
}

void Editor::pastePrimary(int x, int y) {
  if (!opts.Clipboard) return;
  // Where nothing can read the primary selection, or it is empty, the button does nothing.
  auto got = opts.Clipboard->GetPrimary();
  if (!got || got->empty()) return;
  prefix = 0;
  const auto [col, line] = textAt(x, y);
  view.jump(doc, col, line, false);
  pasted(*got);
}

void Editor::dragTo(int x, int y) {
  switch (drag) {
    case dragText: {
      // textAt reaches one or two lines beyond the window's edges, and move scrolls to follow.
      extendTo(*this, x, y);
      break;
    }
    case dragVThumb: {
      const int track = vTrack();
      if (track < 2) break;
      const int p = std::clamp(y - 3, 0, track - 1);
      if (view.wrap) {
        // As the thumb is drawn: lines, and within a line the share of its width.
        const double at = static_cast<double>(p) * std::max(doc.lines() - 1, 1) / (track - 1);
        const int line = std::min(static_cast<int>(at), doc.lines() - 1);
        const int w = lineWidth(doc.line(line), view.tabStop);
        const int col = static_cast<int>(std::min(at - line, 1.0) * w);
        view.jump(doc, col, line, false);
        break;
      }
      const int line = static_cast<int>(static_cast<long long>(doc.lines() - 1) * p / (track - 1));
      view.move(doc, view.snap(doc, line, view.want), line, false);
      break;
    }
    case dragWords: {
      // Word by word from the word the double click took, in the direction of the pointer.
      const auto [col, line] = textAt(x, y);
      const auto [from, to] = unitAt(line, col);
      if (belowText(*this, y)) {
        view.select(clicked.from, clicked.line, lineWidth(doc.line(line), view.tabStop), line,
                    true);
      } else if (line < clicked.line || (line == clicked.line && from < clicked.from)) {
        view.select(clicked.to, clicked.line, from, line);
      } else {
        view.select(clicked.from, clicked.line, to, line);
      }
      view.show(doc);
      break;
    }
    case dragLines:
      selectLines(clicked.line, textAt(x, y).second);
      view.show(doc);
      break;
    case dragHThumb: {
      const int track = hTrack();
      if (track < 2) break;
      const int p = std::clamp(x - 2, 0, track - 1);
      view.jump(doc, static_cast<int>(static_cast<long long>(hMax()) * p / (track - 1)), view.cy,
                false);
      break;
    }
    case dragNone:
      break;
  }
}

void Editor::pressScrollBar(int x, int y) {
  const int cols = ui.cols, rows = ui.rows;
  if (x == cols - 1 && y >= 2 && y <= rows - 3) {
    if (y == 2) {
      view.scroll(doc, -1);
    } else if (y == rows - 3) {
      view.scroll(doc, 1);
    } else if (const int thumb = 3 + vThumb(); y == thumb) {
      drag = dragVThumb;
    } else {
      view.page(doc, y < thumb ? -1 : 1, false);
    }
    return;
  }
  // Wrapped lines have no horizontal bar.
  if (y == rows - 2 && x >= 1 && x <= cols - 2 && !view.wrap) {
    if (x == 1 || x == cols - 2) {
      scrollColumns(x == 1 ? -1 : 1);
    } else if (const int thumb = 2 + hThumb(); x == thumb) {
      drag = dragHThumb;
    } else {
      view.scrollSide(doc, x < thumb ? -1 : 1);
    }
  }
}

void Editor::scrollColumns(int d) {
  view.scrollTo(view.top, std::max(view.left + d, 0));
  view.place(std::clamp(view.cx, view.left, view.left + std::max(view.winW, 1) - 1), view.cy);
}

}  // namespace editor
