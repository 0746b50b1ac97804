// What the Replace dialog's one-at-a-time replacing shares with Replace All.
#pragma once

#include <cstddef>
#include <string>

#include "editor/core/buffer.h"

namespace editor {

// Appends the code points from..to-1 of l to out, whichever form the line is stored in.
void appendRunes(std::u32string& out, const Line& l, std::size_t from, std::size_t to);

}  // namespace editor
