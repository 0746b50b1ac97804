// vtScreen is a small terminal emulator for the console check: it replays the bytes a program
// wrote to a VT terminal into a grid of cells, with colours turned back into the screen
// contract's PC order, so that a recorded frame can be compared cell by cell with a grid the
// editor drew. It knows the sequences the built-in ANSI description and a console host send,
// and passes over the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace wincheck {

class vtScreen {
 public:
  // width gives the columns a printed character takes (1 or 2).
  vtScreen(int w, int h, std::function<int(char32_t)> width);

  // feed replays bytes; a sequence cut at the end is kept for the next call.
  void feed(std::string_view bytes);
  // resize changes the grid as a terminal window does: kept cells stay, new ones are blank.
  void resize(int w, int h);

  int w() const { return w_; }
  int h() const { return h_; }
  // cell is the cell at (x, y); the right half of a wide character has code point 0.
  const screen::Cell& cell(int x, int y) const { return grid_[y * w_ + x]; }
  int cursorX() const { return cx_; }
  int cursorY() const { return cy_; }
  bool cursorShown() const { return shown_; }
  // shape is the last cursor-shape parameter (ESC [ n SP q); 0 when none was sent.
  int shape() const { return shape_; }

 private:
  void print(char32_t r);
  void csi(std::string_view params, char final, bool priv, bool space);
  void sgr(const std::vector<int>& p);
  void clear(int from, int to);  // blanks the cells [from, to) of the grid in the current colours
  void scroll();

  int w_, h_;
  std::function<int(char32_t)> width_;
  std::vector<screen::Cell> grid_;
  int cx_ = 0, cy_ = 0;
  bool wrap_ = false;  // the last column was written: the next character starts a new line
  bool shown_ = true;
  int shape_ = 0;
  screen::Cell pen_{' ', screen::ColorDefault, screen::ColorDefault, 0};
  std::string pending_;
};

// pcColor turns a terminal colour number (0 to 15) into the contract's PC order; the map is its
// own inverse.
screen::Color pcColor(int terminal);

}  // namespace wincheck
