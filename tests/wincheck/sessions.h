// The scripted sessions of the console check: the same events are given to edit.exe as console
// records under Wine and to the editor of the Linux build on the scripted screen, and the screens
// named by the steps are compared cell by cell.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace wincheck {

// The size of every console at its start.
inline constexpr int startCols = 80, startRows = 25;

struct step {
  // Given in order. A Resize event carries the size in X and Y, and comes first in its step (the
  // recording marks where a step starts, not each event).
  std::vector<screen::Event> events;
  std::string snap;  // the screen taken once they are handled; empty: none
  // What the Linux build is given instead, when a key exists only on Windows (Alt tapped
  // alone); empty: the same events.
  std::vector<screen::Event> posix = {};
};

struct file {
  std::string name;
  std::string text;
};

struct session {
  std::string name;
  std::vector<file> files;  // made in an empty work folder, which is the current folder
  std::string open;         // the file named on the command line; empty: none
  std::vector<step> steps;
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
