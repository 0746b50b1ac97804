// The list of lines as a persistent B+ tree.
//
// Leaves index up to leafMax lines with six bytes each (see Slots): a line of the loaded text is an
// offset and a length in the store (the adopted text); any other line (edited, inserted, or one
// whose offset does not fit) is an index into the leaf's `owned` list of Line values. Inner nodes
// hold up to innerMax children, all of the same height.
//
// Nodes are shared between copies of the list (undo snapshots). A change first makes the nodes on
// its path private: a node is copied when anybody else holds it, and changed in place otherwise,
// so a run of changes inside one event copies each node at most once. Only the editor's thread
// changes the list or makes new holders of its nodes; other threads (a recovery copy being
// written, the termination watcher) only read a snapshot they were handed and later let it go.
// So a use count of one, seen on the editor's thread, is a sound test of "nobody else holds it":
// a count above one that drops meanwhile costs no more than a needless copy.
#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "base/utf8.h"
#include "editor/core/buffer.h"

namespace editor {
namespace linetree {

constexpr std::size_t leafMax = 1024;
constexpr std::size_t leafMin = leafMax / 4;
constexpr std::size_t innerMax = 64;
constexpr std::size_t innerMin = innerMax / 4;

// Slot: `len` holds the form in its top two bits (0: owned, off indexes `owned`; 1, 2, 3: a view
// of `len & lenMask` code points of 1, 2 or 4 bytes at base + off in the store). Longer lines of
// the store are owned views.
struct Slot {
  std::uint32_t off;
  std::uint16_t len;
};
constexpr std::uint32_t lenMask = (1u << 14) - 1;

// Slots keeps the two halves of its slots apart: six bytes a line, not eight.
class Slots {
 public:
  std::size_t size() const { return len_.size(); }
  void reserve(std::size_t n) {
    off_.reserve(n);
    len_.reserve(n);
  }
  void push_back(Slot s) {
    off_.push_back(s.off);
    len_.push_back(s.len);
  }
  Slot operator[](std::size_t j) const { return {off_[j], len_[j]}; }
  void set(std::size_t j, Slot s) {
    off_[j] = s.off;
    len_[j] = s.len;
  }

 private:
  std::vector<std::uint32_t> off_;
  std::vector<std::uint16_t> len_;
};
constexpr std::uint64_t noBase = UINT64_MAX;

inline int formOf(Slot s) {
  return static_cast<int>(s.len >> 14);
}
inline int elemOf(int form) {
  return form == 3 ? 4 : form;
}
inline std::uint32_t formFor(int elem) {
  return elem == 4 ? 3u : static_cast<std::uint32_t>(elem);
}

struct Node {
  int height = 0;  // 0 for a leaf
  std::size_t count = 0;
  // Leaf.
  std::uint64_t base = noBase;
  Slots slots;
  std::vector<Line> owned;
  // Inner node.
  std::vector<std::shared_ptr<Node>> kids;

  std::size_t fill() const { return height == 0 ? slots.size() : kids.size(); }
  std::size_t maxFill() const { return height == 0 ? leafMax : innerMax; }
  std::size_t minFill() const { return height == 0 ? leafMin : innerMin; }

  void recount() {
    if (height == 0) {
      count = slots.size();
      return;
    }
    count = 0;
    for (const auto& k : kids)
      count += k->count;
  }

