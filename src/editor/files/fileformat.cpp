#include "editor/files/fileformat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utf8.h"

namespace editor {

// Row r, column c holds the code point of byte 16*r + c.
const std::array<char32_t, 256> cp437 = {
    // clang-format off
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
    // clang-format on
};

namespace {

constexpr char bomBytes[] = "\xEF\xBB\xBF";
constexpr std::size_t bomLen = 3;

// Reading and writing keep control codes as themselves; only the other bytes go through the table.
char32_t fromByte(unsigned char b) {
  return b < 32 || b == 127 ? b : cp437[b];
}

std::size_t utf8Len(char32_t r) {
  return r < 0x80 ? 1 : r < 0x800 ? 2 : r < 0x10000 ? 3 : 4;
}

// Code point to byte, from the entries a file may hold (32 to 126 and 128 to 255); 0 where the code
// page has no such character. Built on the first write in code page 437 and kept for the run.
class reverseTable {
 public:
  static constexpr char32_t size = 0x25A1;  // one past the highest code point of the code page

  reverseTable() {
    for (int b = 32; b < 256; ++b) {
      if (b != 127) bytes_[cp437[b]] = static_cast<unsigned char>(b);
    }
  }
  // The byte for r, or 0 when the code page does not hold it.
  unsigned char operator[](char32_t r) const { return r < size ? bytes_[r] : 0; }

 private:
  std::array<unsigned char, size> bytes_{};
};

const reverseTable& reverse437() {
  static const auto* table = new reverseTable;  // never destroyed: usable until the very end
  return *table;
}

// The length of the valid UTF-8 sequence at s[i] (whose first byte is 0x80 or above), or 0 when it
// is malformed, overlong, a surrogate or above U+10FFFF.
std::size_t validSequence(const unsigned char* s, std::size_t i, std::size_t end) {
  const unsigned char b0 = s[i];
  auto cont = [&](std::size_t k) { return i + k < end && (s[i + k] & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    const unsigned char b1 = s[i + 1];
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    const unsigned char b1 = s[i + 1];
    if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

constexpr std::uint64_t highBits = 0x8080808080808080ull;
constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7Full;

std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// firstSpecial gives the index of the first line feed or non-ASCII byte among the 16 bytes at p,
// or 16 when there is none.
unsigned firstSpecial(const char* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto m = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
  return m ? static_cast<unsigned>(std::countr_zero(m)) : 16;
#else
  // special8 marks with 0x80 each of the 8 bytes of w that is a line feed or 0x80 and above.
  auto special8 = [](std::uint64_t w) {
    const std::uint64_t x = w ^ (0x0101010101010101ull * '\n');
    const std::uint64_t lf = ~(((x & lowBits) + lowBits) | x) & highBits;  // exact: no borrows
    return lf | (w & highBits);
  };
  for (unsigned half = 0; half < 16; half += 8) {
    if (const std::uint64_t m = special8(load8(p + half))) {
      const int bit =
          std::endian::native == std::endian::little ? std::countr_zero(m) : std::countl_zero(m);
      return half + static_cast<unsigned>(bit) / 8;
    }
  }
  return 16;
#endif
}

bool isSpecial(char c) {
  return c == '\n' || static_cast<unsigned char>(c) >= 0x80;
}

// validUTF8 checks the bytes [begin, end); ASCII runs are skipped 32 bytes at a time.
bool validUTF8(const char* data, std::size_t begin, std::size_t end) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = begin;
  while (i < end) {
    while (i + 32 <= end &&
           ((load8(data + i) | load8(data + i + 8) | load8(data + i + 16) | load8(data + i + 24)) &
            highBits) == 0) {
      i += 32;
    }
    while (i < end && s[i] < 0x80)
      ++i;
    if (i == end) break;
    const std::size_t n = validSequence(s, i, end);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// expandCRs undoes the dropping of the CR before each of the `lfs` line feeds in p[0, len): it
// moves the bytes back up to fill p[0, len + lfs), a CR before every LF.
void expandCRs(char* p, std::size_t len, std::size_t lfs) {
  std::size_t i = len;
  std::size_t j = len + lfs;
  while (lfs > 0) {
    std::size_t at = i - 1;
    while (p[at] != '\n')
      --at;
    const std::size_t run = i - at;
    j -= run;
    std::memmove(p + j, p + at, run);
    p[--j] = '\r';
    i = at;
    --lfs;
  }
}

// decodeUTF8 decodes s in place when it is valid UTF-8 (after a byte-order mark, if any) and
// answers true; otherwise it leaves s exactly as it came and answers false.
//
// One pass. Bytes are moved down over what was dropped so far: the mark, and the CR of each CR LF
// while every line feed so far had one. The first lone LF settles the endings as LF (the CRs
// dropped until then are put back); from there on the bytes need only be checked, and moved past
// the mark if there was one.
bool decodeUTF8(std::string& s, format& fmt) {
  char* p = s.data();
  const std::size_t n = s.size();
  const bool markFound = n >= bomLen && std::memcmp(p, bomBytes, bomLen) == 0;
  const std::size_t mark = markFound ? bomLen : 0;
  std::size_t r = mark;  // next byte to read
  std::size_t w = 0;     // next byte to write; every byte read was written, less those dropped
  std::size_t lfs = 0;   // line feeds written
  enum { noLF, allCRLF, mixed } endings = noLF;

  auto giveBack = [&] {
    if (endings == allCRLF) expandCRs(p, w, lfs);
    if (mark) {
      std::memmove(p + mark, p, r - mark);
      std::memcpy(p, bomBytes, bomLen);
    }
    return false;
  };
  auto keep = [&](std::size_t len) {
    if (w != r) std::memmove(p + w, p + r, len);
    w += len;
    r += len;
  };

  while (r < n && endings != mixed) {
    std::size_t run = 0;  // plain ASCII bytes from r on
    for (unsigned k = 16; k == 16 && r + run + 16 <= n; run += k)
      k = firstSpecial(p + r + run);
    while (r + run < n && !isSpecial(p[r + run]))
      ++run;
    keep(run);
    if (r == n) break;
    if (p[r] != '\n') {
      const std::size_t len = validSequence(reinterpret_cast<unsigned char*>(p), r, n);
      if (len == 0) return giveBack();
      keep(len);
      continue;
    }
    // The byte before this LF was written last, as p[w - 1].
    const bool cr = w > 0 && p[w - 1] == '\r';
    if (cr) {
      endings = allCRLF;
      --w;
    } else {
      if (endings == allCRLF) {
        expandCRs(p, w, lfs);
        w += lfs;
      }
      endings = mixed;
    }
    p[w++] = '\n';
    ++r;
    ++lfs;
  }
  if (r < n) {
    if (!validUTF8(p, r, n)) return giveBack();
    keep(n - r);
  }

  fmt.enc = encoding::utf8;
  fmt.bom = markFound;
  fmt.crlf = endings == allCRLF;
  if (w > 0 && p[w - 1] == '\n') {
    fmt.finalNL = true;
    --w;
  }
  s.resize(w);
  return true;
}

// decodeCP437 reads every byte as one character of code page 437; control codes stay themselves.
std::string decodeCP437(std::string_view s, format& fmt) {
  std::size_t lfs = 0;
  std::size_t crlfs = 0;
  std::size_t size = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == '\n') {
      ++lfs;
      if (i > 0 && s[i - 1] == '\r') ++crlfs;
    }
    size += utf8Len(fromByte(b));
  }
  fmt.enc = encoding::cp437;
  fmt.bom = false;
  fmt.crlf = lfs > 0 && lfs == crlfs;
  if (fmt.crlf) size -= crlfs;

  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (fmt.crlf && b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    base::utf8::append(out, fromByte(b));
  }
  if (!out.empty() && out.back() == '\n') {
    fmt.finalNL = true;
    out.pop_back();
  }
  return out;
}

std::size_t countLF(std::string_view s) {
  std::size_t lfs = 0;
  for (const char* p = s.data(); const char* end = s.data() + s.size(); ++p, ++lfs) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!p) break;
  }
  return lfs;
}

// appendLines appends text with each LF written as CR LF.
void appendCRLF(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lf = text.find('\n', i);
    if (lf == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, lf - i));
    out.append("\r\n");
    i = lf + 1;
  }
}

