// The search behind Find, Find Next, Find Previous and Replace All, over a document as a view
// stands in it; the commands are in commands/search.cpp and the dialogs in ui/search_dialogs.cpp.
//
// A search looks for a text within single lines, trying every position with the same test as
// matchAt. On a 100 MB document that is a hundred million positions, so the scan first jumps to
// the places where the search text's first character can stand (memchr over the one-byte form
// of a line) and never allocates per line or per position.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/unicode.h"

#include "base/utf8.h"
#include "editor/core/regex.h"
#include "editor/core/search.h"
#include "editor/core/text.h"
#include "editor/core/view.h"

namespace editor {

namespace {

char32_t lower(char32_t r) {
  return base::unicode::toLowerSimple(r);
}

// matcher is a search text prepared for one search under the find options: its case-folded form
// and the bytes that can begin a match in a line of one-byte code points.
class matcher {
 public:
  matcher(std::u32string_view text, bool matchCase, bool wholeWord)
      : text_(text), matchCase_(matchCase), wholeWord_(wholeWord) {
    for (char32_t& r : text_)
      r = fold(r);
    for (int b = 0; b < 256; ++b)
      fold256_[b] = fold(static_cast<char32_t>(b));
    for (int b = 0; b < 256 && !text_.empty(); ++b) {
      first_[b] = fold256_[b] == text_[0];
      if (first_[b] && nFirst_ < 3) firstBytes_[nFirst_] = static_cast<unsigned char>(b);
      if (first_[b]) ++nFirst_;
    }
  }

  std::size_t size() const { return text_.size(); }

  // at is matchAt: whether the text matches line l at index i.
  bool at(const Line& l, std::size_t i) const {
    const std::size_t n = text_.size();
    if (i > l.size() || n > l.size() - i) return false;
    if (const std::string_view b = l.narrow(); !b.empty()) {
      for (std::size_t k = 0; k < n; ++k) {
        if (fold256_[static_cast<unsigned char>(b[i + k])] != text_[k]) return false;
      }
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        if (fold(l[i + k]) != text_[k]) return false;
      }
      // A match is made of whole characters: "e" is not found in an "e" that carries an accent.
      if (!atBoundary(l, i) || !atBoundary(l, i + n)) return false;
    }
    if (wholeWord_) {
      if (i > 0 && isWord(l[clusterStart(l, i - 1)])) return false;
      if (i + n < l.size() && isWord(l[i + n])) return false;
    }
    return true;
  }

  // next gives the first index in [from, limit) at which the text matches l, or -1. A long line
  // kept in pieces is scanned piece by piece, each match tested against the whole line so that
  // one straddling two pieces is found.
  long next(const Line& l, std::size_t from, std::size_t limit) const {
    const std::size_t n = text_.size();
    if (n == 0 || n > l.size()) return -1;
    limit = std::min(limit, l.size() - n + 1);
    if (!l.rope()) return scan(l, from, limit, [&](std::size_t i) { return at(l, i); });
    for (std::size_t k = l.pieceOf(from); from < limit; ++k) {
      const Line::Piece p = l.piece(k);
      const std::size_t end = std::min(limit, p.start + p.text->size());
      const long i = scan(*p.text, from - p.start, end - p.start,
                          [&](std::size_t j) { return atPiece(l, p, j); });
      if (i >= 0) return static_cast<long>(p.start) + i;
      from = end;
    }
    return -1;
  }

  // prev gives the last index in [lowest, from] at which the text matches l, or -1.
  long prev(const Line& l, long from, long lowest) const {
    const long n = static_cast<long>(text_.size());
    if (n == 0) return -1;
    from = std::min(from, static_cast<long>(l.size()) - n);
    lowest = std::max(lowest, 0L);
    if (!l.rope()) {
      return scanBack(l, from, lowest, [&](std::size_t i) { return at(l, i); });
    }
    while (from >= lowest) {
      const Line::Piece p = l.piece(l.pieceOf(static_cast<std::size_t>(from)));
      const long start = static_cast<long>(p.start);
      const long i = scanBack(*p.text, from - start, std::max(lowest, start) - start,
                              [&](std::size_t j) { return atPiece(l, p, j); });
      if (i >= 0) return start + i;
      from = start - 1;
    }
    return -1;
  }

