#include "editor/files/fileformat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/memory.h"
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

// Only code points of the code page pass through here: none above U+FFFF.
std::size_t utf8Len(char32_t r) {
  return r < 0x80 ? 1 : r < 0x800 ? 2 : 3;
}

char* putUTF8(char* o, char32_t r) {
  if (r < 0x80) {
    *o++ = static_cast<char>(r);
  } else if (r < 0x800) {
    *o++ = static_cast<char>(0xC0 | (r >> 6));
    *o++ = static_cast<char>(0x80 | (r & 0x3F));
  } else {
    *o++ = static_cast<char>(0xE0 | (r >> 12));
    *o++ = static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (r & 0x3F));
  }
  return o;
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

// UTF-8 validation as a state machine whose whole transition table for one byte value fits in
// one 64-bit word: each state is a bit offset, and the next state is the 6-bit field of the byte's
// word at the current state's offset. One shift per byte, no branches.
namespace dfa {

enum : std::uint8_t {
  accept = 0,  // between characters
  error = 6,
  cont1 = 12,  // one continuation byte (80..BF) to go
  cont2 = 18,
  cont3 = 24,
  afterE0 = 30,  // next A0..BF: no overlong three-byte forms
  afterED = 36,  // next 80..9F: no surrogates
  afterF0 = 42,  // next 90..BF: no overlong four-byte forms
  afterF4 = 48,  // next 80..8F: nothing above U+10FFFF
};

constexpr std::uint64_t row(unsigned b) {
  constexpr std::uint8_t states[] = {accept,  error,   cont1,   cont2,  cont3,
                                     afterE0, afterED, afterF0, afterF4};
  std::uint64_t r = 0;
  for (std::uint8_t s : states)
    r |= std::uint64_t{error} << s;  // unless named below
  auto on = [&r](std::uint8_t from, std::uint8_t to) {
    r = (r & ~(std::uint64_t{63} << from)) | std::uint64_t{to} << from;
  };
  if (b < 0x80) {
    on(accept, accept);
  } else if (b < 0xC0) {
    on(cont1, accept);
    on(cont2, cont1);
    on(cont3, cont2);
    if (b >= 0xA0) on(afterE0, cont1);
    if (b < 0xA0) on(afterED, cont1);
    if (b >= 0x90) on(afterF0, cont2);
    if (b < 0x90) on(afterF4, cont2);
  } else if (b >= 0xC2 && b <= 0xDF) {
    on(accept, cont1);
  } else if (b >= 0xE0 && b <= 0xEF) {
    on(accept, b == 0xE0 ? afterE0 : b == 0xED ? afterED : cont2);
  } else if (b >= 0xF0 && b <= 0xF4) {
    on(accept, b == 0xF0 ? afterF0 : b == 0xF4 ? afterF4 : cont3);
  }
  return r;
}

constexpr auto table = [] {
  std::array<std::uint64_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b)
    t[b] = row(b);
  return t;
}();

}  // namespace dfa

#if !defined(__SSE2__)
constexpr std::uint64_t highBits = 0x8080808080808080ull;

std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
#endif

// validUTF8 checks the bytes [begin, end), and tells on the way whether they hold a CR (the line
// endings need another look only then). Blocks of plain ASCII between characters are skipped 16
// bytes at a time; everything else goes through the state machine.
bool validUTF8(const char* data, std::size_t begin, std::size_t end, bool& sawCR) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  std::uint64_t state = dfa::accept;
  std::size_t i = begin;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  unsigned crs = 0;  // gathered without a branch: the loop stays as quick as the memory
  for (; i + 16 <= end; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    crs |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
    if (state == dfa::accept && _mm_movemask_epi8(v) == 0) continue;
    for (std::size_t k = 0; k < 16; ++k)
      state = (dfa::table[s[i + k]] >> state) & 63;
    if (state == dfa::error) return false;
  }
  sawCR = sawCR || crs != 0;
#else
  while (i + 16 <= end) {
    if (state == dfa::accept && ((load8(data + i) | load8(data + i + 8)) & highBits) == 0) {
      i += 16;
      continue;
    }
    for (std::size_t k = 0; k < 16; ++k)
      state = (dfa::table[s[i + k]] >> state) & 63;
    if (state == dfa::error) return false;
    i += 16;
  }
  sawCR = sawCR || std::memchr(data + begin, '\r', i - begin) != nullptr;
#endif
  for (; i < end; ++i) {
    sawCR = sawCR || s[i] == '\r';
    state = (dfa::table[s[i]] >> state) & 63;
  }
  return state == dfa::accept;
}

// lineEnd gives the index of the first line feed in [i, end), or end when there is none, and
// tells whether the bytes before it are valid UTF-8: finding the line and checking it is one scan.
std::size_t lineEnd(const char* p, std::size_t i, std::size_t end, bool& valid) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  std::uint64_t state = dfa::accept;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= end; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    const unsigned stop = lfs ? static_cast<unsigned>(std::countr_zero(lfs)) : 16;
    // Plain ASCII between characters needs no checking.
    if (high != 0 || state != dfa::accept) {
      for (unsigned k = 0; k < stop; ++k)
        state = (dfa::table[s[i + k]] >> state) & 63;
      if (state == dfa::error) {
        valid = false;
        return i;
      }
    }
    if (lfs) {
      valid = state == dfa::accept;
      return i + stop;
    }
  }
