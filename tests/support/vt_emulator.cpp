/*
 * Bytes enter through feed, which splits them into escape sequences, control bytes and characters
 * and hands them to csi and print; csi passes renditions to sgr and marked sequences to
 * privateCsi. print writes cells at x_ and y_ in the rendition sgr left in pen_. A sequence or
 * character cut off at the end of a feed waits in pending_ and is read again from its start with
 * the next bytes. What is not expected adds a line to problems_ and the reading goes on, so one
 * run can show several problems.
 */
#include "support/vt_emulator.h"

#include <algorithm>
#include <charconv>

#include "base/grapheme.h"
#include "base/utf8.h"
#include "base/width.h"

namespace testsupport {

namespace {

// An absent field is kept as -1 so that each caller can put its own default there: "5;;7" gives 5,
// -1, 7 and an empty string gives a single -1. The list is therefore never empty, and callers read
// n[0] without checking. A number too large for an int stays -1 as well, since from_chars leaves v
// alone when it fails.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  std::size_t i = 0;
  for (;;) {
    std::size_t j = params.find(';', i);
    std::string_view f = params.substr(i, j == std::string_view::npos ? j : j - i);
    int v = -1;  // absent
    if (!f.empty()) std::from_chars(f.data(), f.data() + f.size(), v);
    out.push_back(v);
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return out;
}

// The colour numbers a terminal takes the PC palette's colours for, in that palette's order.
constexpr int pcToTerminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// The classic values of those colours, and the colours of the 256 nearest to them.
constexpr int classic[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int nearest[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                             240, 63, 83, 87, 203, 207, 227, 231};

// For example 124 stands at index 4 of nearest, and pcToTerminal[4] is 1. A number that is not in
// the table, such as 0 to 15, comes back as it is.
int from256(int n) {
  for (int i = 0; i < 16; ++i)
    if (nearest[i] == n) return pcToTerminal[i];
  return n;
}

// 170, 85, 0 packs to 0xAA5500, index 6 of classic, and so becomes colour 3. The added 0x1000000
// keeps other direct colours apart from palette numbers: 0x000005 becomes 0x1000005, not 5.
int fromRGB(int r, int g, int b) {
  const int v = r << 16 | g << 8 | b;
  for (int i = 0; i < 16; ++i)
    if (classic[i] == v) return pcToTerminal[i];
  return 0x1000000 + v;
}

std::string hex(char32_t r) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (int sh = 20; sh >= 0; sh -= 4)
    if ((r >> sh) || sh < 16) s += d[(r >> sh) & 15];
  return "U+" + s;
}

}  // namespace

VTEmulator::VTEmulator(int cols, int rows)
    : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols * rows)) {}

// The cursor is pulled inside the new window because cell() checks no bounds. The pending wrap and
// the character to join belong to the old cells, so both are dropped; the pen and the modes stay.
void VTEmulator::resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  cells_.assign(static_cast<std::size_t>(cols * rows), Cell{});
  x_ = std::min(x_, cols - 1);
  y_ = std::min(y_, rows - 1);
  wrapNext_ = false;
  lastX_ = -1;
}

// An erased cell keeps the pen's background but not its foreground or attributes, so erasing with
// a blue background set leaves blue blanks.
VTEmulator::Cell VTEmulator::blank() const {
  Cell c = pen_;
  c.r = ' ';
  c.fg = -1;
  c.attr = 0;
  c.more.clear();
  return c;
}

std::string VTEmulator::row(int y) const {
  std::string s;
  for (int x = 0; x < cols_; ++x) {
    if (at(x, y).r == 0) continue;
    base::utf8::append(s, at(x, y).r);
    for (char32_t r : at(x, y).more)
      base::utf8::append(s, r);
  }
  return s;
}