  void pushOwned(Line l) {
    slots.push_back({static_cast<std::uint32_t>(owned.size()), 0});
    owned.push_back(std::move(l));
  }
};

using NodePtr = std::shared_ptr<Node>;

}  // namespace linetree

using namespace linetree;

namespace {

// Copy-on-write: after this, p is held by nobody else.
Node& mut(NodePtr& p) {
  if (p.use_count() > 1) p = std::make_shared<Node>(*p);
  return *p;
}

// A run of lines to put into new leaves: either slots from..to-1 of a leaf, or Line values.
struct Piece {
  const Node* leaf = nullptr;
  std::size_t from = 0, to = 0;
  const std::vector<Line>* lines = nullptr;
  std::size_t size() const { return to - from; }
};

// How many nodes of at most `max` items n items need, spread evenly.
std::size_t partsFor(std::size_t n, std::size_t max) {
  return std::max<std::size_t>(1, (n + max - 1) / max);
}

// Line j of a leaf.
Line lineOf(const std::shared_ptr<const std::string>& store, const Node& leaf, std::size_t j) {
  const Slot s = leaf.slots[j];
  const int form = formOf(s);
  if (form == 0) return leaf.owned[s.off];
  const auto* p = reinterpret_cast<const unsigned char*>(store->data()) + leaf.base + s.off;
  return Line::view(std::shared_ptr<const void>(store, p), p, s.len & lenMask, elemOf(form));
}

void appendSlot(const std::shared_ptr<const std::string>& store, Node& dst, const Node& src,
                std::size_t j) {
  const Slot s = src.slots[j];
  if (formOf(s) == 0) {
    dst.pushOwned(src.owned[s.off]);
    return;
  }
  const std::uint64_t abs = src.base + s.off;
  if (dst.base == noBase) dst.base = abs;
  if (abs >= dst.base && abs - dst.base <= UINT32_MAX) {
    dst.slots.push_back({static_cast<std::uint32_t>(abs - dst.base), s.len});
  } else {
    dst.pushOwned(lineOf(store, src, j));
  }
}

std::vector<NodePtr> buildLeaves(const std::shared_ptr<const std::string>& store,
                                 const std::vector<Piece>& pieces) {
  std::size_t n = 0;
  for (const auto& p : pieces)
    n += p.size();
  std::vector<NodePtr> out;
  if (n == 0) return out;
  const std::size_t parts = partsFor(n, leafMax);
  out.reserve(parts);
  std::size_t part = 0, target = 0;
  auto next = [&] {
    target = n / parts + (part < n % parts ? 1 : 0);
    ++part;
    out.push_back(std::make_shared<Node>());
    out.back()->slots.reserve(target);
  };
  next();
  for (const auto& p : pieces) {
    for (std::size_t j = p.from; j < p.to; ++j) {
      if (out.back()->slots.size() == target) next();
      Node& dst = *out.back();
      if (p.leaf) {
        appendSlot(store, dst, *p.leaf, j);
      } else {
        dst.pushOwned((*p.lines)[j]);
      }
    }
  }
  for (auto& l : out)
    l->recount();
  return out;
}

// Groups nodes of one height under as few parents as innerMax allows.
std::vector<NodePtr> buildParents(std::vector<NodePtr> kids) {
  const std::size_t parts = partsFor(kids.size(), innerMax);
  std::vector<NodePtr> out;
  out.reserve(parts);
  std::size_t k = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    const std::size_t take = kids.size() / parts + (part < kids.size() % parts ? 1 : 0);
    auto p = std::make_shared<Node>();
    p->height = kids[k]->height + 1;
    p->kids.assign(std::make_move_iterator(kids.begin() + k),
                   std::make_move_iterator(kids.begin() + k + take));
    p->recount();
    out.push_back(std::move(p));
    k += take;
  }
  return out;
}

NodePtr rootOf(std::vector<NodePtr> level) {
  if (level.empty()) return std::make_shared<Node>();
  while (level.size() > 1)
    level = buildParents(std::move(level));
  return std::move(level[0]);
}

}  // namespace

LineList::LineList() : root_(std::make_shared<Node>()) {}

LineList::LineList(std::vector<Line> lines) {
  root_ = rootOf(buildLeaves(nullptr, {Piece{nullptr, 0, lines.size(), &lines}}));
}

std::size_t LineList::size() const {
  return root_->count;
}

Line LineList::operator[](std::size_t i) const {
  if (i >= size()) return {};
  const Node* n = root_.get();
  while (n->height > 0) {
    for (const auto& k : n->kids) {
      if (i < k->count) {
        n = k.get();
        break;
      }
      i -= k->count;
    }
  }
  return lineOf(store_, *n, i);
}

void LineList::set(std::size_t i, Line line) {
  if (i >= size()) return;
  NodePtr* p = &root_;
  for (;;) {
    Node& n = mut(*p);
    if (n.height == 0) break;
    for (auto& k : n.kids) {
      if (i < k->count) {
        p = &k;
        break;
      }
      i -= k->count;
    }
  }
  Node& leaf = **p;
  const Slot s = leaf.slots[i];
  if (formOf(s) == 0) {
    leaf.owned[s.off] = std::move(line);
  } else {
    leaf.slots.set(i, {static_cast<std::uint32_t>(leaf.owned.size()), 0});
    leaf.owned.push_back(std::move(line));
  }
}

