#include "editor/core/wrap.h"

#include <algorithm>

#include "editor/core/text.h"

namespace editor {

namespace {

// How far before its first column a stretch looks for a blank to begin after, so that a word
// there is not cut.
constexpr int seamReach = 256;
// More than a row can reach past its edge (its first character, a tab of up to 99 columns or a
// cluster of 32 code points, goes in whatever its width) and a stretch's start before its column.
constexpr int slack = 512;
// Lines remembered; a frame asks about the cursor's line, the top row's and their neighbours.
constexpr std::size_t memoLines = 8;
constexpr std::size_t memoStretches = 3;

bool blank(char32_t r) {
  return r == U' ' || r == U'\t';
}

}  // namespace

pieceWalk::pieceWalk(const Line& line, std::size_t from, int col, int tabStop)
    : line_(line), tabStop_(tabStop), at_(from), col_(col) {
  enter(from);
}

void pieceWalk::enter(std::size_t from) {
  walk_.reset();
  bytes_ = {};
  if (from >= line_.size()) return;
  flat_ = line_;
  base_ = 0;
  if (line_.rope()) {
    const Line::Piece p = line_.piece(line_.pieceOf(from));
    flat_ = *p.text;
    base_ = p.start;
  }
  end_ = base_ + flat_.size();
  bytes_ = flat_.narrow();
  if (bytes_.empty()) walk_.emplace(flat_, from - base_, col_, tabStop_);
}

bool pieceWalk::next(clusterWalk::cluster& c) {
  const std::size_t n = line_.size();
  if (at_ >= n) return false;
  if (at_ >= end_) enter(at_);
  // The last code point of a piece that another follows may begin a cluster that goes on into
  // the next piece.
  const bool seam = end_ < n;
  if (!bytes_.empty() && !(seam && at_ + 1 == end_)) {
    // Below U+0100 each code point is a character of its own, a column wide but for the tab.
    lead_ = static_cast<unsigned char>(bytes_[at_ - base_]);
    c = {at_, at_ + 1, col_, lead_ == U'\t' ? tabWidth(col_, tabStop_) : 1};
  } else if (walk_ && walk_->next(c) && !(seam && base_ + c.to == end_)) {
    c.from += base_;
    c.to += base_;
    lead_ = flat_[c.from - base_];
  } else {
    clusterWalk whole(line_, at_, col_, tabStop_);
    whole.next(c);
    lead_ = line_[c.from];
    at_ = c.to;
    col_ = c.col + c.width;
    enter(at_);
    return true;
  }
  at_ = c.to;
  col_ = c.col + c.width;
  return true;
}

std::shared_ptr<wrapMemo::entry> wrapMemo::find(const Line& line, int width, int tabStop) {
  const base::unicode::clusterLayout& how = clusterLayout();
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    const entry& e = *lines_[k];
    if (e.width == width && e.tabStop == tabStop && e.how == how && e.line.sameStorage(line)) {
      std::rotate(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(k),
                  lines_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return lines_.front();
    }
  }
  auto e = std::make_shared<entry>();
  e->line = line;
  e->width = width;
  e->tabStop = tabStop;
  e->how = how;
  lines_.insert(lines_.begin(), e);
  if (lines_.size() > memoLines) lines_.pop_back();
  return e;
}

lineRows::lineRows(const Line& line, int width, int tabStop, wrapMemo* memo)
    : line_(line), width_(std::max(width, 1)), tabStop_(tabStop), shared_(memo) {}

wrapMemo::entry& lineRows::memo() const {
  if (!entry_) {
    if (shared_) {
      entry_ = shared_->find(line_, width_, tabStop_);
    } else {
      entry_ = std::make_shared<wrapMemo::entry>();
    }
  }
  return *entry_;
}

int lineRows::lineCols() const {
  wrapMemo::entry& e = memo();
  if (!e.cols) e.cols = lineWidth(line_, tabStop_);
  return *e.cols;
}

// Stretch m (from 1) begins after the last blank of the seamReach columns before its column,
// or else with the character that covers that column; none when the text ends before it.
std::optional<lineRows::point> lineRows::seam(int m) const {
  wrapMemo::entry& e = memo();
  for (const auto& [k, at] : e.seams)
    if (k == m) return at;
  const long target = static_cast<long>(m) * stretchCols;
  std::optional<point> found;
  const auto [i0, c0] = colIndex(line_, static_cast<int>(target - seamReach), tabStop_);
  if (static_cast<std::size_t>(i0) < line_.size()) {
    clusterWalk walk(line_, static_cast<std::size_t>(i0), c0, tabStop_);
    clusterWalk::cluster k;
    std::optional<point> after;
    while (walk.next(k)) {
      if (k.col + k.width > target) {
        found = after ? *after : point{k.from, k.col};
        break;
      }
      if (blank(line_[k.from])) after = point{k.to, k.col + k.width};
    }
  }
  e.seams.emplace_back(m, found);
  return found;
}

int lineRows::stretchOf(int col, point& start) const {
  int m = col / stretchCols;
  // The next stretch may begin a little before its first column.
  if (static_cast<long>(m + 1) * stretchCols - col <= seamReach + slack) {
    if (const auto s = seam(m + 1); s && s->col <= col) {
      start = *s;
      return m + 1;
    }
  }
  for (; m > 0; --m) {
    if (const auto s = seam(m); s && s->col <= col) {
      start = *s;
      return m;
    }
  }
  start = {};
  return 0;
}

wrapRow lineRows::layRow(std::size_t from, int col, std::size_t limit) const {
  wrapRow r;
  r.from = r.to = from;
  r.col = r.end = col;
  const int edge = col + width_;
  std::optional<point> afterBlank;
  // take puts the character [i, to) of w columns in the row, unless the row is full. The first
  // character goes in whatever its width: a row holds at least one.
  auto take = [&](std::size_t i, std::size_t to, int w, bool isBlank) {
    if (r.end + w > edge && i > from) {
      if (afterBlank) {
        r.to = afterBlank->i;
        r.end = afterBlank->col;
      }
      r.last = false;
      return false;
    }
    r.to = to;
    r.end += w;
    if (isBlank) afterBlank = point{r.to, r.end};
    return true;
  };
  // Piece by piece, each read as the flat line it is, but for the last character of a piece,
  // which may go on into the next one and is read on the whole line.
  const std::size_t n = line_.size();
  std::size_t i = from;
  while (i < limit) {
    Line flat = line_;
    std::size_t base = 0;
    if (line_.rope()) {
      const Line::Piece p = line_.piece(line_.pieceOf(i));
      flat = *p.text;
      base = p.start;
    }
    const std::size_t end = base + flat.size();
    const std::size_t stop = std::min(limit, end < n ? end - 1 : end);
    if (const std::string_view bytes = flat.narrow(); !bytes.empty()) {
      // Below U+0100 each code point is a character of its own, a column wide but for the tab.
      for (; i < stop; ++i) {
        const char b = bytes[i - base];
        if (!take(i, i + 1, b == '\t' ? tabWidth(r.end, tabStop_) : 1, b == ' ' || b == '\t')) {
          return r;
        }
      }
    } else {
      clusterWalk walk(flat, i - base, r.end, tabStop_);
      clusterWalk::cluster k;
      while (i < stop && walk.next(k) && base + k.to <= stop) {
        if (!take(i, base + k.to, k.width, blank(flat[k.from]))) return r;
        i = base + k.to;
      }
    }
    if (i < limit && end < n && i < end) {
      clusterWalk whole(line_, i, r.end, tabStop_);
      clusterWalk::cluster k;
      whole.next(k);
      if (!take(i, k.to, k.width, blank(line_[k.from]))) return r;
      i = k.to;
    }
  }
  r.last = r.to >= n;
  return r;
}

wrapRow lineRows::rowFrom(std::size_t from, int col, int m) const {
  std::size_t limit = line_.size();
  // Only a row that reaches near the next stretch needs to know where it begins.
  if (static_cast<long>(m + 1) * stretchCols - (static_cast<long>(col) + width_) <=
      seamReach + slack) {
    if (const auto s = seam(m + 1)) limit = s->i;
  }
  return layRow(from, col, limit);
}

const std::vector<wrapRow>& lineRows::stretch(int m, point start) const {
  wrapMemo::entry& e = memo();
  for (const auto& [k, rows] : e.stretches)
    if (k == m) return rows;
  std::size_t limit = line_.size();
  if (const auto s = seam(m + 1)) limit = s->i;
  std::vector<wrapRow> rows;
  wrapRow r = layRow(start.i, start.col, limit);
  rows.push_back(r);
  while (r.to < limit) {
    r = layRow(r.to, r.end, limit);
    rows.push_back(r);
  }
  if (e.stretches.size() >= memoStretches) e.stretches.erase(e.stretches.begin());
  e.stretches.emplace_back(m, std::move(rows));
  return e.stretches.back().second;
}

wrapRow lineRows::first() const {
  return rowFrom(0, 0, 0);
}

std::optional<wrapRow> lineRows::after(const wrapRow& r) const {
  if (r.past || r.last) return std::nullopt;
  point start;
  const int m = stretchOf(r.end, start);
  return rowFrom(r.to, r.end, m);
}

std::optional<wrapRow> lineRows::before(const wrapRow& r) const {
  if (r.past) {
    const wrapRow last = lastText();
    return r.col - width_ > last.col ? pastRow(r.col - width_) : last;
  }
  if (r.from == 0) return std::nullopt;
  return at(r.col - 1, false);
}

wrapRow lineRows::pastRow(int col) const {
  wrapRow r;
  r.from = r.to = line_.size();
  r.col = r.end = col;
  r.past = true;
  return r;
}

wrapRow lineRows::at(int col, bool past) const {
  col = std::max(col, 0);
  // Far past the end of the text no stretch holds the column: the last row of text is asked.
  if (col >= stretchCols - seamReach - slack && col >= lineCols()) {
    const wrapRow last = lastText();
    if (!past || col < last.col + width_) return last;
    return pastRow(last.col + (col - last.col) / width_ * width_);
  }
  point start;
  const int m = stretchOf(col, start);
  const std::vector<wrapRow>& rows = stretch(m, start);
  auto it = std::upper_bound(rows.begin(), rows.end(), col,
                             [](int c, const wrapRow& r) { return c < r.col; });
  const wrapRow r = it == rows.begin() ? rows.front() : *(it - 1);
  if (past && r.last && col >= r.col + width_) {
    return pastRow(r.col + (col - r.col) / width_ * width_);
  }
  return r;
}

wrapRow lineRows::lastText() const {
  const int cols = lineCols();
  return cols == 0 ? first() : at(cols - 1, false);
}

int lineRows::aim(const wrapRow& r, int col) const {
  col = std::max(col, r.col);
  if (r.past || r.last || col < r.end) return col;
  pieceWalk walk(line_, r.from, r.col, tabStop_);
  clusterWalk::cluster k;
  int start = r.col;
  while (walk.next(k) && k.from < r.to)
    start = k.col;
  return start;
}

}  // namespace editor