void VTEmulator::feed(std::string_view in) {
  std::string data = pending_;
  data.append(in);
  pending_.clear();
  std::size_t i = 0;
  while (i < data.size()) {
    const unsigned char b = data[i];
    if (b == 27) {
      if (i + 1 >= data.size()) {
        pending_ = data.substr(i);
        return;
      }
      const char k = data[i + 1];
      if (k == '[') {
        std::size_t j = i + 2;
        while (j < data.size() && data[j] >= 0x30 && data[j] <= 0x3F)
          ++j;
        const std::size_t p = j;
        while (j < data.size() && data[j] >= 0x20 && data[j] <= 0x2F)
          ++j;
        if (j >= data.size()) {
          pending_ = data.substr(i);
          return;
        }
        csi(std::string_view(data).substr(i + 2, p - i - 2),
            std::string_view(data).substr(p, j - p), data[j]);
        i = j + 1;
      } else if (k == '=' || k == '>') {
        keypad_ = k == '=';
        i += 2;
      } else if (k == 'P' || k == ']' || k == '_' || k == '^') {
        // A control string runs to the string terminator (ESC \), or for OSC to a BEL as well.
        std::size_t j = i + 2;
        while (j < data.size() && data[j] != 27 && !(k == ']' && data[j] == 7))
          ++j;
        if (j < data.size() && data[j] == 7) {
          i = j + 1;
          continue;
        }
        // This holds when no ESC was found and also when ESC is the last byte so far, as its
        // backslash may come with the next feed.
        if (j + 1 >= data.size()) {
          pending_ = data.substr(i);
          return;
        }
        if (data[j + 1] != '\\') problems_.push_back("a control string broken off by ESC");
        // When something other than a backslash follows, i stops at the ESC itself, which is then
        // read again as the start of a new sequence.
        i = data[j + 1] == '\\' ? j + 2 : j;
      } else {
        problems_.push_back("unknown escape ESC " + std::string(1, k));
        i += 2;
      }
      continue;
    }
    if (b < 32 || b == 127) {
      // The screen writes no control characters: each one moves the cursor or rings a bell.
      problems_.push_back("control byte " + std::to_string(b));
      if (b == '\r') x_ = 0, wrapNext_ = false;
      lastX_ = -1;
      if (b == '\n' && y_ + 1 < rows_) ++y_;
      ++i;
      continue;
    }
    if (b >= 0x80) {
      // The first byte tells the length: 0xE2 asks for 3 bytes, so with only 2 there the character
      // waits for the next feed. A stray continuation byte counts as 1 and goes to the decoder at
      // once.
      const std::size_t want = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (i + want > data.size()) {
        pending_ = data.substr(i);
        return;
      }
    }
    const auto d = base::utf8::decodeOne(data, i);
    if (!d.ok) problems_.push_back("malformed UTF-8");
    print(d.r);
    i += d.len;
  }
}

// This must run before print stores the new cell, while the old contents still tell which
// neighbour belongs to the character being overwritten.
void VTEmulator::blankHalves(int x) {
  // Writing over one half of a double-width character erases the whole of it.
  Cell& c = cell(x, y_);
  if (c.r == 0 && x > 0) {
    cell(x - 1, y_).r = ' ';
    cell(x - 1, y_).more.clear();
  }
  if (c.r != 0 && x + 1 < cols_ && cell(x + 1, y_).r == 0) cell(x + 1, y_).r = ' ';
}

void VTEmulator::print(char32_t r) {
  const base::unicode::charInfo info = base::unicode::infoOf(r);
  // With zwjJoins_ on, the character after U+200D goes into the same cell even if it is wide. It
  // then clears afterJoiner_, so the one after it starts a new cell unless another joiner comes
  // between.
  const bool joined = info.columns() == 0 || (zwjJoins_ && afterJoiner_);
  if (base::unicode::invisibleKind(r) == base::unicode::invisible::format &&
      info.cls() == base::unicode::breakClass::control) {
    problems_.push_back("format character " + hex(r) + " written");
  }
  if (joined) {
    // It joins the character just written and moves nothing.
    if (lastX_ < 0) {
      problems_.push_back("zero-width " + hex(r) + " with no character to join");
    } else {
      cell(lastX_, lastY_).more.push_back(r);
    }
    afterJoiner_ = r == 0x200D;
    return;
  }
  afterJoiner_ = false;
  const int w = base::unicode::isWide(r) ? 2 : 1;
  // Filling the last column leaves the cursor there, and only the next character wraps. In 80
  // columns a narrow character at x_ 79 fits and sets wrapNext_, while a wide one would need 81
  // and wraps at once. Nothing scrolls: on the last row the text starts over on that same row.
  if (wrapNext_ || x_ + w > cols_) {
    problems_.push_back("a row ran over its end at row " + std::to_string(y_ + 1));
    x_ = 0;
    if (y_ + 1 < rows_) ++y_;
    wrapNext_ = false;
  }
  blankHalves(x_);
  if (w == 2) blankHalves(x_ + 1);
  Cell c = pen_;
  c.r = r;
  c.more.clear();
  cell(x_, y_) = c;
  if (w == 2) {
    c.r = 0;
    cell(x_ + 1, y_) = c;
  }
  lastX_ = x_;
  lastY_ = y_;
  x_ += w;
  if (x_ >= cols_) {
    x_ = cols_ - 1;
    wrapNext_ = true;
  }
}

