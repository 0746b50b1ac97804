/*
 * Splits a terminal byte stream into printable characters, control bytes and escape sequences, and
 * applies each to a cell grid stored row by row. feed drives everything: print receives
 * characters, and csi parses parameters, then moves the cursor, erases, or hands colours to sgr.
 * These share the cursor, the pending-wrap flag and the pen, whose colours go into both printed
 * and erased cells. Bytes that do not yet form a whole unit stay in pending_ for the next feed.
 */
#include "wincheck/vtscreen.h"

#include <algorithm>

#include "base/utf8.h"

namespace wincheck {

screen::Color pcColor(int terminal) {
  static constexpr screen::Color swap[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // The table swaps bits 0 and 2, the red and blue bits, and keeps bits 1 and 3: 12 (1100) becomes
  // 9 (1001). The mask keeps the index inside the table.
  return swap[terminal & 15];
}

vtScreen::vtScreen(int w, int h, std::function<int(char32_t)> width)
    : w_(w),
      h_(h),
      width_(std::move(width)),
      grid_(std::size_t(w) * h, screen::Cell{' ', screen::ColorDefault, screen::ColorDefault, 0}) {}

void vtScreen::resize(int w, int h) {
  std::vector<screen::Cell> g(std::size_t(w) * h,
                              screen::Cell{' ', screen::ColorDefault, screen::ColorDefault, 0});
  // Cells are copied by coordinate because the row stride changes: going from width 10 to 8, cell
  // (2, 1) moves from index 12 to 10. This needs the old w_ and h_, so they are updated only
  // afterwards.
  for (int y = 0; y < std::min(h, h_); ++y)
    for (int x = 0; x < std::min(w, w_); ++x)
      g[y * w + x] = grid_[y * w_ + x];
  grid_ = std::move(g);
  w_ = w;
  h_ = h;
  cx_ = std::min(cx_, w - 1);
  cy_ = std::min(cy_, h - 1);
  wrap_ = false;
}

void vtScreen::clear(int from, int to) {
  // Blanks take the pen's colours but not its attributes, so erasing under reverse or underline
  // leaves plain cells.
  screen::Cell blank{' ', pen_.Fg, pen_.Bg, 0};
  std::fill(grid_.begin() + from, grid_.begin() + to, blank);
}

void vtScreen::scroll() {
  // Moves the rows up by one and leaves the cursor alone; callers set cy_ back to the last row.
  std::move(grid_.begin() + w_, grid_.end(), grid_.begin());
  clear((h_ - 1) * w_, h_ * w_);
}

void vtScreen::print(char32_t r) {
  const int n = std::clamp(width_(r), 1, 2);
  // A wide character is never split across rows: at column 9 of 10, 9 + 2 > 10, so it starts the
  // next row and column 9 keeps its old cell.
  if (wrap_ || cx_ + n > w_) {
    cx_ = 0;
    if (++cy_ == h_) {
      scroll();
      cy_ = h_ - 1;
    }
  }
  wrap_ = false;
  screen::Cell c = pen_;
  c.R = static_cast<std::int32_t>(r);
  grid_[cy_ * w_ + cx_] = c;
  if (n == 2) {
    c.R = 0;
    grid_[cy_ * w_ + cx_ + 1] = c;
  }
  cx_ += n;
  // The cursor stays on the last column and the wrap waits for another character, so filling the
  // bottom right cell does not scroll.
  if (cx_ >= w_) {
    cx_ = w_ - 1;
    wrap_ = true;
  }
}

void vtScreen::sgr(const std::vector<int>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = std::max(p[i], 0);  // an empty parameter is 0
    if (v == 0) {
      pen_ = {' ', screen::ColorDefault, screen::ColorDefault, 0};
    } else if (v == 1) {
      pen_.Attr |= screen::AttrBold;
    } else if (v == 4) {
      pen_.Attr |= screen::AttrUnderline;
    } else if (v == 7) {
      pen_.Attr |= screen::AttrReverse;
    } else if (v == 22) {
      pen_.Attr &= ~screen::AttrBold;
    } else if (v == 24) {
      pen_.Attr &= ~screen::AttrUnderline;
    } else if (v == 27) {
      pen_.Attr &= ~screen::AttrReverse;
    } else if (v >= 30 && v <= 37) {
      pen_.Fg = pcColor(v - 30);
    } else if (v >= 90 && v <= 97) {
      pen_.Fg = pcColor(v - 90 + 8);
    } else if (v >= 40 && v <= 47) {
      pen_.Bg = pcColor(v - 40);
    } else if (v >= 100 && v <= 107) {
      pen_.Bg = pcColor(v - 100 + 8);
    } else if (v == 39) {
      pen_.Fg = screen::ColorDefault;
    } else if (v == 49) {
      pen_.Bg = screen::ColorDefault;
    } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      // 256-colour form: only its first sixteen colours can come from this program.
      const screen::Color c = p[i + 2] < 16 ? pcColor(p[i + 2]) : screen::ColorDefault;
      (v == 38 ? pen_.Fg : pen_.Bg) = c;
      // Passes over the 5 and the colour number; otherwise the 1 in 38;5;1 would also be read as
      // bold.
      i += 2;
    }
  }
}

