// The terminal device of a POSIX system: termios raw mode, reads with a time-out, and the
// window-change signal.
#pragma once

#include <memory>

#include "base/error.h"
#include "term/tty.h"

namespace term {

// openPosixTTY takes standard input and output when both are terminals, else opens /dev/tty.
base::Result<std::unique_ptr<tty>> openPosixTTY();

// newPosixTTY puts the terminal on in (read) and out (write) in raw mode and starts listening for
// SIGWINCH; own says the device closes the descriptors when it is destroyed. One device at a time
// owns SIGWINCH; Restore gives it back.
base::Result<std::unique_ptr<tty>> newPosixTTY(int in, int out, bool own);

}  // namespace term