 private:
  // at for index j of piece p of l: inside the piece (with a character on either side for the
  // whole-word test) the piece alone answers, without a lookup per character.
  bool atPiece(const Line& l, const Line::Piece& p, std::size_t j) const {
    if (j > 0 && j + text_.size() < p.text->size()) return at(*p.text, j);
    return at(l, p.start + j);
  }

  // The first index in [from, limit) of the flat line l where the text's first character stands
  // and match(index) holds, or -1.
  template <class Match>
  long scan(const Line& l, std::size_t from, std::size_t limit, Match match) const {
    if (const std::string_view b = l.narrow(); !b.empty()) {
      const auto* p = reinterpret_cast<const unsigned char*>(b.data());
      if (nFirst_ <= 2) {
        // One or two bytes can begin a match: memchr for each, keeping the later find of the
        // other until it is passed.
        std::array<std::size_t, 2> pos{from, from};
        std::array<bool, 2> stale{true, true};
        for (std::size_t i = from; i < limit;) {
          std::size_t best = limit;
          for (int k = 0; k < nFirst_; ++k) {
            if (stale[k] || pos[k] < i) {
              const void* f = std::memchr(p + i, firstBytes_[k], limit - i);
              pos[k] = f ? static_cast<const unsigned char*>(f) - p : limit;
              stale[k] = false;
            }
            best = std::min(best, pos[k]);
          }
          if (best >= limit) return -1;
          if (match(best)) return static_cast<long>(best);
          i = best + 1;
        }
        return -1;
      }
      for (std::size_t i = from; i < limit; ++i) {
        if (first_[p[i]] && match(i)) return static_cast<long>(i);
      }
      return -1;
    }
    for (std::size_t i = from; i < limit; ++i) {
      if (fold(l[i]) == text_[0] && match(i)) return static_cast<long>(i);
    }
    return -1;
  }

  // The last index in [lowest, from] of the flat line l, as scan finds them, or -1.
  template <class Match>
  long scanBack(const Line& l, long from, long lowest, Match match) const {
    if (const std::string_view b = l.narrow(); !b.empty()) {
      const auto* p = reinterpret_cast<const unsigned char*>(b.data());
      for (long i = from; i >= lowest; --i) {
        if (first_[p[i]] && match(static_cast<std::size_t>(i))) return i;
      }
      return -1;
    }
    for (long i = from; i >= lowest; --i) {
      if (fold(l[static_cast<std::size_t>(i)]) == text_[0] && match(static_cast<std::size_t>(i))) {
        return i;
      }
    }
    return -1;
  }

  char32_t fold(char32_t r) const { return matchCase_ ? r : lower(r); }

  std::u32string text_;  // folded unless matchCase_
  bool matchCase_;
  bool wholeWord_;
  std::array<char32_t, 256> fold256_{};  // fold of each one-byte code point
  std::array<bool, 256> first_{};        // first_[b]: a match can begin with the code point b
  std::array<unsigned char, 3> firstBytes_{};
  int nFirst_ = 0;
};

// The lines from..to-1 in order, handed to f(index, line) until it returns true; the list is
// walked in blocks so that a match near the cursor does not cost a walk over the whole document.
template <class F>
bool eachUntil(const LineList& lines, int from, int to, F&& f) {
  constexpr int block = 4096;
  bool done = false;
  for (int i = from; i < to && !done; i += block) {
    lines.each(i, std::min(to, i + block), [&](std::size_t k, const Line& l) {
      if (!done) done = f(static_cast<int>(k), l);
    });
  }
  return done;
}

}  // namespace

void appendRunes(std::u32string& out, const Line& l, std::size_t from, std::size_t to) {
  if (l.rope()) {
    l.pieces(from, to, [&](std::size_t, const Line& p) { appendRunes(out, p, 0, p.size()); });
    return;
  }
  if (const std::string_view b = l.narrow(); !b.empty()) {
    for (std::size_t i = from; i < to; ++i)
      out.push_back(static_cast<unsigned char>(b[i]));
    return;
  }
  for (std::size_t i = from; i < to; ++i)
    out.push_back(l[i]);
}

