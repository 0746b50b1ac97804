// The differences between edit.exe in Wine's console and the Linux build that come from the
// platforms, not from the program, each with its reason: the console check passes over them.
#pragma once

#include <string_view>

#include "screen/screen.h"

namespace wincheck {

// cells are one cell as the console shows it and as the Linux build drew it, with the Linux
// build's cell to its left (blank in the first column).
struct cells {
  screen::Cell win, lin, linLeft;
};

// expectedDifference tells whether the cell at (x, y) of a session's screen, h rows high, may
// differ.
bool expectedDifference(std::string_view session, std::string_view snap, int x, int y, int h,
                        const cells& c);

}  // namespace wincheck
