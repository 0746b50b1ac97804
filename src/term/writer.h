// The escape writer: turns "move here", "this cell" and "the cursor like this" into the control
// sequences of a terminal description, remembering the rendition it last sent so that runs of
// cells in one style share one. It knows nothing of grids; the diffing decides what to write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/screen.h"
#include "term/terminfo.h"

namespace term {

class escWriter {
 public:
  // The capability strings are copied: a writer lives as long as its screen.
  escWriter(const Terminfo& ti, screen::Caps caps);

  // begin starts a frame: the buffer is emptied, the terminal told to show nothing of the frame
  // before its end, the cursor hidden while cells are written, and the tracked rendition made one
  // that no cell has, so the first cell always sends its own. end closes the frame.
  void begin();
  void end();
  // clearScreen resets the rendition and erases the terminal.
  void clearScreen();
  // moveTo puts the terminal's cursor at a zero-based row and column.
  void moveTo(std::intptr_t row, std::intptr_t col);
  // put writes one cell, after its rendition if that differs from the tracked one.
  void put(const screen::Cell& c);
  // endCells resets the rendition unless it is already the terminal's plain one.
  void endCells();
  // cursor shows the cursor at (x, y) in its shape, or leaves it hidden; shape sequences are
  // sent only when shapes is set and the shape differs from sentShape, which is then updated.
  void cursor(std::intptr_t x, std::intptr_t y, screen::Cursor shape, bool shapes,
              screen::Cursor& sentShape);
  // style appends one cell's rendition: attributes, then the colours the terminal can show.
  void style(const screen::Cell& c);

  const std::string& bytes() const { return out_; }

 private:
  struct rendition {
    screen::Color fg = 0, bg = 0;
    screen::Attr attr = 0;
    friend bool operator==(const rendition&, const rendition&) = default;
  };
  // colorSeq: the sequence that selects colour c with cap (or rgbCap), worked out once.
  std::string colorSeq(const std::string& cap, const std::string& rgbCap, screen::Color c) const;

  screen::Caps caps_;
  std::string civis_, cnorm_, sgr0_, clear_, cup_, bold_, smul_, rev_, syncOn_, syncOff_;
  // The sequences for the sixteen colours, as foreground and as background: a frame's renditions
  // are looked up, never expanded.
  std::array<std::string, 16> fgSeq_, bgSeq_;
  std::string out_;
  rendition track_;
};

// mapColor turns a colour of the PC palette into the terminal's number for it.
int mapColor(screen::Color c);
// classicRGB is the colour's classic value, 0xRRGGBB; nearest256 the colour of the 256-colour
// cube or grey ramp (16 to 255, never the user's own 0 to 15) that comes closest to it.
std::uint32_t classicRGB(screen::Color c);
int nearest256(screen::Color c);

}  // namespace term
