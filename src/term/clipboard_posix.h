// The computer's clipboard on a POSIX system: the display's clipboard through wl-copy, xclip or
// xsel when a display is there, and always the terminal's own (the OSC 52 sequence), which
// reaches the clipboard of the machine in front of the user over SSH and through tmux, in the
// terminals that take it. The display's primary selection, which a middle click pastes, is read
// with the same tools.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "screen/clipboard.h"

namespace term {

// clipboardEnv is what the clipboard reads from the environment, given explicitly so that tests
// can point it at tools of their own.
struct clipboardEnv {
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string display;         // DISPLAY
  std::string path;            // PATH, where the tools are looked for
  // A tool that takes longer is left to finish on its own, and the editor goes on without it.
  int timeoutMs = 1000;
  // What tells whether the terminal takes OSC 52: its names, and the multiplexers that keep the
  // sequence to themselves unless configured otherwise.
  std::string term;           // TERM
  std::string termProgram;    // TERM_PROGRAM
  std::string kittyWindowId;  // KITTY_WINDOW_ID
  std::string tmux;           // TMUX
  std::string sty;            // STY, set by GNU screen
};
clipboardEnv currentClipboardEnv();

// rawSender sends bytes to the terminal between frames (Screen::WriteRaw).
using rawSender = std::function<base::Status(std::string_view)>;

std::unique_ptr<screen::Clipboard> newPosixClipboard(clipboardEnv env, rawSender send);

// osc52 is the sequence that asks the terminal to put text on the clipboard.
std::string osc52(std::string_view text);
// takesOsc52: the terminal is one known to put OSC 52 text on the clipboard as it comes, without
// a setting changed or a question asked.
bool takesOsc52(const clipboardEnv& env);

// The longest text sent as OSC 52: its encoded form must fit the input buffer of terminals and
// of tmux (1 MiB by default), or they drop it.
inline constexpr std::size_t osc52Max = 750000;

}  // namespace term
