// The terminfo parameter language, interpreted directly on every call: a flush expands a cursor
// move per run of changed cells and a colour per change of rendition, and the strings are short.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "term/terminfo.h"

namespace term {
namespace {

// A stack of numbers that lives on the machine stack while it stays small, as it always does for
// real capabilities; longer programs spill into the heap.
class numStack {
 public:
  // The vector fills only once all 16 array slots are taken, and pop empties it first, so the
  // order stays last in, first out.
  void push(std::int64_t v) {
    if (n_ < small_.size()) {
      small_[n_++] = v;
    } else {
      big_.push_back(v);
    }
  }
  // An empty stack gives nullopt rather than 0, so that text can tell a missing value from a real
  // zero.
  std::optional<std::int64_t> pop() {
    if (!big_.empty()) {
      auto v = big_.back();
      big_.pop_back();
      return v;
    }
    if (n_ == 0) return std::nullopt;
    return small_[--n_];
  }

 private:
  std::array<std::int64_t, 16> small_{};
  std::size_t n_ = 0;
  std::vector<std::int64_t> big_;
};

// Arithmetic wraps like the machine's, rather than being undefined on overflow.
std::int64_t wrap(std::uint64_t v) {
  return static_cast<std::int64_t>(v);
}

// Slots 0 to 25 are a to z and 26 to 51 are A to Z, matching the 52 entries of vars_; C is 28.
// Callers must check for -1 before indexing.
int varIndex(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return 26 + (c - 'A');
  return -1;
}

// skipCond moves behind the mark that ends the current branch of a conditional: for "%t" the
// first "%e" or "%;" at its own level, for "%e" only a "%;". Nested "%?" raise the level.
std::size_t skipCond(std::string_view s, std::size_t i, bool stopAtElse) {
  int level = 0;
  while (i < s.size()) {
    if (s[i] != '%' || i + 1 == s.size()) {
      ++i;
      continue;
    }
    char c = s[i + 1];
    i += 2;
    if (c == '?') {
      ++level;
    } else if (c == ';') {
      if (level == 0) return i;
      --level;
    } else if (c == 'e' && stopAtElse && level == 0) {
      return i;
    }
  }
  // An unclosed conditional swallows the rest of the string.
  return s.size();
}

std::string decimal(std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

struct spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int prec = -1;  // -1: none given
};

// Zeros go between lead and body so that a sign or 0x stays in front: -5 with width 5 and the zero
// flag has 2 bytes, needs 3 more and becomes -0005. The left flag wins over zero.
void pad(std::string& out, std::string_view lead, std::string_view body, const spec& f,
         bool zeroAllowed) {
  std::size_t len = lead.size() + body.size();
  // The sizes are unsigned, so the comparison must come before the subtraction, or text wider than
  // its field would wrap to a huge fill.
  std::size_t fill = f.width > 0 && std::size_t(f.width) > len ? f.width - len : 0;
  if (f.left) {
    out.append(lead).append(body).append(fill, ' ');
  } else if (f.zero && zeroAllowed) {
    out.append(lead).append(fill, '0').append(body);
  } else {
    out.append(fill, ' ').append(lead).append(body);
  }
}

void formatNumber(std::string& out, std::int64_t v, char conv, const spec& f) {
  bool neg = v < 0;
  // Negating as unsigned also works for the smallest 64-bit number, whose magnitude has no signed
  // counterpart.
  std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  int base = conv == 'd' ? 10 : conv == 'o' ? 8 : 16;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, mag, base);
  std::string digits(buf, r.ptr);
  if (conv == 'X') std::transform(digits.begin(), digits.end(), digits.begin(), ::toupper);
  if (f.prec >= 0) {
    if (f.prec == 0 && mag == 0) digits.clear();
    if (digits.size() < std::size_t(f.prec)) digits.insert(0, f.prec - digits.size(), '0');
  }
  std::string lead = neg ? "-" : f.plus ? "+" : f.space ? " " : "";
  if (f.alt) {
    if (conv == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(digits.begin(), '0');
    if (conv == 'x') lead += "0x";
    if (conv == 'X') lead += "0X";
  }
  // A precision fixes the digits, so the width is then made up with spaces only.
  pad(out, lead, digits, f, f.prec < 0);
}

// Runs one parameter string. Each expansion builds its own machine, so it starts with an empty
// stack and all variables 0; the caller's string is only appended to.
class machine {
 public:
  // The parameters are copied because %i changes them.
  machine(std::string& out, std::span<const std::int64_t> params) : out_(out) {
    std::copy_n(params.begin(), std::min<std::size_t>(params.size(), p_.size()), p_.begin());
  }

