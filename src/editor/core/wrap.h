// Long lines wrapped at the window's width: a line wider than the window continues on the rows
// below. A row is broken after the last blank (a space or a tab) that fits in it, else at its
// edge, and never inside a character: a wide one, or a cluster of several code points, that would
// cross the edge begins the next row whole. Columns stay the line's own, so that tabs are as wide
// as they are unwrapped and the cursor's column means the same either way; a row shows the
// columns [col, col + width) of its line.
//
// Where a row begins follows from where the one before it ended, so the rows near a column are
// known only by laying the line out up to it: from its start, at every key, on a line of 100 MB.
// Instead a line is laid out in stretches of `stretchCols` columns, each beginning a row of its
// own (after the last blank just before the stretch's first column, where there is one), and a
// question about a column lays out only the stretch that holds it. A line shorter than a stretch,
// as any line meant to be read is, breaks where the rule says and nowhere else.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/grapheme.h"
#include "editor/core/buffer.h"
#include "editor/core/text.h"

namespace editor {

// clusterWalk for the many rows of a long line that a window of wrapped rows shows, the line
// kept in pieces: each piece is read as the flat line it is (a code point of a rope is otherwise
// found piece by piece), one stored a byte a code point as bytes, and the whole line only where
// a cluster may run on from one piece into the next.
class pieceWalk {
 public:
  pieceWalk(const Line& line, std::size_t from, int col, int tabStop);
  bool next(clusterWalk::cluster& c);
  // The first code point of the cluster next() gave last.
  char32_t lead() const { return lead_; }

 private:
  void enter(std::size_t from);
  const Line& line_;
  int tabStop_;
  std::size_t at_;  // where the next cluster begins
  int col_;
  Line flat_;             // the piece that holds at_
  std::size_t base_ = 0;  // where it begins in the line
  std::size_t end_ = 0;   // and ends
  std::string_view bytes_;
  std::optional<clusterWalk> walk_;  // over a piece not stored as bytes
  char32_t lead_ = 0;
};

struct wrapRow {
  std::size_t from = 0, to = 0;  // its code points
  int col = 0;                   // the line's column at the row's left edge
  int end = 0;                   // the column after its last character
  bool last = true;              // no row of the line's text follows
  // A row past the end of the line's text: the cursor may stand in the blank columns beyond a
  // line's end, and where it stands beyond the last row's edge it is shown on rows of its own.
  bool past = false;
  friend bool operator==(const wrapRow&, const wrapRow&) = default;
};

// What lineRows worked out, kept for the next question about the same line (the same stored text
// at the same width, tab stop and cluster layout): a few lines, the most recent first. It is only
// ever a shortcut, so a copy starts empty.
class wrapMemo {
 public:
  wrapMemo() = default;
  wrapMemo(const wrapMemo&) {}
  wrapMemo& operator=(const wrapMemo&) {
    clear();
    return *this;
  }
  void clear() { lines_.clear(); }

 private:
  friend class lineRows;
  struct point {
    std::size_t i = 0;
    int col = 0;
  };
  struct entry {
    Line line;
    int width = 0, tabStop = 0;
    base::unicode::clusterLayout how;
    std::optional<int> cols;                                  // the line's width
    std::vector<std::pair<int, std::optional<point>>> seams;  // where stretch m begins, if it does
    std::vector<std::pair<int, std::vector<wrapRow>>> stretches;  // the rows of stretch m
  };
  std::shared_ptr<entry> find(const Line& line, int width, int tabStop);
  std::vector<std::shared_ptr<entry>> lines_;
};

// The rows of one line at a width (at least 1).
class lineRows {
 public:
  static constexpr int stretchCols = 1 << 16;

  lineRows(const Line& line, int width, int tabStop, wrapMemo* memo = nullptr);

  wrapRow first() const;
  // after: the next row of the line's text; none after the last.
  std::optional<wrapRow> after(const wrapRow& r) const;
  // before: the row above within the line (a row past the text's end has the one before it, or
  // the last row of text, above it); none above the first.
  std::optional<wrapRow> before(const wrapRow& r) const;
  // at: the row that holds column col. The columns beyond the end of the text up to the last
  // row's edge are that row's; further columns are on rows past the text, `width` columns each,
  // when past is set, and the last row's otherwise.
  wrapRow at(int col, bool past) const;
  wrapRow lastText() const;
  // aim: the column a vertical move or a click aims for in row r at col. Beyond the characters of
  // a row that another follows, that is its last character: the next column is the next row's.
  int aim(const wrapRow& r, int col) const;
  // A row past the text's end, `col` being where it begins.
  wrapRow pastRow(int col) const;

 private:
  using point = wrapMemo::point;
  wrapMemo::entry& memo() const;
  std::optional<point> seam(int m) const;
  int stretchOf(int col, point& start) const;
  const std::vector<wrapRow>& stretch(int m, point start) const;
  wrapRow rowFrom(std::size_t from, int col, int m) const;
  wrapRow layRow(std::size_t from, int col, std::size_t limit) const;
  int lineCols() const;

  Line line_;
  int width_;
  int tabStop_;
  wrapMemo* shared_;
  mutable std::shared_ptr<wrapMemo::entry> entry_;
};

}  // namespace editor
