// Path operations after the two sets of rules, wildcard matching and shortened names.
#include "editor/files/names.h"

#include "base/unicode.h"

#include <vector>

#include "base/utf8.h"

namespace editor {

namespace {

bool isSep(char c, pathRules rules) {
  return c == '/' || (rules == pathRules::windows && c == '\\');
}

char sepOf(pathRules rules) {
  return rules == pathRules::windows ? '\\' : '/';
}

// volumeLen: the length of a leading drive ("C:") or share ("\\host\share") under the Windows
// rules; 0 otherwise.
std::size_t volumeLen(std::string_view p, pathRules rules) {
  if (rules != pathRules::windows || p.size() < 2) return 0;
  if (p[1] == ':') return 2;
  // \\host\share: two separators, a host name, one separator, a share name.
  if (p.size() < 5 || !isSep(p[0], rules) || !isSep(p[1], rules) || isSep(p[2], rules) ||
      p[2] == '.') {
    return 0;
  }
  std::size_t n = 3;
  while (n < p.size() && !isSep(p[n], rules))
    ++n;
  if (n + 1 >= p.size() || isSep(p[n + 1], rules)) return 0;
  ++n;
  while (n < p.size() && !isSep(p[n], rules))
    ++n;
  return n;
}

std::string withSeparators(std::string s, pathRules rules) {
  if (rules == pathRules::windows) {
    for (char& c : s) {
      if (c == '/') c = '\\';
    }
  }
  return s;
}

}  // namespace

std::string pathClean(std::string_view p, pathRules rules) {
  const std::size_t vol = volumeLen(p, rules);
  const std::string_view volume = p.substr(0, vol);
  const std::string_view rest = p.substr(vol);
  if (rest.empty()) {
    // A share alone is its own root; a drive alone is the drive's current folder.
    if (vol > 2) return withSeparators(std::string(p), rules);
    return std::string(p) + ".";
  }
  const char sep = sepOf(rules);
  const bool rooted = isSep(rest[0], rules);
  std::string out;
  std::size_t dotdot = 0;  // out[0:dotdot] cannot be taken back by ".."
  std::size_t r = 0;
  if (rooted) {
    out.push_back(sep);
    r = dotdot = 1;
  }
  const std::size_t n = rest.size();
  while (r < n) {
    if (isSep(rest[r], rules)) {
      ++r;
    } else if (rest[r] == '.' && (r + 1 == n || isSep(rest[r + 1], rules))) {
      ++r;
    } else if (rest[r] == '.' && rest[r + 1] == '.' && (r + 2 == n || isSep(rest[r + 2], rules))) {
      r += 2;
      if (out.size() > dotdot) {
        out.pop_back();
        while (out.size() > dotdot && out.back() != sep)
          out.pop_back();
        if (out.size() > dotdot && out.back() == sep) out.pop_back();
      } else if (!rooted) {
        if (!out.empty()) out.push_back(sep);
        out += "..";
        dotdot = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out.push_back(sep);
      for (; r < n && !isSep(rest[r], rules); ++r)
        out.push_back(rest[r]);
    }
  }
  if (out.empty()) out.push_back('.');
  out.insert(0, withSeparators(std::string(volume), rules));
  return out;
}

std::string pathDir(std::string_view p, pathRules rules) {
  const std::size_t vol = volumeLen(p, rules);
  std::size_t i = p.size();
  while (i > vol && !isSep(p[i - 1], rules))
    --i;
  std::string dir = pathClean(p.substr(vol, i - vol), rules);
  if (dir == "." && vol > 2) return withSeparators(std::string(p.substr(0, vol)), rules);
  return withSeparators(std::string(p.substr(0, vol)), rules) + dir;
}

std::string pathBase(std::string_view p, pathRules rules) {
  if (p.empty()) return ".";
  while (!p.empty() && isSep(p.back(), rules))
    p.remove_suffix(1);
  p.remove_prefix(volumeLen(p, rules));
  std::size_t i = p.size();
  while (i > 0 && !isSep(p[i - 1], rules))
    --i;
  p.remove_prefix(i);
  if (p.empty()) return std::string(1, sepOf(rules));
  return std::string(p);
}

std::string pathJoin(std::string_view a, std::string_view b, pathRules rules) {
  if (a.empty() && b.empty()) return "";
  if (a.empty()) return pathClean(b, rules);
  if (b.empty()) return pathClean(a, rules);
  // "C:" and a name is the name in that drive's current folder, not in its root.
  if (rules == pathRules::windows && a.size() == 2 && a[1] == ':') {
    return pathClean(std::string(a) + std::string(b), rules);
  }
  std::string joined(a);
  joined.push_back(sepOf(rules));
  joined += b;
  return pathClean(joined, rules);
}

bool pathIsAbs(std::string_view p, pathRules rules) {
  if (rules == pathRules::slash) return !p.empty() && p[0] == '/';
  if (p.size() >= 2 && p[1] == ':') return true;
  const std::size_t vol = volumeLen(p, rules);
  if (vol > 2) return true;  // a share
  return false;
}

std::string baseName(std::string_view path) {
  const std::size_t i = path.find_last_of("/\\:");
  if (i == std::string_view::npos) return std::string(path);
  return std::string(path.substr(i + 1));
}

std::string shorten(std::string_view path, int width) {
  const std::u32string runes = base::utf8::decode(path);
  const int n = static_cast<int>(runes.size());
  if (n <= width - 4) return std::string(path);
  const int keep = std::max(width - 7, 0);
  return "..." + base::utf8::encode(std::u32string_view(runes).substr(n - keep));
}

namespace {

char32_t lower(char32_t r) {
  return base::unicode::toLowerSimple(r);
}

bool isNameSep(char32_t r) {
  return r == '/' || (systemRules() == pathRules::windows && r == '\\');
}

constexpr bool escapes = systemRules() == pathRules::slash;

// One step of a compiled pattern: a literal character, "?", "*" or a set.
struct token {
  enum kind_t : unsigned char { lit, any, star, set } kind = lit;
  char32_t r = 0;
  bool negate = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;

  bool takes(char32_t c) const {
    switch (kind) {
      case lit:
        return c == r;
      case any:
        return !isNameSep(c);
      case set: {
        if (isNameSep(c)) return false;
        bool in = false;
        for (const auto& [lo, hi] : ranges)
          in = in || (lo <= c && c <= hi);
        return in != negate;
      }
      case star:
        break;
    }
    return false;
  }
};

// compile turns the pattern into tokens; false when it is malformed (a set left open, an empty
// set, a range without an end, an escape at the very end).
bool compile(std::u32string_view p, std::vector<token>& out) {
  std::size_t i = 0;
  // One character of a set: escaped, or anything but "-" and "]".
  auto setChar = [&](char32_t& c) {
    if (i >= p.size() || p[i] == '-' || p[i] == ']') return false;
    if (escapes && p[i] == '\\') {
      if (++i >= p.size()) return false;
    }
    c = p[i++];
    return true;
  };
  while (i < p.size()) {
    token t;
    const char32_t c = p[i];
    if (c == '*') {
      t.kind = token::star;
      ++i;
    } else if (c == '?') {
      t.kind = token::any;
      ++i;
    } else if (c == '[') {
      t.kind = token::set;
      ++i;
      if (i < p.size() && p[i] == '^') {
        t.negate = true;
        ++i;
      }
      for (;;) {
        if (i < p.size() && p[i] == ']' && !t.ranges.empty()) {
          ++i;
          break;
        }
        char32_t lo = 0;
        if (!setChar(lo)) return false;
        char32_t hi = lo;
        if (i < p.size() && p[i] == '-') {
          ++i;
          if (!setChar(hi)) return false;
        }
        t.ranges.emplace_back(lo, hi);
      }
    } else {
      if (escapes && c == '\\') {
        if (++i >= p.size()) return false;
      }
      t.r = p[i++];
    }
    out.push_back(std::move(t));
  }
  return true;
}

}  // namespace

std::string lowerCase(std::string_view s) {
  std::u32string runes = base::utf8::decode(s);
  for (char32_t& c : runes)
    c = lower(c);
  return base::utf8::encode(runes);
}

bool wildMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  std::u32string p = base::utf8::decode(pattern);
  std::u32string n = base::utf8::decode(name);
  for (char32_t& c : p)
    c = lower(c);
  for (char32_t& c : n)
    c = lower(c);
  std::vector<token> toks;
  if (!compile(p, toks)) return false;

  // Matching with a table of states already known to fail keeps patterns of many stars linear in
  // the product of the two lengths.
  const std::size_t T = toks.size(), N = n.size();
  std::vector<char> dead((T + 1) * (N + 1), 0);
  auto match = [&](auto&& self, std::size_t ti, std::size_t ni) -> bool {
    for (;;) {
      if (dead[ti * (N + 1) + ni]) return false;
      if (ti == T) return ni == N;
      const token& t = toks[ti];
      if (t.kind == token::star) {
        for (std::size_t k = ni; k <= N; ++k) {
          if (self(self, ti + 1, k)) return true;
          if (k < N && isNameSep(n[k])) break;
        }
        dead[ti * (N + 1) + ni] = 1;
        return false;
      }
      if (ni == N || !t.takes(n[ni])) {
        dead[ti * (N + 1) + ni] = 1;
        return false;
      }
      ++ti;
      ++ni;
    }
  };
  return match(match, 0, 0);
}

}  // namespace editor
