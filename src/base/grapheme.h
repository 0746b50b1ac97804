// Grapheme clusters: the characters as a reader sees them, a letter with its combining marks, a
// Hangul syllable spelt in jamo, an emoji sequence held together by joiners, a flag. The
// boundaries are those of Unicode's extended grapheme clusters (UAX #29), decided by utf8proc on
// POSIX and by tables generated from the same utf8proc on Windows; the columns a cluster takes are
// what terminals give it, in one of the few ways terminals have (clusterLayout).
#pragma once

#include <cstdint>
#include <string_view>

namespace base::unicode {

// The Grapheme_Cluster_Break classes, with Extended_Pictographic. A code point that is no
// character (a surrogate, a value beyond U+10FFFF, a negative one) is a control here, and so is
// a format character that Unicode would prepend to the character after it (U+0600 and its kind):
// the editor shows each of them as a placeholder of its own, so none may join another.
enum class breakClass : std::uint8_t {
  other,
  cr,
  lf,
  control,
  extend,
  zwj,
  regional,  // a regional indicator: two of them make a flag
  prepend,
  spacing,  // a spacing mark
  l,
  v,
  t,
  lv,
  lvt,
  pictographic,
};

// charInfo is what segmenting and measuring need of one code point, in one lookup.
class charInfo {
 public:
  // Neither this code point nor the next joins the other under any rule: a boundary lies between
  // them whatever else stands around.
  friend constexpr bool plainPair(charInfo a, charInfo b) {
    return ((a.bits_ & 128) | (b.bits_ & 64)) == 0;
  }
  constexpr charInfo() = default;
  constexpr charInfo(breakClass c, int columns)
      : bits_(static_cast<std::uint8_t>(columns | static_cast<int>(c) << 2 | specialBits(c))) {}
  // The columns a terminal gives the code point: 0 for what it puts on the character before
  // (combining marks, joiners, variation selectors, tags, Hangul vowel and final jamo), 2 for
  // East Asian wide characters (isWide), 1 for the rest.
  constexpr int columns() const { return bits_ & 3; }
  constexpr breakClass cls() const { return static_cast<breakClass>(bits_ >> 2 & 15); }
  // mayFollow: the code point joins what stands before it under some rule; mayLead: it joins
  // what follows under a rule that looks past the class of the follower (a prepended character,
  // a Hangul leading jamo, a joiner, a regional indicator, a CR). Between two code points where
  // neither holds a boundary is certain, whatever came before.
  constexpr bool mayFollow() const { return bits_ & 64; }
  constexpr bool mayLead() const { return bits_ & 128; }

 private:
  static constexpr int specialBits(breakClass c) {
    using enum breakClass;
    int b = 0;
    if (c == extend || c == zwj || c == spacing || c == v || c == t || c == lf || c == l ||
        c == lv || c == lvt || c == regional || c == pictographic) {
      b |= 64;
    }
    if (c == prepend || c == cr || c == l || c == lv || c == v || c == lvt || c == t || c == zwj ||
        c == regional) {
      b |= 128;
    }
    return b;
  }
  std::uint8_t bits_ = 1;  // other, one column
};

// infoOf looks r up; a loop over many code points takes the basic plane's table once and looks
// those up in it itself (bmpInfo()[r] for r below U+10000, the same as infoOf).
charInfo infoOf(char32_t r) noexcept;
const charInfo* bmpInfo() noexcept;

// pairMayJoin: no rule that looks at a and b alone puts a boundary between them (the rules for
// emoji sequences and flags, which look further back, are left to graphemeBreak).
bool pairMayJoin(breakClass a, breakClass b) noexcept;
inline bool certainBreak(charInfo a, charInfo b) noexcept {
  return plainPair(a, b) || !pairMayJoin(a.cls(), b.cls());
}

// graphemeBreak: whether a boundary lies between a and b, state carrying what the rules need of
// the code points before (0 at the start of a text and after any boundary), as utf8proc's
// utf8proc_grapheme_break_stateful keeps it.
bool graphemeBreak(char32_t a, char32_t b, std::int32_t& state) noexcept;

// segmenter finds the boundaries of a text fed to it a code point at a time. A cluster ends after
// at most maxLength code points, as Unicode's stream-safe text format bounds a run of marks: a
// run of thousands of marks is no one character to draw, and would cost its length at every
// step over it.
class segmenter {
 public:
  static constexpr int maxLength = 32;
  // starts: whether r begins a new cluster after the code points fed so far.
  bool starts(char32_t r) noexcept {
    const charInfo i = infoOf(r);
    bool b = true;
    if (!first_ && !certainBreak(prev_, i)) b = graphemeBreak(prevR_, r, state_);
    if (!b && ++length_ >= maxLength) b = true;
    if (b) {
      state_ = 0;
      length_ = 0;
    }
    first_ = false;
    prev_ = i;
    prevR_ = r;
    return b;
  }

 private:
  bool first_ = true;
  charInfo prev_;
  char32_t prevR_ = 0;
  std::int32_t state_ = 0;
  int length_ = 0;  // the code points of the cluster so far, after its first
};

// How a terminal lays a cluster of several code points out: the columns it takes there. Each
// field is a way in which terminals give a cluster fewer or more columns than its code points'
// columns added up (what xterm does, with every field false).
struct clusterLayout {
  bool zwjJoins = false;       // what follows a zero-width joiner adds no column (tmux)
  bool vs16Wide = false;       // an emoji variation selector makes a narrow character wide
  bool modifierJoins = false;  // an emoji skin-tone modifier adds no column
  // The cluster is as wide as its first code point (two for a flag), whatever follows: the
  // terminal's grapheme cluster mode (DECSET 2027), in which a cluster fills one cell.
  bool firstOnly = false;
  friend bool operator==(const clusterLayout&, const clusterLayout&) = default;
};

// clusterColumns: the columns the cluster takes under the layout; a cluster of marks with no
// character to stand on is shown on a stand-in one column wide, so the answer is at least 1.
int clusterColumns(std::u32string_view cluster, const clusterLayout& how) noexcept;

// The generated tables (unicode_tables.cpp) that the classes come from on every platform, and the
// rules as the Windows build applies them, so that both can be checked against utf8proc.
namespace tables {

struct breakRange {
  char32_t first, last;
  breakClass cls;
};
breakClass classOf(char32_t r) noexcept;  // Unicode's class, before this system's overrides
bool graphemeBreak(char32_t a, char32_t b, std::int32_t& state) noexcept;

}  // namespace tables

}  // namespace base::unicode
