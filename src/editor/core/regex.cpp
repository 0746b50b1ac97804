// Regular expressions over the code points of a line, through PCRE2's library of 32-bit code
// units: a code point is a code unit, so the indexes PCRE2 gives are the line's own, a line of
// four-byte code points is matched where it is stored, and the others are widened into a buffer
// that a line's matches share.
//
// A stray byte of a file is a lone surrogate in a line (base/utf8.h), which UTF-32 does not
// allow: PCRE2_MATCH_INVALID_UTF makes such a code point one that nothing matches, where
// without it the subject would have to be checked and refused, or matching would be undefined.
#include "editor/core/regex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include "base/utf8.h"
#include "editor/core/search.h"
#include "editor/core/text.h"

namespace editor {

namespace {

// A window of a long line holds at least this many code points past where a search starts.
constexpr std::size_t windowMin = std::size_t{1} << 16;
// PCRE2's own default: a pattern that backtracks without end gives up in about 10 ms.
constexpr std::uint32_t matchLimit = 10'000'000;
// What one match may take: the JIT's stack, and the interpreter's heap where there is no JIT.
constexpr std::size_t jitStackMax = std::size_t{8} << 20;
constexpr std::uint32_t heapLimitKiB = 64 * 1024;

std::string message(int err) {
  std::array<PCRE2_UCHAR, 256> buf{};
  const int n = pcre2_get_error_message(err, buf.data(), buf.size());
  std::string out;
  for (int i = 0; i < n; ++i)
    out.push_back(static_cast<char>(buf[static_cast<std::size_t>(i)]));
  return out;
}

std::u32string_view sv(const char32_t* s) {
  return s;
}

// The items "(*NAME)" and "(*NAME=n)" that may only stand at the very start of a pattern.
std::size_t startItems(std::u32string_view p) {
  static constexpr std::u32string_view names[] = {U"UTF",
                                                  U"UCP",
                                                  U"NOTEMPTY",
                                                  U"NOTEMPTY_ATSTART",
                                                  U"NO_AUTO_POSSESS",
                                                  U"NO_DOTSTAR_ANCHOR",
                                                  U"NO_JIT",
                                                  U"NO_START_OPT",
                                                  U"LIMIT_HEAP",
                                                  U"LIMIT_MATCH",
                                                  U"LIMIT_DEPTH",
                                                  U"CR",
                                                  U"LF",
                                                  U"CRLF",
                                                  U"ANYCRLF",
                                                  U"ANY",
                                                  U"NUL",
                                                  U"BSR_ANYCRLF",
                                                  U"BSR_UNICODE"};
  std::size_t at = 0;
  while (p.substr(at).starts_with(U"(*")) {
    const std::size_t close = p.find(U')', at);
    if (close == std::u32string_view::npos) break;
    std::u32string_view name = p.substr(at + 2, close - at - 2);
    name = name.substr(0, name.find(U'='));
    if (std::find(std::begin(names), std::end(names), name) == std::end(names)) break;
    at = close + 1;
  }
  return at;
}

}  // namespace

struct regex::code {
  pcre2_code* re = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* stack = nullptr;
  // Shared by every search with this pattern: the editor matches on one thread, and a match's
  // places are copied out before the next one.
  pcre2_match_data* md = nullptr;
  std::size_t lookbehind = 1;
  int groups = 0;

