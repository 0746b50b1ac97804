#include "editor/files/linewriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/utf8.h"

namespace editor {

namespace {

constexpr char bomBytes[] = "\xEF\xBB\xBF";

// The block being filled; full ones go to the sink, and the first refusal ends everything. The
// buffer is never cleared or zeroed: every byte handed on was written just before.
class blockOut {
 public:
  // room() is asked for at most a block at a time (a piece of a line, four bytes a character).
  static constexpr std::size_t capacity = 2 * writeBlock;

  explicit blockOut(const byteSink& out) : out_(out), buf_(new char[capacity]) {}
  bool ok() const { return ok_; }
  void put(char c) {
    buf_[used_++] = c;
    if (used_ >= writeBlock) flush();
  }
  // room gives where the next n bytes go; used() then says where they ended.
  char* room(std::size_t n) {
    if (used_ + n > capacity) flush();
    return buf_.get() + used_;
  }
  void used(char* end) {
    used_ = static_cast<std::size_t>(end - buf_.get());
    if (used_ >= writeBlock) flush();
  }
  void flush() {
    if (ok_ && used_ > 0) ok_ = out_(std::string_view(buf_.get(), used_));
    used_ = 0;
  }

 private:
  const byteSink& out_;
  std::unique_ptr<char[]> buf_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

// asciiPrefix: how many of the n bytes at p come before the first one above ASCII. Eight at a
// time: most lines of most files are ASCII through and through, and a save copies them whole.
std::size_t asciiPrefix(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
    ++i;
  return i;
}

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

// Where the line being written is: its place among the lines for a writer's place, and its size.
struct lineAt {
  std::uint64_t* place;
  std::uint64_t first;  // the place at its start
  std::size_t size;
  // at says that the code points before i (of the whole line) are out.
  void at(std::size_t i) const {
    if (place) *place = first + lineUnits * i / size;
  }
};

// One line's characters, in pieces of at most a block so that a line of a gigabyte needs no
// buffer of its size. start is where line begins in the line it is a piece of.
void putLine(blockOut& b, const Line& line, encoding enc, const lineAt& where,
             std::size_t start = 0) {
  if (line.rope()) {
    line.pieces(0, line.size(),
                [&](std::size_t at, const Line& p) { putLine(b, p, enc, where, at); });
    return;
  }
  constexpr std::size_t piece = writeBlock / 4;
  const std::string_view narrow = line.narrow();
  for (std::size_t from = 0; from < line.size() && b.ok(); from += piece) {
    const std::size_t to = std::min(line.size(), from + piece);
    if (from > 0 || start > 0) where.at(start + from);
    if (enc == encoding::utf8 && !narrow.empty()) {
      char* o = b.room(2 * (to - from));
      for (std::size_t i = from; i < to;) {
        // Runs of ASCII, the bulk of most files, are copied as they are.
        const std::size_t j = i + asciiPrefix(narrow.data() + i, to - i);
        o = std::copy(narrow.data() + i, narrow.data() + j, o);
        if (j == to) break;
        const auto c = static_cast<unsigned char>(narrow[j]);
        *o++ = static_cast<char>(0xC0 | (c >> 6));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
        i = j + 1;
      }
      b.used(o);
    } else if (enc == encoding::utf8) {
      char* o = b.room(4 * (to - from));
      for (std::size_t i = from; i < to; ++i)
        o = putUTF8(o, line[i]);
      b.used(o);
    } else {
      char* o = b.room(to - from);
      for (std::size_t i = from; i < to; ++i) {
        const int byte = cp437Byte(line[i]);
        *o++ = byte < 0 ? '?' : static_cast<char>(byte);
      }
      b.used(o);
    }
  }
}

}  // namespace

bool writeLines(const LineList& lines, const format& fmt, const byteSink& out,
                std::uint64_t* place) {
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
    const lineAt where{place, i * lineUnits, line.size()};
    if (place) *place = where.first;
    putLine(b, line, fmt.enc, where);
    if (i + 1 < n) newline();
  });
  if (addNL) newline();
  b.flush();
  return b.ok();
}

byteSource linesSource(LineList lines, format fmt, std::uint64_t* place) {
  return [lines = std::move(lines), fmt, place](const byteSink& out) {
    return writeLines(lines, fmt, out, place);
  };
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
