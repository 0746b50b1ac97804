#include "editor/files/linewriter.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/utf8.h"

namespace editor {

namespace {

constexpr char bomBytes[] = "\xEF\xBB\xBF";

// The block being filled; full ones go to the sink, and the first refusal ends everything.
class blockOut {
 public:
  explicit blockOut(const byteSink& out) : out_(out) { buf_.reserve(writeBlock + 64); }
  bool ok() const { return ok_; }
  void put(char c) {
    buf_.push_back(c);
    if (buf_.size() >= writeBlock) flush();
  }
  char* room(std::size_t n) {
    if (buf_.size() + n > buf_.capacity()) flush();
    const std::size_t at = buf_.size();
    buf_.resize(at + n);
    return buf_.data() + at;
  }
  void shrinkTo(char* end) { buf_.resize(static_cast<std::size_t>(end - buf_.data())); }
  void flush() {
    if (ok_ && !buf_.empty()) ok_ = out_(buf_);
    buf_.clear();
  }

 private:
  const byteSink& out_;
  std::string buf_;
  bool ok_ = true;
};

// As a file holds it: a stray byte is that byte, any other surrogate (which no text holds) U+FFFD.
char* putUTF8(char* o, char32_t r) {
  if (r >= 0xD800 && r <= 0xDFFF) {
    if (base::utf8::isStray(r)) {
      *o++ = static_cast<char>(base::utf8::strayByte(r));
      return o;
    }
    r = base::utf8::Replacement;
  }
  if (r < 0x80) {
    *o++ = static_cast<char>(r);
  } else if (r < 0x800) {
    *o++ = static_cast<char>(0xC0 | (r >> 6));
    *o++ = static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    *o++ = static_cast<char>(0xE0 | (r >> 12));
    *o++ = static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (r & 0x3F));
  } else {
    *o++ = static_cast<char>(0xF0 | (r >> 18));
    *o++ = static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    *o++ = static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (r & 0x3F));
  }
  return o;
}

// One line's characters, in pieces of at most a block so that a line of a gigabyte needs no
// buffer of its size.
void putLine(blockOut& b, const Line& line, encoding enc) {
  if (line.rope()) {
    line.pieces(0, line.size(), [&](std::size_t, const Line& p) { putLine(b, p, enc); });
    return;
  }
  constexpr std::size_t piece = writeBlock / 4;
  const std::string_view narrow = line.narrow();
  for (std::size_t from = 0; from < line.size() && b.ok(); from += piece) {
    const std::size_t to = std::min(line.size(), from + piece);
    if (enc == encoding::utf8 && !narrow.empty()) {
      char* o = b.room(2 * (to - from));
      for (std::size_t i = from; i < to;) {
        // Runs of ASCII, the bulk of most files, are copied as they are.
        std::size_t j = i;
        while (j < to && static_cast<unsigned char>(narrow[j]) < 0x80)
          ++j;
        o = std::copy(narrow.data() + i, narrow.data() + j, o);
        if (j == to) break;
        const auto c = static_cast<unsigned char>(narrow[j]);
        *o++ = static_cast<char>(0xC0 | (c >> 6));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
        i = j + 1;
      }
      b.shrinkTo(o);
    } else if (enc == encoding::utf8) {
      char* o = b.room(4 * (to - from));
      for (std::size_t i = from; i < to; ++i)
        o = putUTF8(o, line[i]);
      b.shrinkTo(o);
    } else {
      char* o = b.room(to - from);
      for (std::size_t i = from; i < to; ++i) {
        const int byte = cp437Byte(line[i]);
        *o++ = byte < 0 ? '?' : static_cast<char>(byte);
      }
      b.shrinkTo(o);
    }
  }
}

}  // namespace

bool writeLines(const LineList& lines, const format& fmt, const byteSink& out) {
  blockOut b(out);
  if (fmt.enc == encoding::utf8 && fmt.bom) {
    for (const char* p = bomBytes; *p; ++p)
      b.put(*p);
  }
  const std::size_t n = lines.size();
  // A fresh, empty document is an empty file; a loaded file that held only a line ending gets it
  // back.
  const bool empty = n == 0 || (n == 1 && lines[0].empty());
  const bool addNL = fmt.finalNL && (!fmt.fresh || !empty);
  auto newline = [&] {
    if (fmt.crlf) b.put('\r');
    b.put('\n');
  };
  lines.each(0, n, [&](std::size_t i, const Line& line) {
    if (!b.ok()) return;
    putLine(b, line, fmt.enc);
    if (i + 1 < n) newline();
  });
  if (addNL) newline();
  b.flush();
  return b.ok();
}

byteSource linesSource(LineList lines, format fmt) {
  return
      [lines = std::move(lines), fmt](const byteSink& out) { return writeLines(lines, fmt, out); };
}

cp437Count cp437Misses(const LineList& lines) {
  cp437Count n;
  lines.each(0, lines.size(), [&](std::size_t, const Line& line) {
    line.pieces(0, line.size(), [&](std::size_t, const Line& p) {
      for (std::size_t i = 0; i < p.size(); ++i) {
        const char32_t r = p[i];
        if (r < 0x80) continue;
        if (cp437Byte(r) < 0) {
          ++n.misses;
        } else {
          ++n.others;
        }
      }
    });
  });
  return n;
}

}  // namespace editor
