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

std::uint32_t classicRGB(screen::Color c) {
  static constexpr std::array<std::uint32_t, 16> rgb = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return rgb[c % 16];
}

namespace {

// The xterm layout of colours 16 to 255: a 6x6x6 cube on these levels, then 24 greys.
constexpr std::array<int, 6> cubeLevels = {0, 95, 135, 175, 215, 255};

std::uint32_t rgbOf256(int n) {
  if (n >= 232) {
    const std::uint32_t g = static_cast<std::uint32_t>(8 + 10 * (n - 232));
    return g << 16 | g << 8 | g;
  }
  n -= 16;
  return static_cast<std::uint32_t>(cubeLevels[n / 36] << 16 | cubeLevels[n / 6 % 6] << 8 |
                                    cubeLevels[n % 6]);
}

int distance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int sh : {16, 8, 0}) {
    const int x = static_cast<int>(a >> sh & 255) - static_cast<int>(b >> sh & 255);
    d += x * x;
  }
  return d;
}

constexpr std::uint32_t red(std::uint32_t v) {
  return v >> 16 & 255;
}
constexpr std::uint32_t green(std::uint32_t v) {
  return v >> 8 & 255;
}
constexpr std::uint32_t blue(std::uint32_t v) {
  return v & 255;
}

}  // namespace

int nearest256(screen::Color c) {
  // Worked out once: sixteen searches of 240 colours each.
  static const std::array<int, 16> table = [] {
    std::array<int, 16> t{};
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t want = classicRGB(static_cast<screen::Color>(i));
      int best = 16;
      for (int n = 17; n < 256; ++n)
        if (distance(rgbOf256(n), want) < distance(rgbOf256(best), want)) best = n;
      t[static_cast<std::size_t>(i)] = best;
    }
    return t;
  }();
  return table[c % 16];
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
      rev_(ti.string("rev")) {
  const std::string sync = ti.string("Sync");
  const std::int64_t on[] = {1}, off[] = {2};
  appendTParm(syncOn_, sync, on);
  appendTParm(syncOff_, sync, off);
  const std::string setaf = ti.string("setaf"), setab = ti.string("setab");
  const std::string setrgbf = ti.string("setrgbf"), setrgbb = ti.string("setrgbb");
  for (std::size_t c = 0; c < 16; ++c) {
    fgSeq_[c] = colorSeq(setaf, setrgbf, static_cast<screen::Color>(c));
    bgSeq_[c] = colorSeq(setab, setrgbb, static_cast<screen::Color>(c));
  }
}

void escWriter::begin() {
  out_.clear();
  track_ = {0, 0, 255};
  out_ += syncOn_;
  out_ += civis_;
}

void escWriter::end() {
  out_ += syncOff_;
}

void escWriter::clearScreen() {
  out_ += sgr0_;
  out_ += clear_;
}

void escWriter::moveTo(std::intptr_t row, std::intptr_t col) {
  const std::int64_t p[] = {row, col};
  appendTParm(out_, cup_, p);
}

std::string escWriter::colorSeq(const std::string& cap, const std::string& rgbCap,
                                screen::Color c) const {
  std::string out;
  // Where the terminal shows colours beyond the user's palette, the classic values are drawn, so
  // that what the editor shows does not hang on a palette whose grey may be near white.
  if (caps_.Colors >= screen::ColorsDirect && !rgbCap.empty()) {
    const std::uint32_t v = classicRGB(c);
    const std::int64_t p[] = {red(v), green(v), blue(v)};
    appendTParm(out, rgbCap, p);
    return out;
  }
  int n = caps_.Colors >= screen::Colors256 ? nearest256(c) : mapColor(c);
  if (caps_.Colors < 16) n &= 7;  // bright colours fall to their dark partners
  const std::int64_t p[] = {n};
  appendTParm(out, cap, p);
  return out;
}

void escWriter::style(const screen::Cell& c) {
  out_ += sgr0_;
  if (c.Attr & screen::AttrBold) out_ += bold_;
  if (c.Attr & screen::AttrUnderline) out_ += smul_;
  if (c.Attr & screen::AttrReverse) out_ += rev_;
  if (caps_.Colors <= 0) return;
  // The default colour selects none.
  if (c.Fg != screen::ColorDefault) out_ += fgSeq_[c.Fg % 16];
  if (c.Bg != screen::ColorDefault) out_ += bgSeq_[c.Bg % 16];
}

void escWriter::put(const screen::Cell& c) {
  // Most cells of a frame: a plain character in the rendition of the one before.
  if (c.R >= 32 && c.R < 127 && c.Attr == track_.attr &&
      (caps_.Colors <= 0 || (c.Fg == track_.fg && c.Bg == track_.bg))) {
    out_.push_back(static_cast<char>(c.R));
    return;
  }
  rendition r{c.Fg, c.Bg, c.Attr};
  if (caps_.Colors <= 0) r.fg = r.bg = 0;
  if (r != track_) {
    style(c);
    track_ = r;
  }
  // Control characters would act on the terminal instead of being shown, C1 ones included (some
  // terminals take U+009B as CSI); surrogates and values beyond Unicode have no UTF-8 form.
  auto one = [this](char32_t ch) {
    const auto v = static_cast<std::int32_t>(ch);
    const bool shown =
        v >= 32 && !(v >= 127 && v < 160) && !(v >= 0xD800 && v <= 0xDFFF) && v <= 0x10FFFF;
    if (!shown) {
      out_ += '?';
    } else if (ch < 128) {
      out_ += static_cast<char>(ch);
    } else {
      base::utf8::append(out_, ch);
    }
  };
  if (!screen::IsCluster(c.R)) return one(static_cast<char32_t>(c.R));
  // A cluster goes out whole, in one rendition, for the terminal to lay out as one character.
  for (char32_t ch : screen::ClusterText(c.R))
    one(ch);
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