namespace {

// insertInto puts lines before index i of the subtree and returns the nodes that replace it (more
// than one when it had to split).
std::vector<NodePtr> insertInto(const std::shared_ptr<const std::string>& store, NodePtr& p,
                                std::size_t i, const std::vector<Line>& lines) {
  if (p->height == 0) {
    const Node& leaf = *p;
    return buildLeaves(store, {Piece{&leaf, 0, i, nullptr}, Piece{nullptr, 0, lines.size(), &lines},
                               Piece{&leaf, i, leaf.slots.size(), nullptr}});
  }
  Node& n = mut(p);
  std::size_t k = 0;
  while (k + 1 < n.kids.size() && i > n.kids[k]->count)
    i -= n.kids[k++]->count;
  std::vector<NodePtr> repl = insertInto(store, n.kids[k], i, lines);
  n.kids.erase(n.kids.begin() + k);
  n.kids.insert(n.kids.begin() + k, std::make_move_iterator(repl.begin()),
                std::make_move_iterator(repl.end()));
  n.recount();
  if (n.kids.size() <= innerMax) return {p};
  return buildParents(std::move(n.kids));
}

// Joins two neighbouring nodes of one height into one or two.
std::vector<NodePtr> join(const std::shared_ptr<const std::string>& store, const NodePtr& a,
                          const NodePtr& b) {
  if (a->height == 0) {
    return buildLeaves(store, {Piece{a.get(), 0, a->slots.size(), nullptr},
                               Piece{b.get(), 0, b->slots.size(), nullptr}});
  }
  std::vector<NodePtr> kids = a->kids;
  kids.insert(kids.end(), b->kids.begin(), b->kids.end());
  return buildParents(std::move(kids));
}

// Merges children that fell below their minimum fill into a neighbour.
void rebalance(const std::shared_ptr<const std::string>& store, Node& n) {
  for (std::size_t k = 0; k < n.kids.size() && n.kids.size() > 1;) {
    if (n.kids[k]->fill() >= n.kids[k]->minFill()) {
      ++k;
      continue;
    }
    const std::size_t a = k + 1 < n.kids.size() ? k : k - 1;
    std::vector<NodePtr> repl = join(store, n.kids[a], n.kids[a + 1]);
    // A re-split pair is at least half full; a joined node still short joins the next one.
    const bool shortStill = repl.size() == 1 && repl[0]->fill() < repl[0]->minFill();
    const std::size_t made = repl.size();
    n.kids.erase(n.kids.begin() + a, n.kids.begin() + a + 2);
    n.kids.insert(n.kids.begin() + a, std::make_move_iterator(repl.begin()),
                  std::make_move_iterator(repl.end()));
    k = shortStill ? a : a + made;
  }
}

// eraseFrom removes lines from..to-1 of the subtree; p becomes null when nothing is left.
void eraseFrom(const std::shared_ptr<const std::string>& store, NodePtr& p, std::size_t from,
               std::size_t to) {
  if (from == 0 && to >= p->count) {
    p.reset();
    return;
  }
  if (p->height == 0) {
    const Node& leaf = *p;
    auto out = buildLeaves(
        store, {Piece{&leaf, 0, from, nullptr}, Piece{&leaf, to, leaf.slots.size(), nullptr}});
    p = std::move(out[0]);  // fewer lines than before: one leaf
    return;
  }
  Node& n = mut(p);
  std::size_t start = 0;
  for (auto& k : n.kids) {
    const std::size_t c = k->count;
    if (from < start + c && to > start) {
      eraseFrom(store, k, from > start ? from - start : 0, std::min(to - start, c));
    }
    start += c;
  }
  std::erase_if(n.kids, [](const NodePtr& k) { return !k; });
  if (n.kids.empty()) {
    p.reset();
    return;
  }
  rebalance(store, n);
  n.recount();
}

}  // namespace

void LineList::insert(std::size_t i, std::vector<Line> lines) {
  if (lines.empty()) return;
  i = std::min(i, size());
  root_ = rootOf(insertInto(store_, root_, i, lines));
}

void LineList::erase(std::size_t from, std::size_t to) {
  to = std::min(to, size());
  if (from >= to) return;
  eraseFrom(store_, root_, from, to);
  if (!root_) root_ = std::make_shared<Node>();
  while (root_->height > 0 && root_->kids.size() == 1)
    root_ = root_->kids[0];
}

