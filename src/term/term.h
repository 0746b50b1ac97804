// The terminal driver's entry points for the program shell.
//
//   auto scr = term::Open();          // the terminal, switched over; or why it can't be
//   auto clip = term::NewClipboard(**scr);
//   ... run the editor on *scr and *clip ...
//   (*scr)->Close();                  // before printing anything; safe to call more than once
//
// Close may come from another thread (a termination watcher) while the editor waits in
// PollEvent, which then returns EndOfInput. Window-size changes are the screen's own business:
// they arrive as Resize events. Destroying the screen closes it if nobody did.
#pragma once

#include <memory>

#include "base/error.h"
#include "screen/clipboard.h"
#include "term/screen.h"

namespace term {

// Open opens the process's terminal, with the mouse on, and returns its screen. Colours are off
// when the environment's NO_COLOR holds a value.
base::Result<std::unique_ptr<Screen>> Open();

// NewClipboard gives the computer's clipboard as seen from this terminal. It keeps a reference to
// the screen, which must outlive it.
std::unique_ptr<screen::Clipboard> NewClipboard(Screen& scr);

}  // namespace term