#endif
  for (; i < end && p[i] != '\n'; ++i)
    state = (dfa::table[s[i]] >> state) & 63;
  valid = state == dfa::accept;
  return i;
}

// findLF gives the index of the first line feed in [i, end), or end when there is none.
std::size_t findLF(const char* p, std::size_t i, std::size_t end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= end; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))) {
      return i + static_cast<unsigned>(std::countr_zero(static_cast<unsigned>(m)));
    }
  }
#endif
  const void* hit = std::memchr(p + i, '\n', end - i);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - p) : end;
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

std::size_t countLF(std::string_view s) {
  std::size_t lfs = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= s.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    lfs += static_cast<std::size_t>(
        std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))));
  }
#endif
  return lfs + static_cast<std::size_t>(std::count(s.begin() + i, s.end(), '\n'));
}

// The endings of text whose every line feed is kept with its CRs: mixed when some lines end with
// CR LF and others with LF alone.
void settleMixed(std::string_view s, format& fmt) {
  fmt.mixed = fmt.mostCRLF = false;
  if (std::memchr(s.data(), '\r', s.size()) == nullptr) return;  // most files: no CR at all
  std::size_t crlfs = 0;
  for (std::size_t i = s.find("\r\n"); i != std::string_view::npos; i = s.find("\r\n", i + 2))
    ++crlfs;
  if (crlfs == 0) return;
  const std::size_t lfs = countLF(s);
  fmt.mixed = true;
  fmt.mostCRLF = 2 * crlfs >= lfs;
}

// decodeUTF8 decodes s in place when it is valid UTF-8 (after a byte-order mark, if any) and
// answers true; otherwise it leaves s exactly as it came and answers false. Unchecked, it takes
// any bytes as UTF-8 with stray bytes.
//
// One pass. Bytes are moved down over what was dropped so far: the mark, and the CR of each CR LF
// while every line feed so far had one. The first lone LF settles the endings as LF (the CRs
// dropped until then are put back); from there on the bytes need only be checked, and moved past
// the mark if there was one.
bool decodeUTF8(std::string& s, format& fmt, bool checked) {
  char* p = s.data();
  const std::size_t n = s.size();
  const bool markFound = n >= bomLen && std::memcmp(p, bomBytes, bomLen) == 0;
  const std::size_t mark = markFound ? bomLen : 0;
  std::size_t r = mark;  // next byte to read
  std::size_t w = 0;     // next byte to write; every byte read was written, less those dropped
  std::size_t lfs = 0;   // line feeds written
  enum { noLF, allCRLF, mixed } endings = noLF;
  bool someCRLF = false;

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
    bool valid = true;
    const std::size_t q = checked ? lineEnd(p, r, n, valid) : findLF(p, r, n);
    if (!valid) return giveBack();
    if (q == n) {
      keep(n - r);
      break;
    }
    if (q > r && p[q - 1] == '\r') {
      endings = allCRLF;
      someCRLF = true;
      keep(q - 1 - r);
      ++r;  // the CR is dropped
    } else {
      if (endings == allCRLF) {
        expandCRs(p, w, lfs);
        w += lfs;
      }
      endings = mixed;
      keep(q - r);
    }
    p[w++] = '\n';
    ++r;
    ++lfs;
  }
  // Whether there may be a CR LF among mixed endings: one came before the first lone LF, or the
  // rest after it holds a CR at all (unchecked, the rest is not looked at: it might).
  bool crlfs = someCRLF;
  if (r < n) {
    bool sawCR = !checked;
    if (checked && !validUTF8(p, r, n, sawCR)) return giveBack();
    crlfs = crlfs || sawCR;
    keep(n - r);
  }

  fmt.enc = encoding::utf8;
  fmt.bom = markFound;
  fmt.crlf = endings == allCRLF;
  if (endings == mixed && crlfs) settleMixed(std::string_view(p, w), fmt);
  if (w > 0 && p[w - 1] == '\n') {
    fmt.finalNL = true;
    --w;
  }
  s.resize(w);
  return true;
}

