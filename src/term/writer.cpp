#include "term/writer.h"

#include <array>

#include "base/utf8.h"

namespace term {

int mapColor(screen::Color c) {
  // PC order (blue before red) to ANSI order (red before blue), both in dark and bright halves.
  static constexpr std::array<int, 16> ansi = {0, 4,  2,  6,  1, 5,  3,  7,
                                               8, 12, 10, 14, 9, 13, 11, 15};
  return ansi[c % 16];
}

escWriter::escWriter(const Terminfo& ti, screen::Caps caps)
    : caps_(caps),
      civis_(ti.string("civis")),
      cnorm_(ti.string("cnorm")),
      sgr0_(ti.string("sgr0")),
      clear_(ti.string("clear")),
      cup_(ti.string("cup")),
      bold_(ti.string("bold")),
      smul_(ti.string("smul")),
      rev_(ti.string("rev")),
      setaf_(ti.string("setaf")),
      setab_(ti.string("setab")) {}

void escWriter::begin() {
  out_.clear();
  track_ = {0, 0, 255};
  out_ += civis_;
}

void escWriter::clearScreen() {
  out_ += sgr0_;
  out_ += clear_;
}

void escWriter::moveTo(std::intptr_t row, std::intptr_t col) {
  const std::int64_t p[] = {row, col};
  appendTParm(out_, cup_, p);
}

void escWriter::color(const std::string& cap, screen::Color c) {
  if (c == screen::ColorDefault) return;
  int n = mapColor(c);
  if (caps_.Colors < 16) n &= 7;  // bright colours fall to their dark partners
  const std::int64_t p[] = {n};
  appendTParm(out_, cap, p);
}

void escWriter::style(const screen::Cell& c) {
  out_ += sgr0_;
  if (c.Attr & screen::AttrBold) out_ += bold_;
  if (c.Attr & screen::AttrUnderline) out_ += smul_;
  if (c.Attr & screen::AttrReverse) out_ += rev_;
  if (caps_.Colors <= 0) return;
  color(setaf_, c.Fg);
  color(setab_, c.Bg);
}

void escWriter::put(const screen::Cell& c) {
  rendition r{c.Fg, c.Bg, c.Attr};
  if (caps_.Colors <= 0) r.fg = r.bg = 0;
  if (r != track_) {
    style(c);
    track_ = r;
  }
  char32_t ch = static_cast<char32_t>(c.R);
  // Control characters would act on the terminal instead of being shown, C1 ones included (some
  // terminals take U+009B as CSI); surrogates and values beyond Unicode have no UTF-8 form.
  bool shown = c.R >= 32 && !(c.R >= 127 && c.R < 160) && !(c.R >= 0xD800 && c.R <= 0xDFFF) &&
               c.R <= 0x10FFFF;
  if (!shown) {
    out_ += '?';
  } else if (ch < 128) {
    out_ += static_cast<char>(ch);
  } else {
    base::utf8::append(out_, ch);
  }
}

void escWriter::endCells() {
  if (track_ != rendition{0, 0, 0}) out_ += sgr0_;
}

void escWriter::cursor(std::intptr_t x, std::intptr_t y, screen::Cursor shape, bool shapes,
                       screen::Cursor& sentShape) {
  if (shape == screen::CursorHidden) return;
  moveTo(y, x);
  if (shapes && shape != sentShape) {
    out_ += shape == screen::CursorBlock ? "\33[1 q" : "\33[3 q";  // blinking block, underline
    sentShape = shape;
  }
  out_ += cnorm_;
}

}  // namespace term
