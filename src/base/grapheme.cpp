#include "base/grapheme.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include "base/width.h"

namespace base::unicode {

namespace tables {

extern const breakRange breakRanges[];
extern const std::size_t breakCount;

breakClass classOf(char32_t r) noexcept {
  const breakRange* end = breakRanges + breakCount;
  const breakRange* it = std::lower_bound(
      breakRanges, end, r, [](const breakRange& g, char32_t v) { return g.last < v; });
  return it != end && r >= it->first ? it->cls : breakClass::other;
}

}  // namespace tables

namespace {

using enum breakClass;

bool isFormat(char32_t r) {
  return invisibleKind(r) == invisible::format;
}

// The class this system segments by: Unicode's, but for the code points that must stand alone.
breakClass ownClass(char32_t r, breakClass unicode) {
  if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return control;
  if (unicode == prepend && isFormat(r)) return control;
  return unicode;
}

// What terminals put on the cell before: combining marks, Hangul vowel and final jamo, and the
// format characters that are part of a cluster (joiners, tags). The other format characters are
// shown as placeholders, one column each.
int columns(char32_t r, breakClass c) {
  // A mark is drawn on the character before it, whatever block it stands in.
  if ((c == extend || c == zwj || c == v || c == t) && invisibleKind(r) != invisible::none) {
    return 0;
  }
  return isWide(r) ? 2 : 1;
}

charInfo compute(char32_t r) {
  const breakClass c = ownClass(r, tables::classOf(r));
  return {c, columns(r, c)};
}

// The basic plane in one table, filled once from the ranges; the other planes a block of 256 at a
// time as they are first met, most of them never.
struct infoTables {
  std::array<charInfo, 0x10000> bmp;
  static constexpr std::size_t blocks = (0x110000 - 0x10000) / 256;
  std::array<std::atomic<const charInfo*>, blocks> astral{};

  infoTables() {
    std::array<breakClass, 0x10000> cls;
    cls.fill(other);
    for (std::size_t k = 0; k < tables::breakCount; ++k) {
      const tables::breakRange& g = tables::breakRanges[k];
      for (char32_t r = g.first; r <= g.last && r < 0x10000; ++r)
        cls[r] = g.cls;
    }
    for (char32_t r = 0; r < 0x10000; ++r) {
      const breakClass c = ownClass(r, cls[r]);
      bmp[r] = {c, columns(r, c)};
    }
  }

  charInfo far(char32_t r) {
    if (r > 0x10FFFF) return {control, 1};
    std::atomic<const charInfo*>& slot = astral[(r - 0x10000) / 256];
    const charInfo* b = slot.load(std::memory_order_acquire);
    if (!b) {
      auto fresh = std::make_unique<charInfo[]>(256);
      const char32_t first = r & ~char32_t{255};
      for (char32_t k = 0; k < 256; ++k)
        fresh[k] = compute(first + k);
      // Two threads may work a block out at once; the first to publish it wins.
      const charInfo* expected = nullptr;
      if (slot.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel)) {
        b = fresh.release();
      } else {
        b = expected;
      }
    }
    return b[r & 255];
  }
};

infoTables& infos() {
  static infoTables t;
  return t;
}

// The rules that look at two classes alone (GB3 to GB9b, GB6 to GB8 for Hangul); GB11 and
// GB12/13 are answered "may join" and left to the stateful rules.
constexpr bool joins(breakClass a, breakClass b) {
  if (a == cr) return b == lf;
  if (a == lf || a == control || b == cr || b == lf || b == control) return false;
  if (b == extend || b == zwj || b == spacing || a == prepend) return true;
  if (a == l) return b == l || b == v || b == lv || b == lvt;
  if (a == lv || a == v) return b == v || b == t;
  if (a == lvt || a == t) return b == t;
  if (a == zwj) return b == pictographic;
  return a == regional && b == regional;
}

constexpr int classCount = 15;
constexpr std::array<std::uint16_t, classCount> joinTable = [] {
  std::array<std::uint16_t, classCount> t{};
  for (int a = 0; a < classCount; ++a) {
    for (int b = 0; b < classCount; ++b) {
      if (joins(static_cast<breakClass>(a), static_cast<breakClass>(b))) {
        t[a] |= static_cast<std::uint16_t>(1 << b);
      }
    }
  }
  return t;
}();

}  // namespace

charInfo infoOf(char32_t r) noexcept {
  infoTables& t = infos();
  return r < 0x10000 ? t.bmp[r] : t.far(r);
}

const charInfo* bmpInfo() noexcept {
  return infos().bmp.data();
}

bool pairMayJoin(breakClass a, breakClass b) noexcept {
  return joinTable[static_cast<int>(a)] >> static_cast<int>(b) & 1;
}

namespace tables {

// Unicode 15.0's rules as utf8proc 2.8 applies them, over the generated classes. The state is 0
// before the first pair, else one more than the class the rules see on the left: regional
// indicators are taken in pairs, and an emoji is carried over the extenders after it so that a
// joiner then holds the next emoji to it.
bool graphemeBreak(char32_t a, char32_t b, std::int32_t& state) noexcept {
  constexpr std::int32_t joinerAfterEmoji = 100;
  auto code = [](breakClass c) { return static_cast<std::int32_t>(c) + 1; };
  const breakClass tc = classOf(b);
  if (state == 0) state = code(classOf(a));
  bool brk;
  if (state == joinerAfterEmoji) {
    brk = !(tc == extend || tc == zwj || tc == spacing || tc == pictographic);
  } else {
    const auto lc = static_cast<breakClass>(state - 1);
    brk = (lc == zwj && tc == pictographic) || !joins(lc, tc);
  }
  if (state == code(regional) && tc == regional) {
    state = code(other);
  } else if (state == code(pictographic)) {
    state = tc == extend ? state : tc == zwj ? joinerAfterEmoji : code(tc);
  } else {
    state = code(tc);
  }
  return brk;
}

}  // namespace tables

int clusterColumns(std::u32string_view cluster, const clusterLayout& how) noexcept {
  if (cluster.empty()) return 0;
  const charInfo first = infoOf(cluster[0]);
  if (how.firstOnly) {
    const bool wide = first.columns() == 2 || first.cls() == regional ||
                      (how.vs16Wide && cluster.find(U'\uFE0F') != std::u32string_view::npos);
    return wide ? 2 : 1;
  }
  int w = first.columns();
  for (std::size_t k = 1; k < cluster.size(); ++k) {
    const char32_t r = cluster[k];
    if (how.zwjJoins && cluster[k - 1] == U'\u200D') continue;
    if (how.modifierJoins && r >= 0x1F3FB && r <= 0x1F3FF) continue;
    if (r == U'\uFE0F') {
      if (how.vs16Wide && w == 1) w = 2;
      continue;
    }
    w += infoOf(r).columns();
  }
  return std::max(w, 1);
}

}  // namespace base::unicode
