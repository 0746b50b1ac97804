// The document: lines of code points and a revision counter.
//
// Lines are immutable values shared between the buffer and the undo snapshots: an edit builds a
// new Line and stores it with setLine. The list of lines changes only through setLine,
// insertLines, deleteLines and setLines, each raising `rev`, which is how the event loop learns
// that an event changed the document.
//
// Memory: a loaded text is kept as one block (the string handed to newBuffer, adopted without a
// copy), and its lines are views into it, six bytes each in the line index. Only lines that
// were edited, and lines that could not be kept in place, own their text. The list of lines is a
// persistent tree, so copying it (the undo snapshot taken before every event) is O(1), and an
// edit copies one path of small nodes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// What the column code (text.cpp) remembers about one piece of a long line, for the tab stop and
// the layout of clusters it was computed for: the width before the piece's first tab, whether it
// has one, and the advance from the tab stop that first tab reaches to the piece's end. Those
// compose piece by piece whatever column a piece starts at, so a column in a long line costs a walk
// over the pieces' summaries and a scan inside one piece. Pieces are shared between lines on
// several threads, so the summary is filled under its lock.
struct PieceColumns {
  std::mutex lock;
  int tabStop = 0;  // 0: not computed yet
  int layout = 0;
  long before = 0;
  bool hasTab = false;
  long after = 0;
};

// Line is one line of code points without its line feed. Copies share the text.
//
// The text is stored with the narrowest element that holds every code point of the line: one
// byte (code points below 256, Latin-1, not UTF-8), two bytes (below 65536) or four. A line of
// ropeMin code points or more that an edit builds is kept in pieces instead (a rope: flat lines
// of their own element size, each between pieceMin and pieceMax code points but for a few at the
// edges of edits), so that an edit copies a piece or two and shares the rest with the line it
// came from and with the undo snapshots.
class Line {
 public:
  static constexpr std::size_t ropeMin = std::size_t{1} << 16;
  static constexpr std::size_t pieceMax = std::size_t{1} << 16;
  static constexpr std::size_t pieceMin = pieceMax / 4;

  Line() = default;
  explicit Line(std::u32string_view runes);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char32_t operator[](std::size_t i) const {
    switch (elem_) {
      case 0:
        return ropeAt(i);
      case 1:
        return data_[i];
      case 2: {
        std::uint16_t v;
        std::memcpy(&v, data_ + 2 * i, 2);
        return v;
      }
      default: {
        char32_t v;
        std::memcpy(&v, data_ + 4 * i, 4);
        return v;
      }
    }
  }
  // The code points from..to-1 (clamped to the line).
  std::u32string runes(std::size_t from = 0, std::size_t to = SIZE_MAX) const;
  // The line as raw UTF-8: a stray byte is written as itself (base/utf8.h).
  void appendUtf8(std::string& out) const;
  std::string utf8() const;

  // The code points from..to-1 (clamped), sharing this line's storage.
  Line slice(std::size_t from, std::size_t to = SIZE_MAX) const;
  // The lines one after the other: the way edits build lines without going through a list of
  // four-byte code points. A short result is one new storage; a long one shares the parts'
  // storage and copies only the small pieces it merges.
  static Line concat(std::initializer_list<Line> parts);
  static Line concat(std::span<const Line> parts);

  // Bytes per code point: 1, 2 or 4; 0 for a line kept in pieces.
  int elem() const { return elem_; }
  bool rope() const { return elem_ == 0; }
  // With elem() == 1, the code points as bytes (each byte is the code point, Latin-1); empty
  // otherwise. Drawing and searching read ASCII-like lines through it without decoding.
  std::string_view narrow() const {
    return elem_ == 1 ? std::string_view(reinterpret_cast<const char*>(data_), size_)
                      : std::string_view();
  }
  // The stored elements, elem() bytes each in host order, for loops that read a whole line;
  // null for a line kept in pieces (read those through piece()).
  const unsigned char* elements() const { return elem_ ? data_ : nullptr; }