void VTEmulator::csi(std::string_view params, std::string_view inter, char final) {
  // What moves the cursor or erases ends the character being written; a rendition does not.
  if (final != 'm') {
    lastX_ = -1;
    afterJoiner_ = false;
  }
  const std::string seq = "CSI " + std::string(params) + std::string(inter) + final;
  if (inter == " " && final == 'q') {
    auto n = numbers(params);
    shape_ = n[0] < 0 ? 0 : n[0];
    return;
  }
  // The h and l forms of CSI ? are left out here because they set and clear modes_ further down.
  if (!params.empty() && (params[0] == '>' || params[0] == '<' ||
                          (params[0] == '?' && final != 'h' && final != 'l'))) {
    return privateCsi(params[0], params.substr(1), inter, final);
  }
  if (inter == "$" && final == 'p') return;  // a mode asked after, not changed
  if (!inter.empty()) {
    problems_.push_back("unknown " + seq);
    return;
  }
  if (!params.empty() && params[0] == '?') {
    auto n = numbers(params.substr(1));
    for (int m : n) {
      if (final == 'h') {
        modes_.insert(m);
      } else {
        modes_.erase(m);
      }
    }
    return;
  }
  auto n = numbers(params);
  switch (final) {
    case 'H': {
      // Positions count from 1, and 0 or an absent number means 1: CSI 5;10 H puts y_ at 4 and x_
      // at 9, and CSI H goes to the top left corner.
      const int row = n[0] < 1 ? 1 : n[0];
      const int col = n.size() < 2 || n[1] < 1 ? 1 : n[1];
      y_ = std::min(row, rows_) - 1;
      x_ = std::min(col, cols_) - 1;
      wrapNext_ = false;
      return;
    }
    case 'J':
      if (n[0] == 2) {
        for (auto& c : cells_)
          c = blank();
        return;
      }
      break;
    case 'K':
      if (n[0] <= 0) {
        for (int x = x_; x < cols_; ++x)
          cell(x, y_) = blank();
        return;
      }
      break;
    case 'm':
      sgr(params);
      return;
    case 'c':
      if (n[0] <= 0) return;  // the device attributes asked after
      break;
    default:
      break;
  }
  problems_.push_back("unknown " + seq);
}

void VTEmulator::privateCsi(char marker, std::string_view params, std::string_view inter,
                            char final) {
  const std::string seq =
      "CSI " + std::string(1, marker) + std::string(params) + std::string(inter) + final;
  auto n = numbers(params);
  // The stack is chosen by the screen in use when the sequence arrives, so flags pushed on the
  // alternate screen are out of reach of a pop sent after leaving it.
  auto& stack = kitty_[mode(1049) ? 1 : 0];
  if (!inter.empty()) {
    // CSI ? n $ p asks after a mode and changes nothing.
    if (!(marker == '?' && inter == "$" && final == 'p')) problems_.push_back("unknown " + seq);
    return;
  }
  if (marker == '>' && final == 'u') {
    stack.push_back(n[0] < 0 ? 0 : n[0]);
  } else if (marker == '<' && final == 'u') {
    for (int k = n[0] < 1 ? 1 : n[0]; k > 0 && !stack.empty(); --k)
      stack.pop_back();
  } else if (marker == '>' && final == 'm' && n[0] == 4) {
    otherKeys_ = n.size() < 2 || n[1] < 0 ? 0 : n[1];
  } else if (marker == '?' && (final == 'u' || final == 'm')) {
    // The keyboard flags or a key modifier setting asked after.
  } else {
    problems_.push_back("unknown " + seq);
  }
}

void VTEmulator::sgr(std::string_view params) {
  auto n = numbers(params);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int v = n[i] < 0 ? 0 : n[i];
    if (v == 0) {
      pen_.fg = pen_.bg = -1;
      pen_.attr = 0;
    } else if (v == 1) {
      pen_.attr |= 2;
    } else if (v == 4) {
      pen_.attr |= 4;
    } else if (v == 7) {
      pen_.attr |= 1;
    } else if (v >= 30 && v <= 37) {
      pen_.fg = v - 30;
    } else if (v >= 40 && v <= 47) {
      pen_.bg = v - 40;
    } else if (v >= 90 && v <= 97) {
      pen_.fg = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      pen_.bg = v - 100 + 8;
    } else if (v == 39) {
      pen_.fg = -1;
    } else if (v == 49) {
      pen_.bg = -1;
    } else if ((v == 38 || v == 48) && i + 2 < n.size() && n[i + 1] == 5) {
      (v == 38 ? pen_.fg : pen_.bg) = from256(n[i + 2]);
      // The colour's arguments are stepped over; otherwise the 5 and the index would be read as
      // renditions of their own.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < n.size() && n[i + 1] == 2) {
      (v == 38 ? pen_.fg : pen_.bg) = fromRGB(n[i + 2], n[i + 3], n[i + 4]);
      i += 4;
    } else {
      problems_.push_back("unknown rendition " + std::to_string(v));
    }
  }
}

}  // namespace testsupport
