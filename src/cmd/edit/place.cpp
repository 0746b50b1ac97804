// Opening at a place: +LINE:COL, as tools such as less ask for it.
#include <algorithm>

#include "cmd/edit/cli.h"
#include "editor/core/text.h"

namespace shell {

void place(editor::Editor& ed, int line, int col) {
  // The window's real size first, so that the line is shown where it is meant to be.
  ed.layout();
  const int y = std::clamp(line - 1, 0, ed.buf->Lines() - 1);
  const int end = editor::lineWidth(ed.buf->Line(y), ed.tabStop);
  const int x = ed.snap(y, std::clamp(col - 1, 0, end));
  ed.move(x, y, false);
  ed.want = x;
  // The line comes with what stands around it, rather than on the window's last row.
  ed.top = std::clamp(y - ed.winH / 2, 0, std::max(0, ed.buf->Lines() - ed.winH));
  ed.top = std::min(ed.top, y);
}

}  // namespace shell
