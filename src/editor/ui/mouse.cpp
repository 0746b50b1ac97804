// The mouse on the editing screen. Only the left button and the wheel exist. The editing screen
// remembers what a held button drags (`drag`); the menus' and the dialogs' mouse, which keep no
// state of their own, are in menu.cpp and dialog_run.cpp.
#include <algorithm>

#include "editor/core/text.h"
#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"

namespace editor {

using screen::Event;

bool Editor::inText(int x, int y) const {
  return x > 0 && x <= view.winW && y > 1 && y < view.winH + 2;
}

base::Status Editor::mouse(const Event& ev) {
  const int x = static_cast<int>(ev.X), y = static_cast<int>(ev.Y);
  switch (ev.Mouse) {
    case screen::MousePress:
      drag = dragNone;
      prefix = 0;
      if (y == 0) {
        if (const int t = menuAt(menus(), x); t >= 0) return menuLoop(t, true);
        return base::ok;
      }
      if (inText(x, y)) {
        const auto [col, line] = textAt(x, y);
        view.jump(doc, col, line, (ev.Mod & screen::ModShift) != 0);
        drag = dragText;
      } else if (settings.scrollBars) {
        pressScrollBar(x, y);
      }
      return base::ok;
    case screen::MouseDrag:
      dragTo(x, y);
      return base::ok;
    case screen::MouseRelease:
      drag = dragNone;
      return base::ok;
    case screen::MouseWheelUp:
    case screen::MouseWheelDown:
      prefix = 0;
      view.scroll(doc, ev.Mouse == screen::MouseWheelUp ? -3 : 3);
      return base::ok;
    case screen::MouseMiddle:
      return base::ok;
  }
  return base::ok;
}

void Editor::dragTo(int x, int y) {
  switch (drag) {
    case dragText: {
      // textAt reaches one or two lines beyond the window's edges, and move scrolls to follow.
      const auto [col, line] = textAt(x, y);
      view.jump(doc, col, line, true);
      break;
    }
    case dragVThumb: {
      const int track = vTrack();
      if (track < 2) break;
      const int p = std::clamp(y - 3, 0, track - 1);
      const int line = static_cast<int>(static_cast<long long>(doc.lines() - 1) * p / (track - 1));
      view.move(doc, view.snap(doc, line, view.want), line, false);
      break;
    }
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
  if (y == rows - 2 && x >= 1 && x <= cols - 2) {
    if (x == 1 || x == cols - 2) {
      scrollColumns(x == 1 ? -1 : 1);
    } else if (const int thumb = 2 + hThumb(); x == thumb) {
      drag = dragHThumb;
    } else {
      view.scrollSide(x < thumb ? -1 : 1);
    }
  }
}

void Editor::scrollColumns(int d) {
  view.scrollTo(view.top, std::max(view.left + d, 0));
  view.place(std::clamp(view.cx, view.left, view.left + std::max(view.winW, 1) - 1), view.cy);
}

}  // namespace editor
