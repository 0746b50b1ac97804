// VTEmulator is a small terminal in memory: it takes the bytes a program writes to an xterm-like
// terminal and keeps the screen they leave, so a test can check what a user would see rather than
// the bytes. It knows the sequences this system sends (cursor moves, renditions, erasing, the
// private modes, the keyboard modes, the start-up questions, which it leaves unanswered) and
// models what real terminals do where programs go wrong: a double-width character takes two cells
// and overwriting either half blanks the other; a combining mark, a joiner or a variation selector
// takes no cell (it joins the character just written, as xterm does, and with zwjJoins whatever
// follows a joiner joins it too, as tmux does), and one that has no character just written to
// join, or a format character that stands alone, is a problem; writing past the last column
// wraps. Control strings
// (DCS, OSC, APC, PM) are taken whole and draw nothing. Anything it does not know, and every wrap
// or mark, is noted in problems().
//
// Its palette is the classic one of the PC: a colour given from the 256 or as red, green and blue
// that stands for one of the sixteen (the nearest of the 256, or the classic value) is kept as that
// colour's number, so that a test compares colours the same way at every colour depth.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class VTEmulator {
 public:
  struct Cell {
    char32_t r = ' ';  // 0: the right half of the double-width character to its left
    // The terminal's colour number, -1 for its default; one of the 256 that stands for none of the
    // sixteen keeps its number, and a direct colour that is none of them is 0x1000000 + RGB.
    int fg = -1;
    int bg = -1;
    std::uint8_t attr = 0;  // the screen contract's bits: 1 reverse, 2 bold, 4 underline
    std::u32string more;    // what joined the character: marks, joiners, what they joined
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  VTEmulator(int cols, int rows);
  void zwjJoins(bool on) { zwjJoins_ = on; }

  void feed(std::string_view bytes);
  // resize is the window changing size: what the cells held is left to the program to redraw.
  void resize(int cols, int rows);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  const Cell& at(int x, int y) const { return cells_[y * cols_ + x]; }
  // row is one row as UTF-8, right halves left out, each cell with what joined it.
  std::string row(int y) const;

  int cursorX() const { return x_; }
  int cursorY() const { return y_; }
  // The private modes (CSI ? n h) set now: 25 the cursor shown, 1049 the alternate screen, 1 the
  // application cursor keys, 1000/1002/1006 the mouse, 2004 bracketed paste, 2026 a frame being
  // received (synchronized output), 1036/1039 Meta and Alt sending Esc.
  bool mode(int n) const { return modes_.contains(n); }
  bool keypadApplication() const { return keypad_; }
  int cursorShape() const { return shape_; }  // the last CSI n SP q; 0 the terminal's own
  // The kitty keyboard protocol's stack of flags (CSI > flags u pushes, CSI < n u pops), each
  // screen's its own as in kitty; and xterm's modifyOtherKeys level (CSI > 4 ; n m; 0 at first and
  // after CSI > 4 m).
  const std::vector<int>& keyboardStack() const { return kitty_[mode(1049) ? 1 : 0]; }
  int otherKeys() const { return otherKeys_; }

  const std::vector<std::string>& problems() const { return problems_; }

 private:
  void print(char32_t r);
  void csi(std::string_view params, std::string_view inter, char final);
  void sgr(std::string_view params);
  void privateCsi(char marker, std::string_view params, std::string_view inter, char final);
  void blankHalves(int x);
  Cell blank() const;
  Cell& cell(int x, int y) { return cells_[y * cols_ + x]; }

  int cols_, rows_;
  std::vector<Cell> cells_;
  int x_ = 0, y_ = 0;
  bool wrapNext_ = false;  // the last column was written: the next character wraps
  // The cell written last, while the cursor has not been moved since: what joins goes there.
  int lastX_ = -1, lastY_ = -1;
  bool afterJoiner_ = false;
  bool zwjJoins_ = false;
  Cell pen_;  // the current rendition (its r unused)
  std::set<int> modes_{25};
  bool keypad_ = false;
  int shape_ = 0;
  std::vector<int> kitty_[2];  // the main screen's stack, the alternate screen's
  int otherKeys_ = 0;
  std::string pending_;  // an escape sequence or a UTF-8 character cut at the end of a feed
  std::vector<std::string> problems_;
};

}  // namespace testsupport