// writtenInUTF8: the bytes hold a well-formed multi-byte sequence with no stray byte right before
// or after it (see fileformat.h). The mark at the start counts for nothing.
bool writtenInUTF8(std::string_view s) {
  if (s.starts_with(std::string_view(bomBytes, bomLen))) s.remove_prefix(bomLen);
  std::size_t goodEnd = 0;  // where the last well-formed sequence ended
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const base::utf8::Decoded d = base::utf8::decodeOne(s, i);
    if (!d.ok) {
      ++i;
      continue;
    }
    const std::size_t end = i + d.len;
    const bool cleanBefore = i == 0 || static_cast<unsigned char>(s[i - 1]) < 0x80 || i == goodEnd;
    const bool cleanAfter = end == s.size() || static_cast<unsigned char>(s[end]) < 0x80 ||
                            base::utf8::decodeOne(s, end).ok;
    if (cleanBefore && cleanAfter) return true;
    goodEnd = end;
    i = end;
  }
  return false;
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
  fmt.mixed = crlfs > 0 && crlfs < lfs;
  fmt.mostCRLF = fmt.mixed && 2 * crlfs >= lfs;
  if (fmt.crlf) size -= crlfs;

  std::string out;
  out.resize_and_overwrite(size, [&](char* buf, std::size_t n) {
    base::preferHugePages(buf, n);
    char* o = buf;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (fmt.crlf && b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
      o = putUTF8(o, fromByte(b));
    }
    return static_cast<std::size_t>(o - buf);
  });
  if (!out.empty() && out.back() == '\n') {
    fmt.finalNL = true;
    out.pop_back();
  }
  return out;
}

// filled gives a string of exactly size bytes written by fill(buf), which returns the end of
// what it wrote; the buffer is neither zeroed first nor copied after.
template <class Fill>
std::string filled(std::size_t size, Fill fill) {
  std::string out;
  out.resize_and_overwrite(size, [&](char* buf, std::size_t n) {
    base::preferHugePages(buf, n);
    return static_cast<std::size_t>(fill(buf) - buf);
  });
  return out;
}

char* putNL(char* o, bool crlf) {
  if (crlf) *o++ = '\r';
  *o++ = '\n';
  return o;
}

std::string encodeUTF8(std::string_view text, const format& fmt, bool addNL) {
  const std::size_t lfs = fmt.crlf ? countLF(text) : 0;
  const std::size_t size = (fmt.bom ? bomLen : 0) + text.size() + lfs + (addNL ? 2 : 0);
  return filled(size, [&](char* o) {
    if (fmt.bom) o = std::copy_n(bomBytes, bomLen, o);
    if (!fmt.crlf) {
      o = std::copy(text.begin(), text.end(), o);
    } else {
      for (std::size_t i = 0; i < text.size();) {
        const std::size_t lf = findLF(text.data(), i, text.size());
        o = std::copy(text.begin() + i, text.begin() + lf, o);
        if (lf == text.size()) break;
        o = putNL(o, true);
        i = lf + 1;
      }
    }
    return addNL ? putNL(o, fmt.crlf) : o;
  });
}

std::string encodeCP437(std::string_view text, const format& fmt, bool addNL) {
  const reverseTable& table = reverse437();
  const std::size_t lfs = fmt.crlf ? countLF(text) : 0;
  // Each character takes at least one byte of text and gives exactly one byte.
  return filled(text.size() + lfs + (addNL ? 2 : 0), [&](char* o) {
    for (std::size_t i = 0; i < text.size();) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c < 0x80) {
        o = c == '\n' ? putNL(o, fmt.crlf) : (*o = static_cast<char>(c), o + 1);
        ++i;
        continue;
      }
      const base::utf8::Decoded d = base::utf8::decodeOne(text, i);
      const unsigned char b = d.ok ? table[d.r] : 0;
      *o++ = b ? static_cast<char>(b) : '?';
      i += d.len;
    }
    return addNL ? putNL(o, fmt.crlf) : o;
  });
}

}  // namespace

int cp437Byte(char32_t r) {
  if (r < 32 || r == 127) return static_cast<int>(r);
  const unsigned char b = reverse437()[r];
  return b ? b : -1;
}

decoded decodeFile(std::string bytes) {
  decoded d;
  if (decodeUTF8(bytes, d.fmt, true)) {
    d.text = std::move(bytes);
  } else if (writtenInUTF8(bytes)) {
    decodeUTF8(bytes, d.fmt, false);
    d.text = std::move(bytes);
  } else {
    d.text = decodeCP437(bytes, d.fmt);
  }
  return d;
}

decoded decodeAs(std::string bytes, encoding enc) {
  decoded d;
  if (enc == encoding::utf8) {
    decodeUTF8(bytes, d.fmt, false);
    d.text = std::move(bytes);
  } else {
    d.text = decodeCP437(bytes, d.fmt);
  }
  return d;
}

std::string fileBytes(std::string text, const format& fmt) {
  if (fmt.enc != encoding::utf8 || fmt.bom || fmt.crlf) return encodeFile(text, fmt);
  if (fmt.finalNL && (!fmt.fresh || !text.empty())) text.push_back('\n');
  return text;
}

std::string encodeFile(std::string_view text, const format& fmt) {
  // A fresh, empty document is an empty file; a loaded file that held only a line ending gets it
  // back.
  const bool addNL = fmt.finalNL && (!fmt.fresh || !text.empty());
  if (fmt.enc == encoding::cp437) return encodeCP437(text, fmt, addNL);
  return encodeUTF8(text, fmt, addNL);
}

}  // namespace editor
