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
  clusterWalk walk(line_, from, col, tabStop_);
  clusterWalk::cluster k;
  std::optional<point> afterBlank;
  while (r.to < limit && walk.next(k)) {
    // The first character goes in whatever its width: a row holds at least one.
    if (k.col + k.width > edge && k.from > from) {
      if (afterBlank) {
        r.to = afterBlank->i;
        r.end = afterBlank->col;
      }
      r.last = false;
      return r;
    }
    r.to = k.to;
    r.end = k.col + k.width;
    if (blank(line_[k.from])) afterBlank = point{r.to, r.end};
  }
  r.last = r.to >= line_.size();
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
  clusterWalk walk(line_, r.from, r.col, tabStop_);
  clusterWalk::cluster k;
  int start = r.col;
  while (walk.next(k) && k.from < r.to)
    start = k.col;
  return start;
}

}  // namespace editor