namespace {

void walk(const std::shared_ptr<const std::string>& store, const Node& n, std::size_t start,
          std::size_t from, std::size_t to, auto& f) {
  if (n.height == 0) {
    const std::size_t a = from > start ? from - start : 0;
    const std::size_t b = std::min(to - start, n.slots.size());
    for (std::size_t j = a; j < b; ++j)
      f(start + j, lineOf(store, n, j));
    return;
  }
  for (const auto& k : n.kids) {
    if (start >= to) return;
    if (from < start + k->count) walk(store, *k, start, from, to, f);
    start += k->count;
  }
}

bool check(const Node& n, int height, bool root) {
  if (n.height != height) return false;
  if (n.fill() > n.maxFill()) return false;
  if (!root && n.fill() == 0) return false;
  if (n.height == 0) {
    if (n.count != n.slots.size()) return false;
    for (std::size_t j = 0; j < n.slots.size(); ++j) {
      const Slot s = n.slots[j];
      if (formOf(s) == 0 && s.off >= n.owned.size()) return false;
    }
    return true;
  }
  if (root && n.kids.size() < 2) return false;
  std::size_t c = 0;
  for (const auto& k : n.kids) {
    if (!check(*k, height - 1, false)) return false;
    c += k->count;
  }
  return c == n.count;
}

}  // namespace

void LineList::visitImpl(std::size_t from, std::size_t to, Visitor& v) const {
  to = std::min(to, size());
  if (from >= to) return;
  auto f = [&](std::size_t i, const Line& l) { v(i, l); };
  walk(store_, *root_, 0, from, to, f);
}

bool LineList::valid() const {
  return check(*root_, root_->height, true);
}

int LineList::depth() const {
  return root_->height + 1;
}

// ---- Loading -------------------------------------------------------------------------------

