#include "editor/core/buffer.h"

#include <algorithm>

#include "base/utf8.h"

namespace editor {

Line::Line(std::u32string_view runes) {
  if (!runes.empty()) text_ = std::make_shared<const std::u32string>(runes);
}

std::u32string Line::runes(std::size_t from, std::size_t to) const {
  const std::size_t n = size();
  to = std::min(to, n);
  if (from >= to) return {};
  return text_->substr(from, to - from);
}

void Line::appendUtf8(std::string& out) const {
  if (!text_) return;
  for (char32_t r : *text_) base::utf8::append(out, r);
}

bool operator==(const Line& a, const Line& b) {
  if (a.text_ == b.text_) return true;
  return a.runes() == b.runes();
}

std::shared_ptr<Buffer> Buffer::newBuffer(std::string text) {
  auto b = std::make_shared<Buffer>();
  b->lines_.clear();
  const std::u32string runes = base::utf8::decode(text);
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = runes.find(U'\n', start);
    if (nl == std::u32string::npos) {
      b->lines_.emplace_back(std::u32string_view(runes).substr(start));
      break;
    }
    b->lines_.emplace_back(std::u32string_view(runes).substr(start, nl - start));
    start = nl + 1;
  }
  return b;
}

Line Buffer::Line(int i) const {
  if (i < 0 || i >= Lines()) return {};
  return lines_[i];
}

void Buffer::setLine(int i, editor::Line line) {
  if (i < 0 || i >= Lines()) return;
  lines_[i] = std::move(line);
  ++rev;
}

void Buffer::insertLines(int i, std::vector<editor::Line> lines) {
  i = std::clamp(i, 0, Lines());
  lines_.insert(lines_.begin() + i, lines.begin(), lines.end());
  ++rev;
}

void Buffer::deleteLines(int from, int to) {
  from = std::clamp(from, 0, Lines());
  to = std::clamp(to, from, Lines());
  lines_.erase(lines_.begin() + from, lines_.begin() + to);
  if (lines_.empty()) lines_.emplace_back();
  ++rev;
}

std::string Buffer::String() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out.push_back('\n');
    lines_[i].appendUtf8(out);
  }
  return out;
}

void Buffer::setLines(LineList lines) {
  lines_ = std::move(lines);
  if (lines_.empty()) lines_.emplace_back();
  ++rev;
}

}  // namespace editor