  // The line as flat lines: piece k starts at code point `start`; `cols` is its column summary
  // (null for a flat line, which is its own single piece).
  struct Piece {
    std::size_t start;
    const Line* text;
    PieceColumns* cols;
  };
  std::size_t pieceCount() const;
  Piece piece(std::size_t k) const;
  // The piece that holds code point i (the last one for i >= size()).
  std::size_t pieceOf(std::size_t i) const;
  // pieces calls f(start, flat) for flat lines covering from..to-1 (clamped) in order, flat
  // holding the code points from start on.
  template <class F>
  void pieces(std::size_t from, std::size_t to, F&& f) const {
    if (to > size_) to = size_;
    if (from >= to) return;
    if (!rope()) {
      f(from, from == 0 && to == size_ ? *this : slice(from, to));
      return;
    }
    for (std::size_t k = pieceOf(from); from < to; ++k) {
      const Piece p = piece(k);
      const std::size_t end = std::min(to, p.start + p.text->size());
      if (from == p.start && end == p.start + p.text->size()) {
        f(from, *p.text);
      } else {
        f(from, p.text->slice(from - p.start, end - p.start));
      }
      from = end;
    }
  }
  // sameStorage: both are views of the same stored text (copies of one line, or one piece shared
  // by two snapshots of a rope), so they are equal without reading a code point.
  bool sameStorage(const Line& o) const {
    return elem_ == o.elem_ && size_ == o.size_ &&
           (elem_ ? data_ == o.data_ : keep_.get() == o.keep_.get());
  }
  // commonEdges: how many code points a and b share at their start, then how many at their end
  // among the rest (prefix + suffix <= the shorter size). The pieces the two share are skipped by
  // storage, so after an edit of a long line this reads about the pieces the edit made.
  struct Edges {
    std::size_t prefix = 0, suffix = 0;
  };
  static Edges commonEdges(const Line& a, const Line& b);
  // Bytes of storage the line refers to; the part of it that `other` does not share.
  std::uint64_t bytes() const;
  std::uint64_t bytesNotIn(const Line& other) const;

  // Iterating yields code points by value, without allocating.
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char32_t;
    iterator() = default;
    iterator(const Line* l, std::size_t i) : l_(l), i_(i) {}
    char32_t operator*() const { return (*l_)[i_]; }
    char32_t operator[](difference_type n) const { return (*l_)[i_ + n]; }
    iterator& operator++() { return ++i_, *this; }
    iterator operator++(int) { return {l_, i_++}; }
    iterator& operator--() { return --i_, *this; }
    iterator operator--(int) { return {l_, i_--}; }
    iterator& operator+=(difference_type n) { return i_ += n, *this; }
    iterator& operator-=(difference_type n) { return i_ -= n, *this; }
    friend iterator operator+(iterator a, difference_type n) { return a += n; }
    friend iterator operator+(difference_type n, iterator a) { return a += n; }
    friend iterator operator-(iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(iterator a, iterator b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(iterator a, iterator b) { return a.i_ == b.i_; }
    friend auto operator<=>(iterator a, iterator b) { return a.i_ <=> b.i_; }

   private:
    const Line* l_ = nullptr;
    std::size_t i_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size_}; }

  friend bool operator==(const Line& a, const Line& b);

  // view makes a line of `size` code points of `elem` bytes each (host order) at data, kept
  // alive by keep. The list of lines makes its views into the loaded text with it.
  static Line view(std::shared_ptr<const void> keep, const unsigned char* data, std::size_t size,
                   int elem) {
    Line l;
    l.keep_ = std::move(keep);
    l.data_ = data;
    l.size_ = size;
    l.elem_ = static_cast<std::uint8_t>(elem);
    return l;
  }

 private:
  struct Rope;
  friend struct Rope;
  const Rope& ropeOf() const;
  char32_t ropeAt(std::size_t i) const;
  // The flat lines one after the other in one new storage of the widest element among them.
  static Line joinFlat(std::span<const Line> parts);

  std::shared_ptr<const void> keep_;  // owns the storage that data_ points into (or the Rope)
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::uint8_t elem_ = 1;  // 0: a rope, keep_ holds its Rope
};

namespace linetree {
struct Node;
}