std::string encodeUTF8(std::string_view text, const format& fmt, bool addNL) {
  const std::size_t lfs = fmt.crlf ? countLF(text) : 0;
  std::string out;
  out.reserve((fmt.bom ? bomLen : 0) + text.size() + lfs + (addNL ? 2 : 0));
  if (fmt.bom) out.append(bomBytes, bomLen);
  if (fmt.crlf) {
    appendCRLF(out, text);
  } else {
    out.append(text);
  }
  if (addNL) out.append(fmt.crlf ? "\r\n" : "\n");
  return out;
}

std::string encodeCP437(std::string_view text, const format& fmt, bool addNL) {
  const reverseTable& table = reverse437();
  const std::size_t lfs = fmt.crlf ? countLF(text) : 0;
  std::string out;
  // Each character takes at least one byte of text and gives exactly one byte.
  out.reserve(text.size() + lfs + (addNL ? 2 : 0));
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\n' && fmt.crlf) out.push_back('\r');
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const base::utf8::Decoded d = base::utf8::decodeOne(text, i);
    const unsigned char b = d.ok ? table[d.r] : 0;
    out.push_back(b ? static_cast<char>(b) : '?');
    i += d.len;
  }
  if (addNL) out.append(fmt.crlf ? "\r\n" : "\n");
  return out;
}

}  // namespace

decoded decodeFile(std::string bytes) {
  decoded d;
  if (decodeUTF8(bytes, d.fmt)) {
    d.text = std::move(bytes);
  } else {
    d.text = decodeCP437(bytes, d.fmt);
  }
  return d;
}

std::string encodeFile(std::string_view text, const format& fmt) {
  // A fresh, empty document is an empty file; a loaded file that held only a line ending gets it
  // back.
  const bool addNL = fmt.finalNL && (!fmt.fresh || !text.empty());
  if (fmt.enc == encoding::cp437) return encodeCP437(text, fmt, addNL);
  return encodeUTF8(text, fmt, addNL);
}

}  // namespace editor
