#include "term/grid.h"

namespace term {

void drawChanges(const grid& front, grid& back, escWriter& w) {
  for (std::intptr_t y = 0; y < front.rows; ++y) {
    const screen::Cell* f = &front.cells[y * front.cols];
    screen::Cell* b = &back.cells[y * back.cols];
    std::intptr_t x = 0;
    while (x < front.cols) {
      if (f[x] == b[x] || (f[x].R == 0 && x != 0)) {
        ++x;
        continue;
      }
      w.moveTo(y, x);
      for (; x < front.cols; ++x) {
        if (f[x] == b[x] && f[x].R != 0) break;
        if (f[x].R != 0) w.put(f[x]);
        b[x] = f[x];
      }
    }
  }
}

}  // namespace term