void vtScreen::csi(std::string_view params, char final, bool priv, bool space) {
  std::vector<int> p;
  // -1 marks an empty parameter: "5;;7" gives 5, -1, 7. The push after the loop means p has at
  // least one entry, which the p[0] reads below rely on.
  int cur = -1;
  for (char ch : params) {
    if (ch >= '0' && ch <= '9') {
      cur = (cur < 0 ? 0 : cur * 10) + (ch - '0');
    } else if (ch == ';') {
      p.push_back(cur);
      cur = -1;
    }
  }
  p.push_back(cur);
  // Zero counts as missing too, so ESC [ 0 A moves up one row.
  auto arg = [&](std::size_t i, int def) { return i < p.size() && p[i] > 0 ? p[i] : def; };
  if (space) {
    if (final == 'q') shape_ = std::max(p[0], 0);
    return;
  }
  if (priv) {
    for (int mode : p) {
      if (mode == 25) shown_ = final == 'h';
      if (mode == 1049 || mode == 47 || mode == 1047) {
        // The pen is reset before clear, which blanks in the pen's colours. Entering and leaving
        // the alternate screen both blank this single grid; no earlier contents are restored.
        pen_ = {' ', screen::ColorDefault, screen::ColorDefault, 0};
        clear(0, w_ * h_);
      }
    }
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      // Parameters count from 1, cells from 0; on a 10 by 3 grid, 99;99 lands on column 9, row 2.
      cy_ = std::clamp(arg(0, 1) - 1, 0, h_ - 1);
      cx_ = std::clamp(arg(1, 1) - 1, 0, w_ - 1);
      wrap_ = false;
      break;
    case 'A':
      cy_ = std::max(cy_ - arg(0, 1), 0);
      wrap_ = false;
      break;
    case 'B':
      cy_ = std::min(cy_ + arg(0, 1), h_ - 1);
      wrap_ = false;
      break;
    case 'C':
      cx_ = std::min(cx_ + arg(0, 1), w_ - 1);
      wrap_ = false;
      break;
    case 'D':
      cx_ = std::max(cx_ - arg(0, 1), 0);
      wrap_ = false;
      break;
    case 'G':
      cx_ = std::clamp(arg(0, 1) - 1, 0, w_ - 1);
      wrap_ = false;
      break;
    case 'd':
      cy_ = std::clamp(arg(0, 1) - 1, 0, h_ - 1);
      wrap_ = false;
      break;
    case 'J': {
      const int at = cy_ * w_ + cx_, mode = std::max(p[0], 0);
      if (mode == 0) clear(at, w_ * h_);
      // The end is exclusive, so + 1 includes the cursor's own cell.
      if (mode == 1) clear(0, at + 1);
      if (mode >= 2) clear(0, w_ * h_);
      break;
    }
    case 'K': {
      const int row = cy_ * w_, mode = std::max(p[0], 0);
      if (mode == 0) clear(row + cx_, row + w_);
      if (mode == 1) clear(row, row + cx_ + 1);
      if (mode == 2) clear(row, row + w_);
      break;
    }
    case 'X':
      // The count stops at the row's end: 5 cells from column 8 of 10 blanks only two.
      clear(cy_ * w_ + cx_, cy_ * w_ + std::min(cx_ + arg(0, 1), w_));
      break;
    case 'm':
      sgr(p);
      break;
    default:
      break;  // scrolling regions, reports and the like: not sent by these programs
  }
}

void vtScreen::feed(std::string_view bytes) {
  pending_.append(bytes);
  // s points into pending_, so pending_ must not change until the loop is done.
  std::string_view s = pending_;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == 0x1B) {
      // Breaking with i still on the ESC keeps the whole sequence for the next feed.
      if (i + 1 >= s.size()) break;
      const char k = s[i + 1];
      if (k == '[') {
        std::size_t j = i + 2;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E))
          ++j;
        if (j >= s.size()) break;
        std::string_view body = s.substr(i + 2, j - i - 2);
        const bool priv = !body.empty() && body[0] == '?';
        const bool space = body.find(' ') != std::string_view::npos;
        csi(priv ? body.substr(1) : body, s[j], priv, space);
        i = j + 1;
      } else if (k == ']') {
        // An operating-system command (the title, the clipboard) ends with BEL or ESC \.
        std::size_t j = i + 2;
        // An ESC ends the command only once the byte after it has arrived, since both are consumed
        // together.
        while (j < s.size() && s[j] != '\a' && !(s[j] == 0x1B && j + 1 < s.size()))
          ++j;
        if (j >= s.size()) break;
        i = j + (s[j] == '\a' ? 1 : 2);
      } else if (k == '(' || k == ')') {
        if (i + 2 >= s.size()) break;
        i += 3;  // character set designation
      } else {
        i += 2;  // ESC = and ESC > (keypad modes), ESC 7 and ESC 8 and the like
      }
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      if (b == '\r') cx_ = 0, wrap_ = false;
      if (b == '\n' && ++cy_ == h_) scroll(), cy_ = h_ - 1;
      if (b == '\b' && cx_ > 0) --cx_, wrap_ = false;
      ++i;
      continue;
    }
    if (b >= 0x80) {
      // A sequence cut at the end of this piece waits for the next one.
      const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (i + need > s.size()) break;
    }
    const auto d = base::utf8::decodeOne(s, i);
    print(d.r);
    i += d.len;
  }
  pending_.erase(0, i);
}

}  // namespace wincheck
