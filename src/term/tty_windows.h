// The terminal device of the Windows console (Windows 10 or later): output as VT sequences in
// UTF-8, input as the console's key, mouse and size records, decoded by winkeys.h.
#pragma once

#include <memory>

#include "base/error.h"
#include "term/tty.h"

namespace term {

// openTTY opens the console of the process (standard input and output, else CONIN$ and
// CONOUT$) and switches it over: input records with the window's size changes, the mouse when
// `mouse` is set, no line editing, no processed Ctrl+C, no quick-edit selection; output in
// virtual-terminal mode and code page UTF-8. The device also offers keyTTY, and Restore gives
// the console its modes and code page back.
base::Result<std::unique_ptr<tty>> openTTY(bool mouse);

}  // namespace term
