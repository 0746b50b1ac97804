#include "cmd/edit/shown.h"

#include "base/utf8.h"

namespace shell {

namespace {

bool escapedRune(char32_t r) {
  if (r < 0x20 || r == 0x7F || (r >= 0x80 && r <= 0x9F)) return true;
  // Embeddings, overrides and isolates reorder what follows them on the line: a name could show
  // as another.
  return (r >= 0x202A && r <= 0x202E) || (r >= 0x2066 && r <= 0x2069);
}

void appendByte(std::string& out, unsigned char b) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[b >> 4];
  out += hex[b & 15];
}

// escape walks the text, writing each character as it is or as its escape; quoting adds what a
// $'...' word needs besides.
std::string escape(std::string_view text, bool quoting) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto d = base::utf8::decodeOne(text, i);
    const std::string_view unit = text.substr(i, d.len);
    i += d.len;
    if (d.ok && !escapedRune(d.r)) {
      if (quoting && (unit == "'" || unit == "\\")) out += '\\';
      out += unit;
    } else if (d.ok && d.r == U'\t') {
      out += "\\t";
    } else if (d.ok && d.r == U'\n') {
      out += "\\n";
    } else if (d.ok && d.r == U'\r') {
      out += "\\r";
    } else {
      for (char c : unit)
        appendByte(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

}  // namespace

std::string shown(std::string_view text) {
  if (!needsEscape(text)) return std::string(text);
  return escape(text, false);
}

bool needsEscape(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto d = base::utf8::decodeOne(text, i);
    if (!d.ok || escapedRune(d.r)) return true;
    i += d.len;
  }
  return false;
}

std::string dollarQuoted(std::string_view text) {
  return "$'" + escape(text, true) + "'";
}

}  // namespace shell