// LineList is the list of lines: a persistent tree of line index blocks. Copies are O(1) and
// share everything; a change copies only the nodes on the path to the changed lines.
class LineList {
 public:
  LineList();
  explicit LineList(std::vector<Line> lines);
  // fromText splits text at line feeds (see Buffer::newBuffer) and keeps it as the lines' store.
  static LineList fromText(std::string text);

  std::size_t size() const;
  // Line i; an empty line when i >= size().
  Line operator[](std::size_t i) const;
  // Replaces line i; nothing happens when i >= size().
  void set(std::size_t i, Line line);
  void insert(std::size_t i, std::vector<Line> lines);
  void erase(std::size_t from, std::size_t to);
  // joined gives the lines as one raw text, separated by line feeds.
  std::string joined() const;

  // each calls f(index, line) for the lines from..to-1 in order, walking the tree once.
  template <class F>
  void each(std::size_t from, std::size_t to, F&& f) const {
    visit(from, to, [&](std::size_t i, const Line& l) { f(i, l); });
  }

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Line;
    using difference_type = std::ptrdiff_t;
    iterator(const LineList* l, std::size_t i) : l_(l), i_(i) {}
    Line operator*() const { return (*l_)[i_]; }
    iterator& operator++() { return ++i_, *this; }
    friend bool operator==(iterator a, iterator b) { return a.i_ == b.i_; }

   private:
    const LineList* l_;
    std::size_t i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

  // Checks the tree's invariants (counts, fill, equal depth); for tests.
  bool valid() const;
  int depth() const;

  // The lines that differ from an earlier copy of this list, as ranges in order: lines from..to-1
  // here stand where before had beforeFrom..beforeTo-1, and all lines between the ranges are
  // equal. Blocks of lines that both lists still share are matched without reading them, so after
  // a few edits this costs what changed (and a walk over the leaf blocks), not the whole document.
  struct change {
    std::size_t from = 0, to = 0, beforeFrom = 0, beforeTo = 0;
  };
  std::vector<change> changesSince(const LineList& before) const;
  // changedSpan is one change that covers all of them: the lines before the first that differs
  // and after the last are equal. Nodes that both lists share are passed without reading their
  // lines, so after an edit at one place this costs about the depth of the tree.
  change changedSpan(const LineList& before) const;

 private:
  struct Visitor {
    virtual void operator()(std::size_t i, const Line& l) = 0;
  };
  template <class F>
  void visit(std::size_t from, std::size_t to, F&& f) const {
    struct V : Visitor {
      F* f;
      void operator()(std::size_t i, const Line& l) override { (*f)(i, l); }
    } v;
    v.f = &f;
    visitImpl(from, to, v);
  }
  void visitImpl(std::size_t from, std::size_t to, Visitor& v) const;

  std::shared_ptr<const std::string> store_;  // the loaded text the views point into
  std::shared_ptr<linetree::Node> root_;
};

class Buffer {
 public:
  // newBuffer splits raw text (base/utf8.h) at line feeds only: a byte that is no part of a valid
  // UTF-8 sequence becomes its stray code point. The string is adopted as the store of the lines,
  // not copied.
  static std::shared_ptr<Buffer> newBuffer(std::string text);

  int Lines() const { return static_cast<int>(lines_.size()); }
  // Line i, or an empty line when i is out of range.
  editor::Line Line(int i) const;
  void setLine(int i, editor::Line line);
  void insertLines(int i, std::vector<editor::Line> lines);
  // Removes lines from..to-1; an emptied buffer becomes one empty line.
  void deleteLines(int from, int to);
  // All lines joined with a line feed between them, none after the last.
  std::string String() const;

  const LineList& lines() const { return lines_; }
  void setLines(LineList lines);

  std::uint64_t rev = 0;
  // Bytes of the lines that setLine and deleteLines took out of the list, for ever growing.
  // Between an undo snapshot and the state after it, the growth is about what only the snapshot
  // still holds. (setLines, which undo itself uses, does not count.)
  std::uint64_t dropped = 0;

 private:
  LineList lines_{std::vector<editor::Line>(1)};
};

}  // namespace editor
