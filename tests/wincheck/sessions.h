// The scripted sessions of the console check: the same events are given to edit.exe as console
// records under Wine and to the editor of the Linux build on the scripted screen, and the screens
// named by the steps are compared cell by cell.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"
#include "term/wintypes.h"

namespace wincheck {

// The size of every console at its start.
inline constexpr int startCols = 80, startRows = 25;

// One WriteConsoleInputW call: its records reach edit.exe together, in one read.
struct write {
  std::vector<INPUT_RECORD> records;
  bool drawn = true;  // edit.exe draws for them; else the check waits a moment and goes on
};

struct step {
  // Given in order. A Resize event carries the size in X and Y, and comes first in its step (the
  // recording marks where a step starts, not each event).
  std::vector<screen::Event> events;
  std::string snap;  // the screen taken once they are handled; empty: none
  // What the Linux build is given instead, when a key exists only on Windows (Alt tapped
  // alone); empty: the same events.
  std::vector<screen::Event> posix = {};
  // The records edit.exe is given instead of those of the events, for input that has no event
  // of its own (AltGr, a dead key, an Alt+numpad code, a paste): the Linux build is given the
  // events it stands for. Empty: the events' own records, one event at a time.
  std::vector<write> windows = {};
};

struct file {
  std::string name;
  std::string text;
};

// How a session ends once its steps are done. edit.exe must still be running then.
enum class ending {
  killed,     // ended from outside, as the check has nothing more to see
  ctrlBreak,  // Ctrl+Break: edit.exe ends in order
  closed,     // its console window closed: edit.exe ends in order before Windows ends it
};

struct session {
  std::string name;
  std::vector<file> files;  // made in an empty work folder, which is the current folder
  std::string open;         // the file named on the command line; empty: none
  std::vector<step> steps;
  std::vector<file> saved = {};  // files as they must be in the work folder after the steps
  ending end = ending::killed;
  // An end in order leaves a recovery copy with these bytes, prints how to get it back and ends
  // with code 1.
  std::string copy = {};
};

// sessions is the table of every session, built once.
std::span<const session> sessions();

// Event builders, so that a session reads as keys.
screen::Event key(screen::Key k, screen::Mod m = 0);
screen::Event rune(char32_t r, screen::Mod m = 0);
screen::Event ctrl(char letter);
screen::Event alt(char letter);
screen::Event mouse(int x, int y, screen::MouseKind kind);
screen::Event resize(int cols, int rows);
std::vector<screen::Event> typed(std::u32string_view text);

}  // namespace wincheck
