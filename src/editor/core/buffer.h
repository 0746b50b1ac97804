// The document: lines of code points and a revision counter.
//
// Lines are immutable values shared between the buffer and the undo snapshots: an edit builds a
// new Line and stores it with setLine. The list of lines changes only through setLine,
// insertLines, deleteLines and setLines, each raising `rev`, which is how the event loop learns
// that an event changed the document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// Line is one line of code points without its line feed. Copies share the text.
class Line {
 public:
  Line() = default;
  explicit Line(std::u32string_view runes);

  std::size_t size() const { return text_ ? text_->size() : 0; }
  bool empty() const { return size() == 0; }
  char32_t operator[](std::size_t i) const { return (*text_)[i]; }
  // The code points from..to-1 (clamped to the line).
  std::u32string runes(std::size_t from = 0, std::size_t to = SIZE_MAX) const;
  void appendUtf8(std::string& out) const;

  friend bool operator==(const Line& a, const Line& b);

 private:
  std::shared_ptr<const std::u32string> text_;
};

// LineList is the list of lines; copying it (an undo snapshot) must stay cheap.
using LineList = std::vector<Line>;

class Buffer {
 public:
  // newBuffer splits text at line feeds only; a byte that is not valid UTF-8 becomes U+FFFD.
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

 private:
  LineList lines_{editor::Line()};
};

}  // namespace editor
