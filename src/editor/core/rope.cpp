// Long lines kept in pieces: slicing and joining share the pieces and copy only small ones.
//
// A rope is a vector of flat pieces with their start indexes, not a tree: a 100 MB line has a few
// thousand pieces, and copying their handles on an edit costs far less than drawing a frame,
// while a lookup by index stays a binary search. Pieces are never changed once built, so a rope
// may be read on any thread that holds it.
#include <algorithm>

#include "base/grapheme.h"
#include "editor/core/buffer.h"

namespace editor {

namespace {

// Whether one cluster ends with the flat line a and the next begins with b, whatever came before.
bool certainSeam(const Line& a, const Line& b) {
  if (a.elem() == 1 && b.elem() == 1) return true;  // below U+0100: clusters of one code point
  return base::unicode::certainBreak(base::unicode::infoOf(a[a.size() - 1]),
                                     base::unicode::infoOf(b[0]));
}

// Where to cut a flat line near `at` (at or a little before it): at a seam between clusters, so
// that no cluster runs from one piece into the next and the column summaries of the pieces add
// up; `at` itself where there is none near, in a run of marks a few hundred long.
std::size_t seamNear(const Line& flat, std::size_t at) {
  constexpr std::size_t reach = 256;
  if (flat.elem() == 1) return at;  // below U+0100 every code point is a cluster of its own
  for (std::size_t k = at; k > 0 && k + reach > at; --k) {
    if (base::unicode::certainBreak(base::unicode::infoOf(flat[k - 1]),
                                    base::unicode::infoOf(flat[k]))) {
      return k;
    }
  }
  return at;
}

}  // namespace

struct Line::Rope {
  std::vector<Line> text;  // flat, none empty
  std::vector<std::shared_ptr<PieceColumns>> cols;
  std::vector<std::size_t> starts;

  struct Part {
    Line text;
    std::shared_ptr<PieceColumns> cols;  // null: a new piece, its summary not known
  };

  // Adds a line's pieces to parts: a rope's own, a flat line cut into pieceMax slices.
  static void add(std::vector<Part>& parts, const Line& l) {
    if (l.rope()) {
      const Rope& r = l.ropeOf();
      for (std::size_t k = 0; k < r.text.size(); ++k)
        parts.push_back({r.text[k], r.cols[k]});
      return;
    }
    for (std::size_t from = 0; from < l.size();) {
      const std::size_t to = l.size() - from <= pieceMax ? l.size() : seamNear(l, from + pieceMax);
      parts.push_back({l.slice(from, to), nullptr});
      from = to;
    }
  }