namespace {

// A long line kept in pieces with the n code points at each of `found` replaced by `to`: long runs
// between matches are shared, short ones gathered with the replacements into new pieces, so the
// line is never held as four bytes a code point.
Line replacedPieces(const Line& l, const std::vector<std::size_t>& found, std::size_t n,
                    const std::u32string& to) {
  std::vector<Line> parts;
  std::u32string pending;
  auto flush = [&] {
    if (!pending.empty()) parts.emplace_back(pending);
    pending.clear();
  };
  auto keep = [&](std::size_t from, std::size_t end) {
    if (end - from >= Line::pieceMin) {
      flush();
      parts.push_back(l.slice(from, end));
    } else {
      appendRunes(pending, l, from, end);
    }
  };
  std::size_t done = 0;
  for (std::size_t i : found) {
    keep(done, i);
    pending += to;
    if (pending.size() >= Line::pieceMax) flush();
    done = i + n;
  }
  keep(done, l.size());
  flush();
  return Line::concat(parts);
}

}  // namespace

bool matchAt(const findState& f, const Line& line, int index, std::u32string_view text) {
  if (index < 0) return false;
  return matcher(text, f.matchCase, f.wholeWord).at(line, static_cast<std::size_t>(index));
}

std::string wordAt(const Document& d, const View& v) {
  if (v.hasSel() && !v.lineSel(d)) return base::utf8::encodeRaw(v.selText(d).first);
  const Line line = d.line(v.cy);
  const int len = static_cast<int>(line.size());
  // Character by character, a letter with its marks being one.
  auto before = [&](std::size_t k) { return clusterStart(line, k - 1); };
  std::size_t i = static_cast<std::size_t>(std::min(colIndex(line, v.cx, v.tabStop).first, len));
  if (i == line.size() || !isWord(line[i])) {
    while (i > 0 && !isWord(line[before(i)]))
      i = before(i);
    if (i == 0) return {};
    i = before(i);
  }
  std::size_t from = i, to = clusterEnd(line, i);
  while (from > 0 && isWord(line[before(from)]))
    from = before(from);
  while (to < line.size() && isWord(line[to]))
    to = clusterEnd(line, to);
  return base::utf8::encodeRaw(line.runes(from, to));
}

