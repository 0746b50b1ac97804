// The editing screen: the framed window with its title, the text and the selection, the scroll
// bars, the status line and the cursor. It is drawn whole for every frame; the terminal sends
// only the cells that changed.
#include <algorithm>
#include <cstdio>

#include <utf8proc.h>

#include "base/utf8.h"
#include "editor/editor.h"

namespace editor {

void Editor::draw() {
  layout();
  drawMenuBar(-1, false);
  drawWindow();
  drawRef(refText(), true);
  placeCursor();
}

std::string Editor::refText() const {
  if (!ui.message.empty()) return ui.message;
  if (scr && scr->Caps().AltTap) return "Scribbly  <F1=Help> Press ALT to activate menus";
  return "Scribbly  <F1=Help> Press ESC to activate menus";
}

std::string Editor::title() const {
  std::string t = "Untitled";
  if (!file.name.empty()) {
    const std::size_t cut = file.name.find_last_of("/\\:");
    std::u32string base = base::utf8::decode(
        cut == std::string::npos ? file.name : std::string_view(file.name).substr(cut + 1));
    for (char32_t& r : base) {
      r = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(r)));
    }
    t = base::utf8::encode(base);
  }
  if (opts.ReadOnly) t += " (READ-ONLY)";
  return t;
}

void Editor::drawWindow() {
  box(0, 1, ui.cols, ui.rows - 2, title(), roleFrame, roleTitle);
  for (int i = 0; i < winH; ++i)
    drawLine(i);
  if (settings.scrollBars) drawScrollBars();
}

void Editor::drawRef(std::string_view text, bool withPosition) {
  const int y = ui.rows - 1;
  fill(0, y, ui.cols, 1, ' ', roleStatus);
  put(1, y, text, roleStatus);
  if (!withPosition) return;
  char pos[32];
  const int n = std::snprintf(pos, sizeof pos, "%05d:%03d", cy + 1, cx + 1);
  // The blanks beside the position are drawn too: a long text showing through them would read
  // as part of the number.
  put(ui.cols - 3 - n, y, "│ " + std::string(pos, n) + " ", roleStatus);
}

void Editor::placeCursor() {
  if (!scr) return;
  scr->ShowCursor(cx - left + 1, cy - top + 2,
                  over ? screen::CursorBlock : screen::CursorUnderline);
}

// ---- Scroll bars

int Editor::vThumb() const {
  const int lines = buf->Lines();
  if (lines <= 1) return 0;
  return static_cast<int>(static_cast<long long>(cy) * (ui.rows - 7) / (lines - 1));
}

int Editor::hThumb() const {
  const int max = hMax();
  return static_cast<int>(static_cast<long long>(ui.cols - 5) * std::min(max, cx) / max);
}

void Editor::drawScrollBars() {
  const int x = ui.cols - 1, y = ui.rows - 2;
  setCell(x, 2, styled(U'↑', roleScrollBar));
  setCell(x, ui.rows - 3, styled(U'↓', roleScrollBar));
  fill(x, 3, 1, vTrack(), U'░', roleScrollBar);
  if (ui.rows >= 7) setCell(x, 3 + vThumb(), styled(U'■', roleThumb));

  setCell(1, y, styled(U'←', roleScrollBar));
  setCell(ui.cols - 2, y, styled(U'→', roleScrollBar));
  fill(2, y, hTrack(), 1, U'░', roleScrollBar);
  setCell(2 + hThumb(), y, styled(U'■', roleThumb));
}

}  // namespace editor