namespace {

bool ascii(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace

LineList LineList::fromText(std::string text) {
  auto store = std::make_shared<std::string>(std::move(text));
  char* const d = store->data();
  const std::size_t n = store->size();
  std::vector<NodePtr> leaves;
  NodePtr leaf;
  std::u32string runes;
  // add files line [start, start + len) of the store, or `runes` when elem is 0.
  auto add = [&](std::size_t start, std::size_t len, int elem) {
    const bool far = leaf && leaf->base != noBase && start - leaf->base > UINT32_MAX;
    if (!leaf || leaf->slots.size() == leafMax || (elem && far)) {
      if (leaf) leaves.push_back(std::move(leaf));
      leaf = std::make_shared<Node>();
      leaf->slots.reserve(leafMax);
    }
    // A long line is kept in pieces from the start (views, nothing copied), so that the column
    // summaries the first walk over it leaves behind serve every later one.
    auto pieces = [](Line l) { return l.size() >= Line::ropeMin ? Line::concat({l}) : l; };
    if (elem == 0) {
      leaf->pushOwned(pieces(Line(runes)));
    } else if (len > lenMask) {
      const auto* p = reinterpret_cast<const unsigned char*>(d + start);
      leaf->pushOwned(pieces(Line::view(std::shared_ptr<const void>(store, p), p, len, elem)));
    } else {
      if (leaf->base == noBase) leaf->base = start;
      leaf->slots.push_back({static_cast<std::uint32_t>(start - leaf->base),
                             static_cast<std::uint16_t>(len | (formFor(elem) << 14))});
    }
  };
  for (std::size_t start = 0;;) {
    const char* nl = static_cast<const char*>(std::memchr(d + start, '\n', n - start));
    const std::size_t end = nl ? static_cast<std::size_t>(nl - d) : n;
    const std::size_t len = end - start;
    if (ascii(d + start, len)) {
      add(start, len, 1);
    } else {
      // Lines with other characters are decoded; in place when their compact form fits in the
      // bytes they had, which holds for most valid text of one script. The text is raw: a stray
      // byte stays itself, as a code point of its own.
      runes = base::utf8::decodeRaw(std::string_view(d + start, len));
      char32_t top = 0;
      for (char32_t r : runes)
        top = std::max(top, r);
      const int elem = top < 0x100 ? 1 : top < 0x10000 ? 2 : 4;
      if (runes.size() * elem <= len) {
        char* w = d + start;
        for (char32_t r : runes) {
          if (elem == 1) {
            *w++ = static_cast<char>(r);
          } else if (elem == 2) {
            const auto v = static_cast<std::uint16_t>(r);
            std::memcpy(w, &v, 2);
            w += 2;
          } else {
            std::memcpy(w, &r, 4);
            w += 4;
          }
        }
        add(start, runes.size(), elem);
      } else {
        add(start, 0, 0);
      }
    }
    if (!nl) break;
    start = end + 1;
  }
  leaves.push_back(std::move(leaf));
  for (auto& l : leaves)
    l->recount();
  LineList out;
  out.store_ = std::move(store);
  out.root_ = rootOf(std::move(leaves));
  return out;
}

}  // namespace editor

// ---- Differences ---------------------------------------------------------------------------

namespace editor {

namespace {

struct leafAt {
  const Node* leaf;
  std::size_t start;
};

void leavesOf(const Node& n, std::size_t start, std::vector<leafAt>& out) {
  if (n.height == 0) {
    if (n.count > 0) out.push_back({&n, start});
    return;
  }
  for (const auto& k : n.kids) {
    leavesOf(*k, start, out);
    start += k->count;
  }
}

// sharedEnd counts the lines at the start of two trees (at their end with fromBack) that both
// hold in the very same nodes, without reading them: a node that is one in both is passed whole,
// and two that differ are opened, the taller first, down to two leaves that differ.
std::size_t sharedEnd(const Node* a, const Node* b, bool fromBack) {
  std::vector<const Node*> as{a}, bs{b};  // what is left to compare, the next node last
  auto open = [&](std::vector<const Node*>& st) {
    const Node* n = st.back();
    st.pop_back();
    if (fromBack) {
      for (const auto& k : n->kids)
        st.push_back(k.get());
    } else {
      for (auto k = n->kids.rbegin(); k != n->kids.rend(); ++k)
        st.push_back(k->get());
    }
  };
  std::size_t n = 0;
  while (!as.empty() && !bs.empty()) {
    const Node* x = as.back();
    const Node* y = bs.back();
    if (x == y) {
      n += x->count;
      as.pop_back();
      bs.pop_back();
      continue;
    }
    const int hx = x->height, hy = y->height;
    if (hx == 0 && hy == 0) break;
    if (hx >= hy) open(as);
    if (hy >= hx) open(bs);
  }
  return n;
}

}  // namespace

LineList::change LineList::changedSpan(const LineList& before) const {
  const std::size_t now = size(), was = before.size();
  const std::size_t most = std::min(now, was);
  std::size_t head = std::min(sharedEnd(root_.get(), before.root_.get(), false), most);
  while (head < most && (*this)[head] == before[head])
    ++head;
  std::size_t tail = std::min(sharedEnd(root_.get(), before.root_.get(), true), most - head);
  while (tail < most - head && (*this)[now - 1 - tail] == before[was - 1 - tail])
    ++tail;
  return {head, now - tail, head, was - tail};
}

std::vector<LineList::change> LineList::changesSince(const LineList& before) const {
  std::vector<leafAt> now, was;
  leavesOf(*root_, 0, now);
  leavesOf(*before.root_, 0, was);
  // A leaf that is one node in both lists holds the same lines in both: nodes are copied before
  // they change while anyone else holds them, and never change order.
  std::unordered_map<const Node*, std::size_t> where;
  where.reserve(was.size());
  for (std::size_t k = 0; k < was.size(); ++k)
    where.emplace(was[k].leaf, k);
  std::vector<change> out;
  std::size_t a = 0, b = 0;  // ends of the last shared leaf, before and here
  auto gap = [&](std::size_t aTo, std::size_t bTo) {
    // Equal lines at either end of a gap (the rest of an edited leaf) are no change.
    while (a < aTo && b < bTo && (*this)[b] == before[a]) {
      ++a;
      ++b;
    }
    while (a < aTo && b < bTo && (*this)[bTo - 1] == before[aTo - 1]) {
      --aTo;
      --bTo;
    }
    if (a < aTo || b < bTo) out.push_back({b, bTo, a, aTo});
  };
  std::size_t next = 0;  // shared leaves are looked for from here on in before
  for (const leafAt& l : now) {
    const auto it = where.find(l.leaf);
    if (it == where.end() || it->second < next) continue;
    const leafAt& w = was[it->second];
    gap(w.start, l.start);
    a = w.start + w.leaf->count;
    b = l.start + l.leaf->count;
    next = it->second + 1;
  }
  gap(before.size(), size());
  return out;
}

}  // namespace editor