  code() = default;
  code(const code&) = delete;
  code& operator=(const code&) = delete;
  ~code() {
    pcre2_match_data_free(md);
    pcre2_jit_stack_free(stack);
    pcre2_match_context_free(context);
    pcre2_code_free(re);
  }
};

bool regexAvailable() {
  return true;
}

base::Result<regex> regex::compile(std::u32string_view pattern, bool matchCase, bool wholeWord,
                                   std::size_t* at) {
  const std::uint32_t opts =
      PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | (matchCase ? 0 : PCRE2_CASELESS);
  auto make = [&](std::u32string_view p, int* err, PCRE2_SIZE* off) {
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), opts, err, off, nullptr);
  };
  int err = 0;
  PCRE2_SIZE off = 0;
  pcre2_code* bare = make(pattern, &err, &off);
  if (!bare) {
    if (at) *at = std::min<std::size_t>(off, pattern.size());
    if (off >= pattern.size())
      return base::fail("Error at the end of the pattern: " + message(err));
    return base::fail("Error in the pattern at position " + std::to_string(off + 1) + ": " +
                      message(err));
  }
  auto c = std::make_shared<code>();
  c->re = bare;
  if (wholeWord) {
    // As for a plain text: no word character right before or after the match. The pattern is
    // known to be whole, so the only things that can still be open at its end are a \Q that \E
    // closes, and a comment of extended mode, which swallows the closing parenthesis and fails:
    // a line feed ends it.
    const std::size_t lead = startItems(pattern);
    bool wrappedUp = false;
    for (std::u32string_view end : {sv(U"\\E)(?!\\w)"), sv(U"\\E\n)(?!\\w)")}) {
      std::u32string wrapped(pattern.substr(0, lead));
      wrapped += U"(?<!\\w)(?:";
      wrapped += pattern.substr(lead);
      wrapped += end;
      if (pcre2_code* w = make(wrapped, &err, &off)) {
        pcre2_code_free(c->re);
        c->re = w;
        wrappedUp = true;
        break;
      }
    }
    if (!wrappedUp) return base::fail("Whole Word cannot be used with this pattern");
  }
  // Without JIT (a system that refuses executable memory) the interpreter matches alike.
  pcre2_jit_compile(c->re, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
  c->context = pcre2_match_context_create(nullptr);
  // A repeated group over a window of a long line needs a few megabytes of stack, which is
  // only reserved until it is used.
  c->stack = pcre2_jit_stack_create(32 * 1024, jitStackMax, nullptr);
  c->md = pcre2_match_data_create_from_pattern(c->re, nullptr);
  if (!c->context || !c->stack || !c->md) return base::fail("Out of memory for the pattern");
  pcre2_jit_stack_assign(c->context, nullptr, c->stack);
  pcre2_set_match_limit(c->context, matchLimit);
  pcre2_set_depth_limit(c->context, matchLimit);
  pcre2_set_heap_limit(c->context, heapLimitKiB);
  std::uint32_t v = 0;
  pcre2_pattern_info(c->re, PCRE2_INFO_CAPTURECOUNT, &v);
  c->groups = static_cast<int>(v);
  pcre2_pattern_info(c->re, PCRE2_INFO_MAXLOOKBEHIND, &v);
  // \b and \B look one character back, and so does the Whole Word test.
  c->lookbehind = std::max<std::size_t>(v, 1);
  regex out;
  out.code_ = std::move(c);
  return out;
}

int regex::groups() const {
  return code_->groups;
}

regexLine::regexLine(const regex& re, const Line& line) : re_(*re.code_) {
  reset(line);
}

void regexLine::reset(const Line& line) {
  line_ = &line;
  holding_ = false;
  direct_ = nullptr;
  if (line.elem() == 4) {
    const unsigned char* p = line.elements();
    if (reinterpret_cast<std::uintptr_t>(p) % alignof(char32_t) == 0) {
      direct_ = reinterpret_cast<const char32_t*>(p);
    }
  }
}

const char32_t* regexLine::window(std::size_t from, std::size_t to, std::size_t& end) {
  const std::size_t n = line_->size();
  if (direct_) {
    end = n;
    return direct_ + from;
  }
  if (!holding_ || from < heldFrom_ || to > heldTo_) {
    // A line of ordinary length is read whole, once; a long one a stretch at a time, well past
    // what was asked, so that the matches of a window do not read it again each.
    heldFrom_ = n <= 4 * windowMin ? 0 : from;
    heldTo_ = n <= 4 * windowMin ? n : std::min(n, std::max(to, from + 4 * windowMin));
    held_.clear();
    if (const std::string_view b = line_->narrow(); !b.empty()) {
      held_.resize(heldTo_ - heldFrom_);
      std::transform(b.begin() + static_cast<long>(heldFrom_),
                     b.begin() + static_cast<long>(heldTo_), held_.begin(),
                     [](char c) { return static_cast<unsigned char>(c); });
    } else {
      appendRunes(held_, *line_, heldFrom_, heldTo_);
    }
    holding_ = true;
  }
  end = heldTo_;
  // PCRE2 takes no null subject, even an empty one.
  static constexpr char32_t none = 0;
  return held_.empty() ? &none : held_.data() + (from - heldFrom_);
}

