/*
 * Stores each line's text at a single element width, turns lines back into code points or UTF-8,
 * and applies edits to the list that holds them. A flat line is read directly, while a rope goes
 * through pieces(), which hands out flat lines. Edits that take lines out add their size to
 * dropped while those lines can still be read, then change the list and raise rev.
 */
#include "editor/core/buffer.h"

#include <algorithm>

#include "base/utf8.h"

namespace editor {

Line::Line(std::u32string_view runes) {
  if (runes.empty()) return;
  char32_t top = 0;
  for (char32_t r : runes)
    top = std::max(top, r);
  // One wide code point widens the whole line: three code points up to U+00E9 take 3 bytes, but
  // with U+20AC among them they take 6.
  const int elem = top < 0x100 ? 1 : top < 0x10000 ? 2 : 4;
  auto store = std::make_shared_for_overwrite<unsigned char[]>(runes.size() * elem);
  unsigned char* w = store.get();
  switch (elem) {
    case 1:
      for (char32_t r : runes)
        *w++ = static_cast<unsigned char>(r);
      break;
    case 2:
      for (char32_t r : runes) {
        const auto v = static_cast<std::uint16_t>(r);
        std::memcpy(w, &v, 2);
        w += 2;
      }
      break;
    default:
      std::memcpy(w, runes.data(), runes.size() * 4);
  }
  // Taken before the move below, which leaves store null.
  data_ = store.get();
  size_ = runes.size();
  elem_ = static_cast<std::uint8_t>(elem);
  keep_ = std::move(store);
}

std::u32string Line::runes(std::size_t from, std::size_t to) const {
  to = std::min(to, size_);
  if (from >= to) return {};
  if (rope()) {
    std::u32string out;
    out.reserve(to - from);
    pieces(from, to, [&](std::size_t, const Line& p) { out += p.runes(); });
    return out;
  }
  std::u32string out(to - from, U'\0');
  if (elem_ == 4) {
    std::memcpy(out.data(), data_ + 4 * from, 4 * (to - from));
  } else if (elem_ == 1) {
    std::copy(data_ + from, data_ + to, out.begin());
  } else {
    for (std::size_t i = from; i < to; ++i)
      out[i - from] = (*this)[i];
  }
  return out;
}

void Line::appendUtf8(std::string& out) const {
  if (rope()) {
    pieces(0, size_, [&](std::size_t, const Line& p) { p.appendUtf8(out); });
    return;
  }
  if (elem_ == 1) {
    // ASCII runs go through in one copy; they are found eight bytes at a time.
    std::size_t i = 0;
    // With nine ASCII letters and then U+00E9, the eight-byte step takes j to 8 and the byte loop
    // to 9; nine bytes are copied at once and the last code point is encoded on its own.
    while (i < size_) {
      std::size_t j = i;
      for (std::uint64_t w; j + 8 <= size_; j += 8) {
        std::memcpy(&w, data_ + j, 8);
        if (w & 0x8080808080808080ull) break;
      }
      while (j < size_ && data_[j] < 0x80)
        ++j;
      out.append(reinterpret_cast<const char*>(data_) + i, j - i);
      if (j < size_) base::utf8::append(out, data_[j++]);  // below 256: no stray byte
      i = j;
    }
    return;
  }
  for (std::size_t i = 0; i < size_; ++i)
    base::utf8::appendRaw(out, (*this)[i]);
}

std::string Line::utf8() const {
  std::string out;
  out.reserve(size_);
  appendUtf8(out);
  return out;
}

// The parts must be flat: a rope has element size 0 and no elements to copy.
Line Line::joinFlat(std::span<const Line> parts) {
  std::size_t n = 0;
  int elem = 1;
  for (const Line& p : parts) {
    n += p.size_;
    if (p.size_) elem = std::max<int>(elem, p.elem_);
  }
  if (n == 0) return {};
  auto store = std::make_shared_for_overwrite<unsigned char[]>(n * elem);
  unsigned char* w = store.get();
  for (const Line& p : parts) {
    if (p.size_ == 0) continue;
    // Three one-byte code points joined to two two-byte ones make 10 bytes: the first part is
    // widened one by one, the second copied whole.
    if (p.elem_ == elem) {
      std::memcpy(w, p.data_, p.size_ * elem);
      w += p.size_ * elem;
      continue;
    }
    for (std::size_t i = 0; i < p.size_; ++i, w += elem) {
      const char32_t r = p[i];
      if (elem == 2) {
        const auto v = static_cast<std::uint16_t>(r);
        std::memcpy(w, &v, 2);
      } else {
        std::memcpy(w, &r, 4);
      }
    }
  }
  const unsigned char* data = store.get();
  return view(std::move(store), data, n, elem);
}

namespace {

// Whether the flat lines a and b hold the same n code points from ai and bi on.
bool sameRun(const Line& a, std::size_t ai, const Line& b, std::size_t bi, std::size_t n) {
  if (a.elem() == b.elem()) {
    const int e = a.elem();
    return std::memcmp(a.elements() + ai * e, b.elements() + bi * e, n * e) == 0;
  }
  // Equal text can be stored at different widths, as when a slice keeps its line's two-byte
  // elements for ASCII text.
  for (std::size_t k = 0; k < n; ++k) {
    if (a[ai + k] != b[bi + k]) return false;
  }
  return true;
}

}  // namespace

bool operator==(const Line& a, const Line& b) {
  if (a.size_ != b.size_) return false;
  if (a.keep_ == b.keep_ && a.data_ == b.data_ && a.elem_ == b.elem_) return true;
  bool same = true;
  a.pieces(0, a.size_, [&](std::size_t at, const Line& pa) {
    // The two lines may be cut at different places. With 90000 code points, a cut at 40000 and b
    // at 60000, the runs compared start at 0, 40000 and 60000, the last one 20000 into a's second
    // piece.
    b.pieces(at, at + pa.size(), [&](std::size_t bt, const Line& pb) {
      same = same && sameRun(pa, bt - at, pb, 0, pb.size());
    });
  });
  return same;
}

std::shared_ptr<Buffer> Buffer::newBuffer(std::string text) {
  auto b = std::make_shared<Buffer>();
  b->lines_ = LineList::fromText(std::move(text));
  return b;
}

Line Buffer::Line(int i) const {
  if (i < 0 || i >= Lines()) return {};
  return lines_[static_cast<std::size_t>(i)];
}

namespace {

std::uint64_t heldBytes(const editor::Line& l) {
  return sizeof(editor::Line) + l.bytes();
}

// What replacing `was` by `now` leaves to the snapshots alone: an edited long line shares all
// but a piece or two with the line it replaced.
std::uint64_t heldBytes(const editor::Line& was, const editor::Line& now) {
  return was.rope() ? sizeof(editor::Line) + was.bytesNotIn(now) : heldBytes(was);
}

}  // namespace

void Buffer::setLine(int i, editor::Line line) {
  if (i < 0 || i >= Lines()) return;
  // Must come before the set: it reads the old line, and the new one has not been moved away yet.
  dropped += heldBytes(lines_[static_cast<std::size_t>(i)], line);
  lines_.set(static_cast<std::size_t>(i), std::move(line));
  ++rev;
}

void Buffer::insertLines(int i, std::vector<editor::Line> lines) {
  i = std::clamp(i, 0, Lines());
  lines_.insert(static_cast<std::size_t>(i), std::move(lines));
  ++rev;
}

void Buffer::deleteLines(int from, int to) {
  // from is settled first so that a reversed range becomes empty: with 3 lines, 2..9 becomes 2..3,
  // and 2..1 becomes 2..2, which removes nothing yet still raises rev.
  from = std::clamp(from, 0, Lines());
  to = std::clamp(to, from, Lines());
  lines_.each(static_cast<std::size_t>(from), static_cast<std::size_t>(to),
              [&](std::size_t, const editor::Line& l) { dropped += heldBytes(l); });
  lines_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
  if (lines_.size() == 0) lines_.insert(0, {editor::Line()});
  ++rev;
}

std::string LineList::joined() const {
  std::string out;
  std::size_t guess = 0;
  // One byte per code point plus a line feed: one byte to spare for ASCII, while other text may
  // make the string grow.
  each(0, size(), [&](std::size_t, const editor::Line& l) { guess += l.size() + 1; });
  out.reserve(guess);
  each(0, size(), [&](std::size_t i, const editor::Line& l) {
    if (i) out.push_back('\n');
    l.appendUtf8(out);
  });
  return out;
}

std::string Buffer::String() const {
  return lines_.joined();
}

// rev rises even when an older list is put back, so it does not return to an earlier value.
void Buffer::setLines(LineList lines) {
  lines_ = std::move(lines);
  if (lines_.size() == 0) lines_.insert(0, {editor::Line()});
  ++rev;
}

}  // namespace editor