  // The parts as one line. A short result is flat: the one part itself when `share` allows it,
  // else a copy. A long one is a rope in which every piece shorter than pieceMin has been merged
  // with the one before it, so the number of pieces stays near size / pieceMin whatever the
  // history of edits, and so has every piece that would begin inside a cluster (a mark put after
  // a letter at the end of the piece before).
  static Line build(std::vector<Part> parts, bool share) {
    std::size_t n = 0;
    for (const Part& p : parts)
      n += p.text.size();
    if (n == 0) return {};
    if (n < ropeMin) {
      std::vector<Line> flat;
      flat.reserve(parts.size());
      for (Part& p : parts) {
        if (!p.text.empty()) flat.push_back(std::move(p.text));
      }
      if (share && flat.size() == 1) return flat[0];
      return joinFlat(flat);
    }
    auto r = std::make_shared<Rope>();
    r->text.reserve(parts.size());
    r->cols.reserve(parts.size());
    for (Part& p : parts) {
      const std::size_t m = p.text.size();
      if (m == 0) continue;
      if (!r->text.empty() && (r->text.back().size() < pieceMin || m < pieceMin ||
                               !certainSeam(r->text.back(), p.text))) {
        const Line both[2] = {r->text.back(), p.text};
        const Line joined = joinFlat(both);
        r->cols.back() = nullptr;
        if (joined.size() <= pieceMax) {
          r->text.back() = joined;
          continue;
        }
        // Two halves of nearly pieceMax / 2 or more each.
        const std::size_t half = seamNear(joined, joined.size() / 2);
        r->text.back() = joined.slice(0, half);
        r->text.push_back(joined.slice(half));
        r->cols.push_back(nullptr);
        continue;
      }
      r->text.push_back(std::move(p.text));
      r->cols.push_back(std::move(p.cols));
    }
    r->starts.reserve(r->text.size());
    std::size_t at = 0;
    for (std::size_t k = 0; k < r->text.size(); ++k) {
      if (!r->cols[k]) r->cols[k] = std::make_shared<PieceColumns>();
      r->starts.push_back(at);
      at += r->text[k].size();
    }
    Line l;
    l.size_ = at;
    l.elem_ = 0;
    l.keep_ = std::move(r);
    return l;
  }
};

const Line::Rope& Line::ropeOf() const {
  return *static_cast<const Rope*>(keep_.get());
}

std::size_t Line::pieceCount() const {
  return rope() ? ropeOf().text.size() : 1;
}

Line::Piece Line::piece(std::size_t k) const {
  if (!rope()) return {0, this, nullptr};
  const Rope& r = ropeOf();
  return {r.starts[k], &r.text[k], r.cols[k].get()};
}

std::size_t Line::pieceOf(std::size_t i) const {
  if (!rope()) return 0;
  const auto& s = ropeOf().starts;
  const auto it = std::upper_bound(s.begin(), s.end(), i);
  return it == s.begin() ? 0 : static_cast<std::size_t>(it - s.begin()) - 1;
}

char32_t Line::ropeAt(std::size_t i) const {
  const Rope& r = ropeOf();
  const std::size_t k = pieceOf(i);
  return r.text[k][i - r.starts[k]];
}

Line Line::slice(std::size_t from, std::size_t to) const {
  to = std::min(to, size_);
  if (from >= to) return {};
  if (!rope()) return view(keep_, data_ + from * elem_, to - from, elem_);
  const Rope& r = ropeOf();
  std::vector<Rope::Part> parts;
  for (std::size_t k = pieceOf(from); k < r.text.size() && r.starts[k] < to; ++k) {
    const std::size_t s = r.starts[k], e = s + r.text[k].size();
    if (from <= s && e <= to) {
      parts.push_back({r.text[k], r.cols[k]});
    } else {
      parts.push_back({r.text[k].slice(std::max(from, s) - s, std::min(to, e) - s), nullptr});
    }
  }
  return Rope::build(std::move(parts), true);
}

Line Line::concat(std::initializer_list<Line> parts) {
  return concat(std::span<const Line>(parts.begin(), parts.size()));
}

Line Line::concat(std::span<const Line> parts) {
  std::vector<Rope::Part> all;
  for (const Line& p : parts)
    Rope::add(all, p);
  return Rope::build(std::move(all), false);
}

namespace {

// How many code points of the flat lines a (from i on) and b (from j on) are equal, up to n.
std::size_t sameRun(const Line& a, std::size_t i, const Line& b, std::size_t j, std::size_t n) {
  if (a.elem() == b.elem()) {
    const auto w = static_cast<std::size_t>(a.elem());
    const unsigned char* pa = a.elements() + i * w;
    const unsigned char* pb = b.elements() + j * w;
    return static_cast<std::size_t>(std::mismatch(pa, pa + n * w, pb).first - pa) / w;
  }
  std::size_t k = 0;
  while (k < n && a[i + k] == b[j + k])
    ++k;
  return k;
}

// The same from the end: how many code points before a's i and b's j are equal, up to n.
std::size_t sameRunBack(const Line& a, std::size_t i, const Line& b, std::size_t j, std::size_t n) {
  std::size_t k = 0;
  while (k < n && a[i - 1 - k] == b[j - 1 - k])
    ++k;
  return k;
}

}  // namespace

Line::Edges Line::commonEdges(const Line& a, const Line& b) {
  const std::size_t shorter = std::min(a.size(), b.size());
  if (a.sameStorage(b)) return {shorter, 0};
  Edges e;
  const std::size_t na = a.pieceCount(), nb = b.pieceCount();
  // Whole pieces first, then code points inside the first pieces that differ.
  std::size_t ka = 0;
  while (ka < na && ka < nb && a.piece(ka).text->sameStorage(*b.piece(ka).text)) {
    e.prefix += a.piece(ka).text->size();
    ++ka;
  }
  while (e.prefix < shorter) {
    const Piece pa = a.piece(a.pieceOf(e.prefix)), pb = b.piece(b.pieceOf(e.prefix));
    const std::size_t ia = e.prefix - pa.start, ib = e.prefix - pb.start;
    const std::size_t n =
        std::min({pa.text->size() - ia, pb.text->size() - ib, shorter - e.prefix});
    const std::size_t same = sameRun(*pa.text, ia, *pb.text, ib, n);
    e.prefix += same;
    if (same < n) break;
  }
  const std::size_t room = shorter - e.prefix;
  for (std::size_t k = 0; k < na && k < nb; ++k) {
    const Line& ta = *a.piece(na - 1 - k).text;
    if (e.suffix + ta.size() > room || !ta.sameStorage(*b.piece(nb - 1 - k).text)) break;
    e.suffix += ta.size();
  }
  while (e.suffix < room) {
    const std::size_t ea = a.size() - e.suffix, eb = b.size() - e.suffix;
    const Piece pa = a.piece(a.pieceOf(ea - 1)), pb = b.piece(b.pieceOf(eb - 1));
    const std::size_t ia = ea - pa.start, ib = eb - pb.start;
    const std::size_t n = std::min({ia, ib, room - e.suffix});
    const std::size_t same = sameRunBack(*pa.text, ia, *pb.text, ib, n);
    e.suffix += same;
    if (same < n) break;
  }
  return e;
}

std::uint64_t Line::bytes() const {
  if (!rope()) return size_ * static_cast<std::uint64_t>(elem_);
  std::uint64_t n = 0;
  for (const Line& p : ropeOf().text)
    n += p.bytes();
  return n;
}

std::uint64_t Line::bytesNotIn(const Line& other) const {
  // Storage is told apart by its owner: slices of one storage share it.
  std::vector<const Line*> theirs;
  if (other.rope()) {
    for (const Line& p : other.ropeOf().text)
      theirs.push_back(&p);
  } else {
    theirs.push_back(&other);
  }
  auto before = [](const Line* a, const Line* b) { return a->keep_.owner_before(b->keep_); };
  std::sort(theirs.begin(), theirs.end(), before);
  std::uint64_t n = 0;
  pieces(0, size_, [&](std::size_t, const Line& p) {
    if (!std::binary_search(theirs.begin(), theirs.end(), &p, before)) n += p.bytes();
  });
  return n;
}

}  // namespace editor