namespace {

matchPos plainSearch(const Document& d, const View& v, const findState& f, bool skipHere) {
  const matcher m(base::utf8::decodeRaw(f.what), f.matchCase, f.wholeWord);
  const LineList& lines = d.buf->lines();
  const int n = d.lines();
  const Line here = d.line(v.cy);
  std::size_t start = static_cast<std::size_t>(colIndex(here, v.cx, v.tabStop).first);
  if (v.hasSel() && !v.lineSel(d)) {
    const auto selStart =
        static_cast<std::size_t>(colIndex(here, v.selCols().first, v.tabStop).first);
    // A match that is already selected is passed over.
    if (m.at(here, selStart)) start = selStart + 1;
  } else if (skipHere && m.at(here, start)) {
    start += 1;
  }

  if (const long i = m.next(here, start, SIZE_MAX); i >= 0)
    return {v.cy, static_cast<int>(i), true};
  matchPos found;
  auto scan = [&](int k, const Line& l) {
    const long i = m.next(l, 0, SIZE_MAX);
    if (i >= 0) found = {k, static_cast<int>(i), true};
    return i >= 0;
  };
  if (eachUntil(lines, v.cy + 1, n, scan) || eachUntil(lines, 0, v.cy, scan)) return found;
  // Round past the end and back to the cursor's line: only what lies before the start counts.
  if (const long i = m.next(here, 0, start); i >= 0) return {v.cy, static_cast<int>(i), true};
  return {};
}

matchPos plainSearchPrev(const Document& d, const View& v, const findState& f) {
  const matcher m(base::utf8::decodeRaw(f.what), f.matchCase, f.wholeWord);
  const int n = d.lines();
  const Line here = d.line(v.cy);
  const int col = v.hasSel() && !v.lineSel(d) ? v.selCols().first : v.cx;
  const long start = colIndex(here, col, v.tabStop).first;

  if (const long i = m.prev(here, start - 1, 0); i >= 0) return {v.cy, static_cast<int>(i), true};
  for (int k = 1; k < n; ++k) {
    const int row = ((v.cy - k) % n + n) % n;
    if (const long i = m.prev(d.line(row), LONG_MAX, 0); i >= 0) {
      return {row, static_cast<int>(i), true};
    }
  }
  if (const long i = m.prev(here, LONG_MAX, start); i >= 0)
    return {v.cy, static_cast<int>(i), true};
  return {};
}

long plainReplaceAll(Document& d, const findState& f,
                     const std::function<bool(std::size_t)>& step) {
  const matcher m(base::utf8::decodeRaw(f.what), f.matchCase, f.wholeWord);
  const std::u32string to = base::utf8::decodeRaw(f.to);
  // The replacement as one byte per code point, when it fits, for lines stored that way.
  std::string toBytes;
  const bool toNarrow = std::all_of(to.begin(), to.end(), [](char32_t r) { return r < 0x100; });
  if (toNarrow) {
    for (char32_t r : to)
      toBytes.push_back(static_cast<char>(r));
  }
  // The lines as they were: the list is a value, so the changes below do not disturb the walk.
  const LineList before = d.buf->lines();
  std::vector<std::size_t> found;  // reused for every line
  std::u32string out;              // reused for every changed line of wider characters
  long count = 0;
  before.each(0, before.size(), [&](std::size_t row, const Line& l) {
    if (!step(row)) return;
    found.clear();
    for (long i = m.next(l, 0, SIZE_MAX); i >= 0;
         i = m.next(l, found.back() + m.size(), SIZE_MAX)) {
      found.push_back(static_cast<std::size_t>(i));
    }
    if (found.empty()) return;
    count += static_cast<long>(found.size());
    if (l.rope()) {
      d.buf->setLine(static_cast<int>(row), replacedPieces(l, found, m.size(), to));
      return;
    }
    const std::string_view b = l.narrow();
    if (toNarrow && !b.empty()) {
      const std::size_t len = l.size() - found.size() * m.size() + found.size() * toBytes.size();
      if (len == 0) {
        d.buf->setLine(static_cast<int>(row), Line());
        return;
      }
      auto store = std::make_shared_for_overwrite<unsigned char[]>(len);
      char* w = reinterpret_cast<char*>(store.get());
      std::size_t done = 0;
      for (std::size_t i : found) {
        w = std::copy(b.data() + done, b.data() + i, w);
        w = std::copy(toBytes.begin(), toBytes.end(), w);
        done = i + m.size();
      }
      std::copy(b.data() + done, b.data() + b.size(), w);
      const unsigned char* data = store.get();
      d.buf->setLine(static_cast<int>(row), Line::view(std::move(store), data, len, 1));
      return;
    }
    out.clear();
    std::size_t done = 0;
    for (std::size_t i : found) {
      appendRunes(out, l, done, i);
      out += to;
      done = i + m.size();
    }
    appendRunes(out, l, done, l.size());
    d.buf->setLine(static_cast<int>(row), Line(out));
  });
  return count;
}

// ---- Regular expressions --------------------------------------------------------------------

// The error of a pattern's match on a line, for the user.
base::Error onLine(base::Error e, int row) {
  e.text += " on line " + std::to_string(row + 1);
  return e;
}

matchPos found(int row, const regexMatch& m) {
  matchPos p;
  p.line = row;
  p.index = static_cast<int>(m.start);
  p.length = static_cast<int>(m.end - m.start);
  p.found = true;
  p.groups = m.groups;
  return p;
}

// The last match, in the order Replace All walks a line's matches, that starts in
// [lowest, below).
base::Result<std::optional<regexMatch>> lastIn(regexLine& rl, std::size_t lowest,
                                               std::size_t below) {
  std::optional<regexMatch> last;
  std::size_t pos = 0;
  bool afterEmpty = false;
  for (;;) {
    auto m = rl.next(pos, afterEmpty);
    if (!m) return std::unexpected(m.error());
    if (!*m || (*m)->start >= below) return last;
    if ((*m)->start >= lowest) last = **m;
    afterEmpty = (*m)->end == (*m)->start;
    pos = (*m)->end;
  }
}

base::Result<matchPos> patternSearch(const Document& d, const View& v, const findState& f,
                                     bool skipHere, const searchStep& step) {
  auto re = regex::compile(base::utf8::decodeRaw(f.what), f.matchCase, f.wholeWord);
  if (!re) return std::unexpected(re.error());
  const LineList& lines = d.buf->lines();
  const int n = d.lines();
  const Line here = d.line(v.cy);
  regexLine at(*re, here);
  std::size_t start = static_cast<std::size_t>(colIndex(here, v.cx, v.tabStop).first);
  // A match at the cursor, or the one selected, is passed over whole; after an empty one the
  // next may not be empty at the same place.
  bool passEmpty = false;
  auto pass = [&](std::size_t from) -> base::Status {
    auto m = at.next(from, false, true);
    if (!m) return std::unexpected(onLine(m.error(), v.cy));
    if (*m) {
      start = (*m)->end;
      passEmpty = (*m)->end == (*m)->start;
    }
    return base::ok;
  };
  if (v.hasSel() && !v.lineSel(d)) {
    const auto selStart =
        static_cast<std::size_t>(colIndex(here, v.selCols().first, v.tabStop).first);
    if (auto st = pass(selStart); !st) return std::unexpected(st.error());
  } else if (skipHere) {
    if (auto st = pass(start); !st) return std::unexpected(st.error());
  }
  {
    auto m = at.next(start, passEmpty);
    if (!m) return std::unexpected(onLine(m.error(), v.cy));
    if (*m) return found(v.cy, **m);
  }
  matchPos hit;
  std::optional<base::Error> failed;
  std::size_t done = 0;
  regexLine other(*re, here);
  // A line's CR of a CR LF ending, which a document of mixed endings keeps in it, is no text
  // for a pattern to match (\s would).
  const bool mixed = d.file.fmt.mixed;
  Line text;
  auto scan = [&](int k, const Line& l) {
    if (step && !step(++done)) return true;
    other.reset(mixed ? (text = d.textOf(k, l)) : l);
    auto m = other.next(0);
    if (!m) {
      failed = onLine(m.error(), k);
      return true;
    }
    if (*m) hit = found(k, **m);
    return m->has_value();
  };
  if (eachUntil(lines, v.cy + 1, n, scan) || eachUntil(lines, 0, v.cy, scan)) {
    if (failed) return std::unexpected(*failed);
    return hit;
  }
  // Round past the end and back to the cursor's line: only what lies before the start counts.
  auto m = at.next(0);
  if (!m) return std::unexpected(onLine(m.error(), v.cy));
  if (*m && (*m)->start < start) return found(v.cy, **m);
  return matchPos{};
}

base::Result<matchPos> patternSearchPrev(const Document& d, const View& v, const findState& f,
                                         const searchStep& step) {
  auto re = regex::compile(base::utf8::decodeRaw(f.what), f.matchCase, f.wholeWord);
  if (!re) return std::unexpected(re.error());
  const int n = d.lines();
  const Line here = d.line(v.cy);
  const int col = v.hasSel() && !v.lineSel(d) ? v.selCols().first : v.cx;
  const auto start = static_cast<std::size_t>(colIndex(here, col, v.tabStop).first);
  regexLine rl(*re, here);
  auto within = [&](int row, const Line& l, std::size_t lowest,
                    std::size_t below) -> base::Result<matchPos> {
    rl.reset(l);
    auto m = lastIn(rl, lowest, below);
    if (!m) return std::unexpected(onLine(m.error(), row));
    return *m ? found(row, **m) : matchPos{};
  };
  auto m = within(v.cy, here, 0, start);
  if (!m || m->found) return m;
  for (int k = 1; k < n; ++k) {
    if (step && !step(static_cast<std::size_t>(k))) return matchPos{};
    const int row = ((v.cy - k) % n + n) % n;
    const Line l = d.line(row);
    m = within(row, l, 0, SIZE_MAX);
    if (!m || m->found) return m;
  }
  return within(v.cy, here, start, SIZE_MAX);
}

// The line with the matches replaced: a long line as pieces that share its stretches between
// matches, so that it is not held as four bytes a code point.
Line spliced(const Line& l, const std::vector<regexMatch>& found, const std::u32string& to) {
  std::size_t done = 0;
  if (l.size() < Line::ropeMin) {
    std::u32string out;
    for (const regexMatch& m : found) {
      appendRunes(out, l, done, m.start);
      out += expand(to, l, m);
      done = m.end;
    }
    appendRunes(out, l, done, l.size());
    return Line(out);
  }
  std::vector<Line> parts;
  for (const regexMatch& m : found) {
    if (m.start > done) parts.push_back(l.slice(done, m.start));
    if (std::u32string with = expand(to, l, m); !with.empty()) parts.emplace_back(with);
    done = m.end;
  }
  if (done < l.size()) parts.push_back(l.slice(done));
  return Line::concat(parts);
}

base::Result<long> patternReplaceAll(Document& d, const findState& f,
                                     const std::function<bool(std::size_t)>& step) {
  auto re = regex::compile(base::utf8::decodeRaw(f.what), f.matchCase, f.wholeWord);
  if (!re) return std::unexpected(re.error());
  const std::u32string to = base::utf8::decodeRaw(f.to);
  if (auto st = checkReplacement(to, re->groups()); !st) return std::unexpected(st.error());
  const LineList before = d.buf->lines();
  // Kept until the walk is over: a line on which the pattern gives up leaves every line as it
  // was.
  std::vector<std::pair<int, Line>> changed;
  std::optional<base::Error> failed;
  bool stopped = false;
  long count = 0;
  const Line none;
  regexLine rl(*re, none);
  const bool mixed = d.file.fmt.mixed;
  Line text;
  before.each(0, before.size(), [&](std::size_t row, const Line& l) {
    if (failed || stopped) return;
    if (!step(row)) {
      stopped = true;
      return;
    }
    // As in the search, without the CR of a mixed document's CR LF, which setLine puts back.
    const Line& t = mixed ? (text = d.textOf(static_cast<int>(row), l)) : l;
    rl.reset(t);
    auto found = rl.every();
    if (!found) {
      failed = onLine(found.error(), static_cast<int>(row));
      return;
    }
    if (found->empty()) return;
    count += static_cast<long>(found->size());
    changed.emplace_back(static_cast<int>(row), spliced(t, *found, to));
  });
  if (failed) return std::unexpected(*failed);
  for (auto& [row, line] : changed)
    d.setLine(row, std::move(line));
  return count;
}

}  // namespace