base::Result<std::optional<regexMatch>> regexLine::next(std::size_t from, bool notEmptyAt,
                                                        bool anchored) {
  const std::size_t n = line_->size();
  std::size_t pos = from;
  std::size_t span = windowMin;
  while (pos <= n) {
    // The window starts far enough back for the pattern's lookbehind, and a window that does
    // not reach the line's end asks PCRE2 to say when a match would need more of it.
    const std::size_t a = pos - std::min(pos, re_.lookbehind);
    std::size_t b = n - pos <= span ? n : pos + span;
    const char32_t* s = window(a, b, b);
    std::uint32_t opts = 0;
    if (a > 0) opts |= PCRE2_NOTBOL;
    if (b < n) opts |= PCRE2_PARTIAL_HARD;
    if (notEmptyAt && pos == from) opts |= PCRE2_NOTEMPTY_ATSTART;
    if (anchored) opts |= PCRE2_ANCHORED;
    const int rc = pcre2_match(re_.re, reinterpret_cast<PCRE2_SPTR>(s), b - a, pos - a, opts,
                               re_.md, re_.context);
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(re_.md);
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (b == n || anchored) return std::nullopt;
      pos = b;  // every start before the window's end has been tried
      continue;
    }
    if (rc == PCRE2_ERROR_PARTIAL) {
      pos = a + ov[0];
      span *= 2;
      continue;
    }
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT) {
      return base::fail("The pattern backtracks too much");
    }
    if (rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT) {
      return base::fail("The pattern needs too much memory");
    }
    if (rc < 0) return base::fail("The pattern cannot be matched: " + message(rc));
    regexMatch m;
    m.start = a + ov[0];
    m.end = a + ov[1];
    if (!atBoundary(*line_, m.start) || !atBoundary(*line_, m.end)) {
      if (anchored) return std::nullopt;
      pos = m.start + 1;
      continue;
    }
    const int pairs = std::min<int>(rc, static_cast<int>(m.groups.size()));
    for (int k = 0; k < pairs; ++k) {
      const PCRE2_SIZE x = ov[2 * k], y = ov[2 * k + 1];
      if (x == PCRE2_UNSET || y == PCRE2_UNSET) {
        m.groups[static_cast<std::size_t>(k)] = {-1, -1};
      } else {
        m.groups[static_cast<std::size_t>(k)] = {static_cast<long>(a + x),
                                                 static_cast<long>(a + y)};
      }
    }
    for (std::size_t k = static_cast<std::size_t>(pairs); k < m.groups.size(); ++k)
      m.groups[k] = {-1, -1};
    return m;
  }
  return std::nullopt;
}

base::Result<std::vector<regexMatch>> regexLine::every() {
  std::vector<regexMatch> out;
  std::size_t pos = 0;
  bool afterEmpty = false;
  for (;;) {
    auto m = next(pos, afterEmpty);
    if (!m) return std::unexpected(m.error());
    if (!*m) return out;
    out.push_back(**m);
    afterEmpty = (*m)->end == (*m)->start;
    pos = (*m)->end;
  }
}

base::Status checkReplacement(std::u32string_view to, int groups) {
  for (std::size_t i = 0; i + 1 < to.size(); ++i) {
    if (to[i] != U'\\') continue;
    const char32_t c = to[i + 1];
    if (c >= U'1' && c <= U'9' && static_cast<int>(c - U'0') > groups) {
      const std::string have = groups == 0   ? "no groups"
                               : groups == 1 ? "only 1 group"
                                             : "only " + std::to_string(groups) + " groups";
      return base::fail("The replacement uses \\" + std::string(1, static_cast<char>(c)) +
                        ", but the pattern has " + have);
    }
    ++i;  // the character after a backslash is never the start of another escape
  }
  return base::ok;
}

std::u32string expand(std::u32string_view to, const Line& line, const regexMatch& m) {
  std::u32string out;
  for (std::size_t i = 0; i < to.size(); ++i) {
    if (to[i] != U'\\' || i + 1 == to.size()) {
      out.push_back(to[i]);
      continue;
    }
    const char32_t c = to[i + 1];
    if (c >= U'0' && c <= U'9') {
      const auto [x, y] = m.groups[c - U'0'];
      if (x >= 0) {
        appendRunes(out, line, static_cast<std::size_t>(x), static_cast<std::size_t>(y));
      }
      ++i;
    } else if (c == U'\\') {
      out.push_back(U'\\');
      ++i;
    } else {
      out.push_back(to[i]);
    }
  }
  return out;
}

}  // namespace editor