  void run(std::string_view s);

 private:
  std::int64_t num() { return stack_.pop().value_or(0); }
  // The stack holds only numbers, so a string conversion prints the popped one in decimal, and
  // prints nothing when the stack is empty.
  std::string text() {
    auto v = stack_.pop();
    return v ? decimal(*v) : std::string();
  }
  std::size_t format(std::string_view s, std::size_t j);

  std::string& out_;
  numStack stack_;
  std::array<std::int64_t, 52> vars_{};
  std::array<std::int64_t, 9> p_{};
};

// format handles "%" followed by flags, width, precision and a conversion; j is the index of the
// byte after "%". It returns where scanning goes on.
std::size_t machine::format(std::string_view s, std::size_t j) {
  const std::size_t n = s.size();
  std::size_t k = j;
  spec f;
  if (k < n && s[k] == ':') ++k;
  for (; k < n; ++k) {
    char c = s[k];
    if (c == '-') {
      f.left = true;
    } else if (c == '+') {
      f.plus = true;
    } else if (c == '#') {
      f.alt = true;
    } else if (c == ' ') {
      f.space = true;
    } else {
      break;
    }
  }
  bool tooLong = false;
  // Only the first three digits enter the value, which keeps it at 999 or less however many
  // follow; the rest are still consumed.
  auto digits = [&](int& v) {
    std::size_t start = k;
    v = 0;
    while (k < n && s[k] >= '0' && s[k] <= '9') {
      if (k - start < 3) v = v * 10 + (s[k] - '0');
      ++k;
    }
    if (k - start > 3) tooLong = true;
    return k - start;
  };
  // The zero is noted but not consumed, since digits reads it as part of the width: 05 sets the
  // flag and width 5.
  if (k < n && s[k] == '0') f.zero = true;
  digits(f.width);
  if (k < n && s[k] == '.') {
    ++k;
    digits(f.prec);
  }
  char conv = k < n ? s[k] : 0;
  if (conv != 'd' && conv != 'o' && conv != 'x' && conv != 'X' && conv != 's') {
    // Flags or digits read beyond that byte are scanned again as ordinary text, so %12z writes 2z.
    return j + 1;  // not a conversion: "%" and the byte after it vanish
  }
  if (conv == 's') {
    std::string t = text();
    // The number is popped before this test, so a conversion dropped for an overlong size still
    // uses up its operand and later operators find the stack as they expect.
    if (tooLong) return k + 1;
    if (f.prec >= 0 && t.size() > std::size_t(f.prec)) t.resize(f.prec);
    pad(out_, "", t, f, true);
  } else {
    std::int64_t v = num();
    if (tooLong) return k + 1;
    formatNumber(out_, v, conv, f);
  }
  return k + 1;
}

void machine::run(std::string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    char c = s[i];
    if (c == '$' && i + 1 < n && s[i + 1] == '<') {
      // A padding delay: meaningless to a terminal emulator, so it is dropped when well formed.
      auto gt = s.find('>', i + 2);
      if (gt != std::string_view::npos) {
        i = gt + 1;
        continue;
      }
    }
    if (c != '%') {
      out_ += c;
      ++i;
      continue;
    }
    if (i + 1 == n) {
      out_ += '%';
      break;
    }
    char op = s[i + 1];
    i += 2;
    auto binary = [&](auto fn) {
      // The right operand was pushed last and so comes off first: with 9 as the parameter,
      // %p1%{8}%- pops 8, then 9, and pushes 1.
      std::int64_t b = num();
      std::int64_t a = num();
      stack_.push(fn(a, b));
    };
    switch (op) {
      case '%':
        out_ += '%';
        break;
      case 'c':
        out_ += static_cast<char>(num() & 0xff);
        break;
      case 's':
        out_ += text();
        break;
      case 'p':
        if (i < n && s[i] >= '1' && s[i] <= '9') stack_.push(p_[s[i++] - '1']);
        break;
      case 'P':
        if (i < n) {
          // A bad name is consumed too, but leaves the stack untouched.
          if (int v = varIndex(s[i]); v >= 0) vars_[v] = num();
          ++i;
        }
        break;
      case 'g':
        if (i < n) {
          if (int v = varIndex(s[i]); v >= 0) stack_.push(vars_[v]);
          ++i;
        }
        break;
      case '\'':
        if (i + 1 < n && s[i + 1] == '\'') {
          stack_.push(static_cast<unsigned char>(s[i]));
          i += 2;
        }
        break;
      case '{': {
        auto close = s.find('}', i);
        // An unclosed constant ends the whole expansion, keeping what was written so far.
        if (close == std::string_view::npos) return;
        std::int64_t v = 0;
        auto r = std::from_chars(s.data() + i, s.data() + close, v);
        if (r.ec != std::errc() || r.ptr != s.data() + close) v = 0;
        stack_.push(v);
        i = close + 1;
        break;
      }
      case 'l':
        stack_.push(static_cast<std::int64_t>(text().size()));
        break;
      case '+':
        binary([](std::int64_t a, std::int64_t b) { return wrap(std::uint64_t(a) + b); });
        break;
      case '-':
        binary([](std::int64_t a, std::int64_t b) { return wrap(std::uint64_t(a) - b); });
        break;
      case '*':
        binary([](std::int64_t a, std::int64_t b) { return wrap(std::uint64_t(a) * b); });
        break;
      case '/':
        binary([](std::int64_t a, std::int64_t b) -> std::int64_t {
          if (b == 0) return 0;
          // The smallest number divided by -1 doesn't fit in 64 bits, which would be undefined, so
          // this case is a wrapping negation.
          if (b == -1) return wrap(0 - std::uint64_t(a));
          return a / b;
        });
        break;
      case 'm':
        binary([](std::int64_t a, std::int64_t b) -> std::int64_t {
          if (b == 0 || b == -1) return 0;
          return a % b;
        });
        break;
      case '&':
        binary([](std::int64_t a, std::int64_t b) { return a & b; });
        break;
      case '|':
        binary([](std::int64_t a, std::int64_t b) { return a | b; });
        break;
      case '^':
        binary([](std::int64_t a, std::int64_t b) { return a ^ b; });
        break;
      case '=':
        binary([](std::int64_t a, std::int64_t b) -> std::int64_t { return a == b; });
        break;
      case '<':
        binary([](std::int64_t a, std::int64_t b) -> std::int64_t { return a < b; });
        break;
      case '>':
        binary([](std::int64_t a, std::int64_t b) -> std::int64_t { return a > b; });
        break;
      case 'A':
        binary([](std::int64_t a, std::int64_t b) -> std::int64_t { return a != 0 && b != 0; });
        break;
      case 'O':
        binary([](std::int64_t a, std::int64_t b) -> std::int64_t { return a != 0 || b != 0; });
        break;
      case '!':
        stack_.push(num() == 0);
        break;
      case '~':
        stack_.push(~num());
        break;
      case 'i':
        // A %p after this pushes the raised value; a number already on the stack keeps the old
        // one.
        p_[0] = wrap(std::uint64_t(p_[0]) + 1);
        p_[1] = wrap(std::uint64_t(p_[1]) + 1);
        break;
      case '?':
      case ';':
        break;
      case 't':
        // A false condition jumps behind the else mark, where another test may follow, so chains
        // need no nesting. The built-in setaf with 9: 9 < 8 fails, 9 < 16 holds, and the result is
        // \33[91m.
        if (num() == 0) i = skipCond(s, i, true);
        break;
      case 'e':
        // A false %t jumps past this mark, so scanning gets here after a branch that ran, and the
        // alternatives up to the closing mark are skipped.
        i = skipCond(s, i, false);
        break;
      default:
        // i is already behind op, so i - 1 is the byte after %. The cases above take %+ and %- as
        // arithmetic, so a leading + or - flag needs a colon, as in %:-5d.
        i = format(s, i - 1);
        break;
    }
  }
}

}  // namespace

void appendTParm(std::string& out, std::string_view s, std::span<const std::int64_t> params) {
  // s must not point into out, whose buffer may move as it grows.
  machine(out, params).run(s);
}

std::string TParm(std::string_view s, std::span<const std::int64_t> params) {
  std::string out;
  appendTParm(out, s, params);
  return out;
}

// The list's array lives until the call returns, which is long enough for the span.
std::string TParm(std::string_view s, std::initializer_list<std::int64_t> params) {
  return TParm(s, std::span<const std::int64_t>(params.begin(), params.size()));
}

}  // namespace term