void remember(std::vector<std::string>& past, const std::string& text) {
  if (text.empty()) return;
  std::erase(past, text);
  past.push_back(text);
  if (past.size() > pastMax) past.erase(past.begin(), past.end() - pastMax);
}

base::Status checkFind(const findState& f, std::size_t* at) {
  if (!f.regex) return base::ok;
  auto re = regex::compile(base::utf8::decodeRaw(f.what), f.matchCase, f.wholeWord, at);
  if (!re) return std::unexpected(re.error());
  return checkReplacement(base::utf8::decodeRaw(f.to), re->groups());
}

base::Result<matchPos> search(const Document& d, const View& v, const findState& f, bool skipHere,
                              const searchStep& step) {
  if (f.what.empty()) return matchPos{};
  if (f.regex) return patternSearch(d, v, f, skipHere, step);
  matchPos m = plainSearch(d, v, f, skipHere);
  m.length = static_cast<int>(base::utf8::decodeRaw(f.what).size());
  return m;
}

base::Result<matchPos> searchPrev(const Document& d, const View& v, const findState& f,
                                  const searchStep& step) {
  if (f.what.empty()) return matchPos{};
  if (f.regex) return patternSearchPrev(d, v, f, step);
  matchPos m = plainSearchPrev(d, v, f);
  m.length = static_cast<int>(base::utf8::decodeRaw(f.what).size());
  return m;
}

void selectMatch(View& v, const Document& d, const matchPos& m) {
  const Line l = d.line(m.line);
  // The column just after the match, measured over its own characters: a tab or a wide
  // character in the match is wider than one column.
  v.select(indexCol(l, m.index, v.tabStop), m.line, indexCol(l, m.index + m.length, v.tabStop),
           m.line);
  v.show(d);
  if (v.ax < v.left) v.scrollTo(v.top, v.ax);
}

std::u32string replacementFor(const findState& f, const Line& l, const matchPos& m) {
  const std::u32string to = base::utf8::decodeRaw(f.to);
  if (!f.regex) return to;
  regexMatch r;
  r.start = static_cast<std::size_t>(m.index);
  r.end = static_cast<std::size_t>(m.index + m.length);
  r.groups = m.groups;
  return expand(to, l, r);
}

base::Result<long> replaceAll(Document& d, const findState& f,
                              const std::function<bool(std::size_t)>& step) {
  if (f.what.empty()) return 0;
  auto count = f.regex ? patternReplaceAll(d, f, step) : plainReplaceAll(d, f, step);
  if (count && *count > 0) d.dirty = true;
  return count;
}

}  // namespace editor
