#include "editor/files/journal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>

#include "base/utf8.h"
#include "editor/files/linewriter.h"

namespace editor {

void putU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t getU64(std::string_view s, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

namespace {

// The digest of a base is taken over digests of pieces of this size, so that it can be computed
// block by block as the base is written, by a digest function that takes its input in one call.
constexpr std::size_t hashChunk = 1 << 20;

// The journal's format is in its first line. An editor that knows only an earlier format refuses
// a journal of a later one as damaged, so it never misreads it; this one reads all three. The
// first has no changes within a line and no kind byte before each change; the first two have no
// mark before each record, no checks, and always the copy file as their base.
constexpr std::string_view magic = "scribbly-jrnl-3\n";
constexpr std::string_view magicSecond = "scribbly-jrnl-2\n";
constexpr std::string_view magicFirst = "scribbly-jrnl-1\n";
static_assert(magic.size() == 16 && magicSecond.size() == 16 && magicFirst.size() == 16);
// The header of the first two formats: magic, base size and digest, nonce, flags, lines, digest.
constexpr std::size_t oldHeadSize = 16 + 8 + 32 + 16 + 1 + 8 + 32;

constexpr std::uint8_t kindChange = 1;
constexpr std::uint8_t kindSupersede = 2;  // older editors': a later base takes this one's place
// Each record of the third format begins with this mark, so that the records after a damaged one
// can still be found and counted.
constexpr std::string_view recordMark = "\x1esr3";
// mark, kind, payload length, and the seal after the payload.
constexpr std::size_t frameSize = 4 + 1 + 8 + 32;
// The first two formats: kind, payload length, seal.
constexpr std::size_t oldFrameSize = 1 + 8 + 32;

// The kinds of change in a change record: lines replaced by lines, or bytes within one line.
constexpr std::uint8_t changeLines = 0;
constexpr std::uint8_t changeInLine = 1;

// A check of a change within a long line takes this many bytes either side of what changed; a
// check of a range of lines holds at most checkWhole bytes, else its two ends of checkEnds.
constexpr std::size_t checkContext = 64;
constexpr std::uint64_t checkWhole = 1 << 20;
constexpr std::uint64_t checkEnds = 1 << 16;

void putBytes(std::string& out, const auto& bytes) {
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string_view asView(const base::Sha256Digest& d) {
  return {reinterpret_cast<const char*>(d.data()), d.size()};
}

std::uint8_t flagsOf(const format& f) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(f.enc) | (f.bom ? 2u : 0u) |
                                   (f.crlf ? 4u : 0u) | (f.finalNL ? 8u : 0u) |
                                   (f.fresh ? 16u : 0u) | (f.mixed ? 32u : 0u) |
                                   (f.mostCRLF ? 64u : 0u));
}

format formatOf(std::uint8_t flags) {
  format f;
  f.enc = (flags & 1) ? encoding::cp437 : encoding::utf8;
  f.bom = flags & 2;
  f.crlf = flags & 4;
  f.finalNL = flags & 8;
  f.fresh = flags & 16;
  f.mixed = flags & 32;
  f.mostCRLF = flags & 64;
  return f;
}

// The header's own digest, its last 32 bytes: what a record's seal ties it to.
base::Sha256Digest headDigest(const journalHead& h) {
  const std::string head = encodeHead(h);
  base::Sha256Digest d{};
  std::memcpy(d.data(), head.data() + head.size() - d.size(), d.size());
  return d;
}

// The seal of a record: its frame and payload, tied to the journal it belongs to (the first two
// formats tie it to the nonce and the base's digest).
base::Sha256Digest sealOf(const journalHead& h, std::string_view framed) {
  std::string all;
  all.reserve(64 + framed.size());
  if (h.version >= 3) {
    putBytes(all, headDigest(h));
  } else {
    putBytes(all, h.nonce);
    putBytes(all, h.base.digest);
  }
  all.append(framed);
  return base::sha256(all);
}

std::string record(const journalHead& h, std::uint8_t kind, std::string_view payload) {
  std::string out;
  out.reserve(frameSize + payload.size());
  out.append(recordMark);
  out.push_back(static_cast<char>(kind));
  putU64(out, payload.size());
  out.append(payload);
  putBytes(out, sealOf(h, out));
  return out;
}

struct parsedRecord {
  std::uint8_t kind;
  std::string_view payload;
};

struct parsedJournal {
  journalHead head;
  std::vector<parsedRecord> records;
  std::size_t end = 0;       // where the whole records end
  std::uint64_t unread = 0;  // records that damage keeps out
};

// The record of the third format at `at`, when it is whole and sealed; its size in `size`.
std::optional<parsedRecord> recordAt(const journalHead& h, std::string_view j, std::size_t at,
                                     std::size_t& size, bool& whole) {
  whole = false;
  if (j.size() - at < frameSize || j.substr(at, recordMark.size()) != recordMark) {
    return std::nullopt;
  }
  const std::uint64_t len = getU64(j, at + 5);
  if (len > j.size() - at - frameSize) return std::nullopt;
  whole = true;
  const auto n = static_cast<std::size_t>(len);
  const std::string_view framed = j.substr(at, 13 + n);
  if (asView(sealOf(h, framed)) != j.substr(at + 13 + n, 32)) return std::nullopt;
  size = frameSize + n;
  return parsedRecord{static_cast<std::uint8_t>(j[at + 4]), framed.substr(13)};
}

// The whole, sealed records after the header, up to the first one that is cut or damaged. What
// follows that one decides between a write cut short by a crash (nothing readable after it: the
// copy is the one before) and damage (a record that is whole but broken, or sealed ones after it:
// those are counted).
void parseRecords(parsedJournal& pj, std::string_view j, std::size_t headBytes) {
  std::size_t at = headBytes;
  if (pj.head.version < 3) {
    while (j.size() - at >= oldFrameSize) {
      const std::uint64_t len = getU64(j, at + 1);
      if (len > j.size() - at - oldFrameSize) break;
      const auto n = static_cast<std::size_t>(len);
      const std::string_view framed = j.substr(at, 9 + n);
      if (asView(sealOf(pj.head, framed)) != j.substr(at + 9 + n, 32)) break;
      pj.records.push_back({static_cast<std::uint8_t>(j[at]), framed.substr(9)});
      at += oldFrameSize + n;
    }
    pj.end = at;
    return;
  }
  bool whole = false;
  for (;;) {
    std::size_t size = 0;
    auto r = recordAt(pj.head, j, at, size, whole);
    if (!r) break;
    pj.records.push_back(*r);
    at += size;
  }
  pj.end = at;
  if (at == j.size()) return;
  std::uint64_t later = 0;
  for (std::size_t pos = j.find(recordMark, at + 1); pos != std::string_view::npos;) {
    std::size_t size = 0;
    bool w = false;
    if (recordAt(pj.head, j, pos, size, w)) {
      ++later;
      pos = j.find(recordMark, pos + size);
    } else {
      pos = j.find(recordMark, pos + 1);
    }
  }
  if (whole || later > 0) pj.unread = later + 1;
}

std::optional<parsedJournal> parseJournal(std::string_view j) {
  std::size_t headBytes = 0;
  auto head = parseHead(j, &headBytes);
  if (!head) return std::nullopt;
  parsedJournal pj;
  pj.head = *head;
  parseRecords(pj, j, headBytes);
  return pj;
}

base::Error damaged(std::string why) {
  return base::Error{base::ErrorKind::Other, std::move(why)};
}

// encodedSize: the bytes that code points from..to-1 of l take in a file in enc, as writeLines
// writes them (without making them).
std::uint64_t encodedSize(const Line& l, std::size_t from, std::size_t to, encoding enc) {
  if (to <= from) return 0;
  // One byte each, "?" for a character the code page cannot hold.
  if (enc == encoding::cp437) return to - from;
  std::uint64_t n = 0;
  l.pieces(from, to, [&](std::size_t, const Line& p) {
    n += p.size();
    if (p.elem() == 1) {
      const std::string_view s = p.narrow();
      n += static_cast<std::uint64_t>(std::count_if(
          s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
      return;
    }
    for (const char32_t r : p)
      n += base::utf8::isStray(r) ? 0 : (r >= 0x80) + (r >= 0x800) + (r >= 0x10000);
  });
  return n;
}

// The bytes of lines as they stand in a base of the format: joined by its line end, with no mark
// before and no line end after.
std::string bodyBytes(std::vector<Line> lines, const format& fmt) {
  format plain;
  plain.enc = fmt.enc;
  plain.crlf = fmt.crlf;
  std::string out;
  writeLines(LineList(std::move(lines)), plain, [&](std::string_view block) {
    out.append(block);
    return true;
  });
  return out;
}

}  // namespace

void baseHasher::seal() {
  const base::Sha256Digest d = base::sha256(chunk_);
  putBytes(sums_, d);
  chunk_.clear();
}

void baseHasher::add(std::string_view bytes) {
  size_ += bytes.size();
  feeds_ += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  while (!bytes.empty()) {
    if (chunk_.empty() && bytes.size() >= hashChunk) {
      putBytes(sums_, base::sha256(bytes.substr(0, hashChunk)));
      bytes.remove_prefix(hashChunk);
      continue;
    }
    const std::size_t take = std::min(bytes.size(), hashChunk - chunk_.size());
    chunk_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (chunk_.size() == hashChunk) seal();
  }
}

baseId baseHasher::finish() {
  if (!chunk_.empty()) seal();
  putU64(sums_, size_);
  return {size_, base::sha256(sums_)};
}

baseId idOf(std::string_view bytes) {
  baseHasher h;
  h.add(bytes);
  return h.finish();
}

std::string encodeHead(const journalHead& h) {
  std::string out;
  if (h.version < 3) {
    out = h.version == 1 ? magicFirst : magicSecond;
    putU64(out, h.base.size);
    putBytes(out, h.base.digest);
    putBytes(out, h.nonce);
    out.push_back(static_cast<char>(flagsOf(h.fmt)));
    putU64(out, h.lines);
  } else {
    out = magic;
    out.push_back(static_cast<char>(h.kind));
    putU64(out, h.seq);
    putBytes(out, h.nonce);
    out.push_back(static_cast<char>(flagsOf(h.fmt)));
    putU64(out, h.lines);
    if (h.kind == baseKind::copy) {
      putU64(out, h.base.size);
      putBytes(out, h.base.digest);
      putU64(out, h.gen);
    } else {
      putU64(out, h.file.size);
      putU64(out, static_cast<std::uint64_t>(h.file.mtime));
      putU64(out, h.file.path.size());
      out += h.file.path;
    }
  }
  putBytes(out, base::sha256(out));
  return out;
}

std::optional<journalHead> parseHead(std::string_view j, std::size_t* headBytes) {
  if (j.size() < 16) return std::nullopt;
  const std::string_view m = j.substr(0, 16);
  journalHead h;
  std::size_t at = 16;
  if (m == magicFirst || m == magicSecond) {
    if (j.size() < oldHeadSize) return std::nullopt;
    h.version = m == magicFirst ? 1 : 2;
    h.base.size = getU64(j, at);
    at += 8;
    std::memcpy(h.base.digest.data(), j.data() + at, 32);
    at += 32;
    std::memcpy(h.nonce.data(), j.data() + at, 16);
    at += 16;
    h.fmt = formatOf(static_cast<std::uint8_t>(j[at]));
    at += 1;
    h.lines = getU64(j, at);
    at += 8;
  } else if (m == magic) {
    // Up to the part that depends on the kind.
    if (j.size() < at + 1 + 8 + 16 + 1 + 8) return std::nullopt;
    const auto kind = static_cast<std::uint8_t>(j[at]);
    if (kind > 1) return std::nullopt;
    h.kind = static_cast<baseKind>(kind);
    h.seq = getU64(j, at + 1);
    std::memcpy(h.nonce.data(), j.data() + at + 9, 16);
    h.fmt = formatOf(static_cast<std::uint8_t>(j[at + 25]));
    h.lines = getU64(j, at + 26);
    at += 34;
    if (h.kind == baseKind::copy) {
      if (j.size() < at + 48) return std::nullopt;
      h.base.size = getU64(j, at);
      std::memcpy(h.base.digest.data(), j.data() + at + 8, 32);
      h.gen = getU64(j, at + 40);
      at += 48;
    } else {
      if (j.size() < at + 24) return std::nullopt;
      h.file.size = getU64(j, at);
      h.file.mtime = static_cast<std::int64_t>(getU64(j, at + 8));
      const std::uint64_t len = getU64(j, at + 16);
      at += 24;
      if (len > j.size() - at) return std::nullopt;
      h.file.path = std::string(j.substr(at, static_cast<std::size_t>(len)));
      at += static_cast<std::size_t>(len);
    }
  } else {
    return std::nullopt;
  }
  if (j.size() < at + 32 || asView(base::sha256(j.substr(0, at))) != j.substr(at, 32)) {
    return std::nullopt;
  }
  if (headBytes) *headBytes = at + 32;
  return h;
}

bool journalSafe(std::uint64_t lines, std::uint64_t feeds, const format& fmt) {
  (void)fmt;
  return feeds == lines || (lines > 0 && feeds == lines - 1);
}

bool inLine(const LineList& lines, const LineList& before, const LineList::change& c) {
  return c.to - c.from == 1 && c.beforeTo - c.beforeFrom == 1 &&
         std::max(lines[c.from].size(), before[c.beforeFrom].size()) >= inLineMin;
}

std::vector<LineList::change> journalChanges(const LineList& lines, const LineList& before,
                                             const std::vector<LineList::change>& changes) {
  std::vector<LineList::change> out;
  for (const LineList::change& c : changes) {
    bool anyLong = false;
    auto isLong = [&](std::size_t, const Line& l) { anyLong = anyLong || l.size() >= inLineMin; };
    lines.each(c.from, c.to, isLong);
    before.each(c.beforeFrom, c.beforeTo, isLong);
    if (!anyLong) {
      out.push_back(c);
      continue;
    }
    std::vector<Line> now, was;
    lines.each(c.from, c.to, [&](std::size_t, const Line& l) { now.push_back(l); });
    before.each(c.beforeFrom, c.beforeTo, [&](std::size_t, const Line& l) { was.push_back(l); });
    // Lines are paired from both ends while a pair is equal (left out), two long lines (a change
    // within a line) or two short ones (runs of them together); what is left between is one
    // change of lines. Any pairing reads back right; this one finds the long lines typed in.
    std::vector<LineList::change> head, tail;
    bool run = false;
    auto pair = [&](std::vector<LineList::change>& to, std::size_t i, std::size_t j, bool back) {
      const Line& a = now[i];
      const Line& b = was[j];
      const bool longA = a.size() >= inLineMin, longB = b.size() >= inLineMin;
      if (longA != longB) return false;
      if (a == b) {
        run = false;
        return true;
      }
      const LineList::change one{c.from + i, c.from + i + 1, c.beforeFrom + j,
                                 c.beforeFrom + j + 1};
      if (!longA && run) {
        LineList::change& last = to.back();
        if (back) {
          last.from = one.from;
          last.beforeFrom = one.beforeFrom;
        } else {
          last.to = one.to;
          last.beforeTo = one.beforeTo;
        }
      } else {
        to.push_back(one);
      }
      run = !longA;
      return true;
    };
    std::size_t front = 0, backs = 0;
    while (front < now.size() && front < was.size() && pair(head, front, front, false))
      ++front;
    run = false;
    while (backs < now.size() - front && backs < was.size() - front &&
           pair(tail, now.size() - 1 - backs, was.size() - 1 - backs, true))
      ++backs;
    out.insert(out.end(), head.begin(), head.end());
    if (front + backs < now.size() || front + backs < was.size()) {
      out.push_back({c.from + front, c.to - backs, c.beforeFrom + front, c.beforeTo - backs});
    }
    out.insert(out.end(), tail.rbegin(), tail.rend());
  }
  return out;
}

std::vector<baseCheck> fileChecks(const LineList& base, const LineList& lines, const format& fmt,
                                  const std::vector<baseCheck>& done) {
  std::vector<baseCheck> out;
  auto add = [&](baseCheck c, const std::string& bytes) {
    for (const baseCheck& d : done) {
      if (d.line == c.line && d.from == c.from && d.len == c.len) return;
    }
    c.digest = base::sha256(bytes);
    out.push_back(c);
  };
  for (const LineList::change& c : lines.changesSince(base)) {
    if (inLine(lines, base, c)) {
      // What changed within the line, and a little either side of it.
      const Line& was = base[c.beforeFrom];
      const Line::Edges e = Line::commonEdges(was, lines[c.from]);
      const std::size_t a = e.prefix > checkContext ? e.prefix - checkContext : 0;
      const std::size_t b = std::min(was.size(), was.size() - e.suffix + checkContext);
      add({c.beforeFrom, encodedSize(was, 0, a, fmt.enc), encodedSize(was, a, b, fmt.enc), {}},
          bodyBytes({was.slice(a, b)}, fmt));
      continue;
    }
    // The lines replaced and one either side, which an insertion between two lines touches.
    const std::size_t a = c.beforeFrom > 0 ? c.beforeFrom - 1 : 0;
    const std::size_t b = std::min(base.size(), c.beforeTo + 1);
    if (a >= b) continue;
    std::uint64_t size = 0;
    base.each(a, b,
              [&](std::size_t, const Line& l) { size += encodedSize(l, 0, l.size(), fmt.enc); });
    size += (b - a - 1) * (fmt.crlf ? 2 : 1);
    // Made once for each range: the bytes of a range are only put together for a new one.
    const std::uint64_t last = size > checkWhole ? size - checkEnds : 0;
    const std::uint64_t lastLen = size > checkWhole ? checkEnds : size;
    bool seen = false;
    for (const baseCheck& d : done)
      seen = seen || (d.line == a && d.from == last && d.len == lastLen);
    if (seen) continue;
    std::vector<Line> range;
    base.each(a, b, [&](std::size_t, const Line& l) { range.push_back(l); });
    const std::string bytes = bodyBytes(std::move(range), fmt);
    if (bytes.size() <= checkWhole) {
      add({a, 0, bytes.size(), {}}, bytes);
    } else {
      add({a, 0, checkEnds, {}}, bytes.substr(0, checkEnds));
      add({a, bytes.size() - checkEnds, checkEnds, {}}, bytes.substr(bytes.size() - checkEnds));
    }
  }
  return out;
}

std::string changeRecord(const journalHead& h, const LineList& lines, const LineList& before,
                         const std::vector<LineList::change>& all,
                         const std::vector<baseCheck>& checks) {
  const std::vector<LineList::change> changes = journalChanges(lines, before, all);
  std::string payload;
  putU64(payload, changes.size());
  format plain;
  plain.enc = h.fmt.enc;
  for (const LineList::change& c : changes) {
    if (inLine(lines, before, c)) {
      const Line now = lines[c.from];
      const Line was = before[c.beforeFrom];
      const Line::Edges e = Line::commonEdges(was, now);
      payload.push_back(static_cast<char>(changeInLine));
      putU64(payload, c.from);
      putU64(payload, encodedSize(now, 0, e.prefix, h.fmt.enc));
      putU64(payload, encodedSize(was, e.prefix, was.size() - e.suffix, h.fmt.enc));
      std::string text;
      writeLines(LineList(std::vector<Line>{now.slice(e.prefix, now.size() - e.suffix)}), plain,
                 [&](std::string_view block) {
                   text.append(block);
                   return true;
                 });
      if (text.find('\n') != std::string::npos) return {};
      putU64(payload, text.size());
      payload += text;
      continue;
    }
    payload.push_back(static_cast<char>(changeLines));
    putU64(payload, c.from);
    putU64(payload, c.beforeTo - c.beforeFrom);
    putU64(payload, c.to - c.from);
    std::string text;
    if (c.to > c.from) {
      std::vector<Line> changed;
      changed.reserve(c.to - c.from);
      lines.each(c.from, c.to, [&](std::size_t, const Line& l) { changed.push_back(l); });
      writeLines(LineList(std::move(changed)), plain, [&](std::string_view block) {
        text.append(block);
        return true;
      });
      const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
      if (feeds != c.to - c.from - 1) return {};
    }
    putU64(payload, text.size());
    payload += text;
  }
  putU64(payload, checks.size());
  for (const baseCheck& k : checks) {
    putU64(payload, k.line);
    putU64(payload, k.from);
    putU64(payload, k.len);
    putBytes(payload, k.digest);
  }
  return record(h, kindChange, payload);
}

std::optional<journalTail> journalEnd(std::string_view journal) {
  auto pj = parseJournal(journal);
  if (!pj) return std::nullopt;
  return journalTail{pj->head, pj->end, pj->unread};
}

namespace {

// A line as the byte ranges it is made of (of the base and of records), so that a change within a
// long line costs what it changed and not a copy of the line.
using segments = std::vector<std::string_view>;

// The bytes x..y-1 of the line segs, appended to out as ranges.
void rangeOf(const segments& segs, std::uint64_t x, std::uint64_t y, segments& out) {
  std::uint64_t at = 0;
  for (const std::string_view s : segs) {
    const std::uint64_t a = std::max(at, x), b = std::min(at + s.size(), y);
    if (a < b)
      out.push_back(s.substr(static_cast<std::size_t>(a - at), static_cast<std::size_t>(b - a)));
    at += s.size();
  }
}

// Replaces the bytes at..at+removed-1 of the line segs by text; false when they are not in it.
bool replaceIn(segments& segs, std::uint64_t at, std::uint64_t removed, std::string_view text) {
  std::uint64_t size = 0;
  for (const std::string_view s : segs)
    size += s.size();
  if (at > size || removed > size - at) return false;
  segments out;
  out.reserve(segs.size() + 2);
  rangeOf(segs, 0, at, out);
  if (!text.empty()) out.push_back(text);
  rangeOf(segs, at + removed, size, out);
  segs = std::move(out);
  return true;
}

// The checks a record of the third format carries after its changes; false when they do not fit.
bool readChecks(std::string_view& p, std::vector<baseCheck>& out) {
  if (p.size() < 8) return false;
  const std::uint64_t n = getU64(p, 0);
  p.remove_prefix(8);
  if (n > p.size() / 56) return false;
  for (std::uint64_t k = 0; k < n; ++k) {
    baseCheck c{getU64(p, 0), getU64(p, 8), getU64(p, 16), {}};
    std::memcpy(c.digest.data(), p.data() + 24, 32);
    p.remove_prefix(56);
    out.push_back(c);
  }
  return true;
}

}  // namespace

base::Result<replayed> replayJournal(std::string_view baseBytes, std::string_view journal) {
  const auto parsed = parseJournal(journal);
  if (!parsed) return std::unexpected(damaged("its journal's header cannot be read"));
  const journalHead* head = &parsed->head;
  const std::vector<parsedRecord>& records = parsed->records;
  if (head->kind == baseKind::copy) {
    const baseId id = idOf(baseBytes);
    if (id != head->base) {
      // An older editor's compaction renamed its base into place but was stopped before its own
      // journal followed.
      for (const parsedRecord& r : records) {
        if (r.kind == kindSupersede && r.payload.size() == 40 && getU64(r.payload, 0) == id.size &&
            r.payload.substr(8) == asView(id.digest)) {
          return replayed{std::string(baseBytes), 0};
        }
      }
      return std::unexpected(damaged("its base does not match its journal"));
    }
  }
  const auto bad = [] { return std::unexpected(damaged("a change in its journal does not fit")); };

  const format& fmt = head->fmt;
  const std::string_view eol = fmt.crlf ? "\r\n" : "\n";
  const std::size_t bomLen = fmt.enc == encoding::utf8 && fmt.bom ? 3 : 0;
  std::string_view body = baseBytes.substr(std::min(bomLen, baseBytes.size()));
  const std::uint64_t n0 = head->lines;
  const auto feeds = static_cast<std::uint64_t>(std::count(body.begin(), body.end(), '\n'));
  if (!journalSafe(n0, feeds, fmt)) {
    return std::unexpected(damaged("its base does not have the lines its journal names"));
  }
  if (n0 > 0 && feeds == n0) body.remove_suffix(std::min(eol.size(), body.size()));

  // The document as pieces: runs of the base's lines, runs of lines of a record, and single lines
  // changed within (each the line it started from and the changes made in it, in order).
  struct piece {
    std::size_t rec;  // fromBase, fromEdited, or the record's index in recLines
    std::uint64_t first, count;
  };
  constexpr std::size_t fromBase = static_cast<std::size_t>(-1);
  constexpr std::size_t fromEdited = fromBase - 1;
  struct lineChange {
    std::uint64_t at, removed;
    std::string_view text;
  };
  struct editedLine {
    std::size_t rec;  // where the line came from: fromBase or a record
    std::uint64_t line;
    std::vector<lineChange> changes;
  };
  std::vector<piece> pieces;
  if (n0 > 0) pieces.push_back({fromBase, 0, n0});
  std::vector<std::vector<std::string_view>> recLines;
  std::vector<editedLine> edited;
  std::vector<baseCheck> checks;
  // splitAt: the index of the piece that starts at line pos, splitting one if needed.
  auto splitAt = [&](std::uint64_t pos) -> std::size_t {
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (at == pos) return i;
      if (pos < at + pieces[i].count) {
        piece rest = pieces[i];
        const std::uint64_t keep = pos - at;
        pieces[i].count = keep;
        rest.first += keep;
        rest.count -= keep;
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
        return i + 1;
      }
      at += pieces[i].count;
    }
    return pieces.size();
  };
  std::uint64_t total = n0;
  for (const parsedRecord& r : records) {
    if (r.kind != kindChange) continue;
    std::string_view p = r.payload;
    if (p.size() < 8) return bad();
    const std::uint64_t changes = getU64(p, 0);
    p.remove_prefix(8);
    for (std::uint64_t k = 0; k < changes; ++k) {
      std::uint8_t kind = changeLines;
      if (head->version >= 2) {
        if (p.empty()) return bad();
        kind = static_cast<std::uint8_t>(p[0]);
        p.remove_prefix(1);
      }
      if (p.size() < 32) return bad();
      if (kind == changeInLine) {
        const std::uint64_t line = getU64(p, 0), at = getU64(p, 8), removed = getU64(p, 16),
                            len = getU64(p, 24);
        p.remove_prefix(32);
        if (len > p.size() || line >= total) return bad();
        const std::string_view text = p.substr(0, static_cast<std::size_t>(len));
        p.remove_prefix(static_cast<std::size_t>(len));
        if (text.find('\n') != std::string_view::npos) return bad();
        const std::size_t i = splitAt(line);
        splitAt(line + 1);
        piece& one = pieces[i];
        if (one.rec != fromEdited) {
          edited.push_back({one.rec, one.first, {}});
          one = {fromEdited, edited.size() - 1, 1};
        }
        edited[static_cast<std::size_t>(one.first)].changes.push_back({at, removed, text});
        continue;
      }
      if (kind != changeLines) return bad();
      const std::uint64_t from = getU64(p, 0), removed = getU64(p, 8), count = getU64(p, 16),
                          len = getU64(p, 24);
      p.remove_prefix(32);
      if (len > p.size() || from > total || removed > total - from) return bad();
      std::string_view text = p.substr(0, static_cast<std::size_t>(len));
      p.remove_prefix(static_cast<std::size_t>(len));
      std::vector<std::string_view> ls;
      if (count > 0) {
        for (;;) {
          const std::size_t nl = text.find('\n');
          ls.push_back(text.substr(0, nl));
          if (nl == std::string_view::npos) break;
          text.remove_prefix(nl + 1);
        }
      } else if (!text.empty()) {
        return bad();
      }
      if (ls.size() != count) return bad();
      const std::size_t a = splitAt(from);
      const std::size_t b = splitAt(from + removed);
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(a),
                   pieces.begin() + static_cast<std::ptrdiff_t>(b));
      if (count > 0) {
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(a), {recLines.size(), 0, count});
      }
      recLines.push_back(std::move(ls));
      total = total - removed + count;
    }
    if (head->version >= 3 && !readChecks(p, checks)) return bad();
    if (!p.empty()) return bad();
  }

  // Where the base's lines that the pieces and the checks need begin, found in one pass over the
  // base.
  std::vector<std::uint64_t> wanted;
  for (const piece& p : pieces) {
    if (p.rec == fromBase) {
      wanted.push_back(p.first);
      wanted.push_back(p.first + p.count);
    } else if (p.rec == fromEdited && edited[static_cast<std::size_t>(p.first)].rec == fromBase) {
      wanted.push_back(edited[static_cast<std::size_t>(p.first)].line);
      wanted.push_back(edited[static_cast<std::size_t>(p.first)].line + 1);
    }
  }
  for (const baseCheck& c : checks) {
    if (c.line >= n0) return std::unexpected(damaged("its journal checks lines its base lacks"));
    wanted.push_back(c.line);
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::vector<std::size_t> starts(wanted.size());
  {
    std::uint64_t line = 0;
    std::size_t at = 0;
    for (std::size_t w = 0; w < wanted.size(); ++w) {
      while (line < wanted[w]) {
        const std::size_t nl = body.find('\n', at);
        at = nl == std::string_view::npos ? body.size() + eol.size() : nl + 1;
        ++line;
      }
      starts[w] = at;
    }
  }
  auto startOf = [&](std::uint64_t k) {
    return starts[static_cast<std::size_t>(std::lower_bound(wanted.begin(), wanted.end(), k) -
                                           wanted.begin())];
  };
  // The file the journal was written on is the one read now only when the parts it changed hold
  // what they held then.
  for (const baseCheck& c : checks) {
    const std::size_t at = startOf(c.line);
    if (at > body.size() || c.from > body.size() - at || c.len > body.size() - at - c.from ||
        base::sha256(body.substr(at + static_cast<std::size_t>(c.from),
                                 static_cast<std::size_t>(c.len))) != c.digest) {
      return std::unexpected(damaged("the file it was made on has changed since"));
    }
  }
  // The bytes of the base's lines first..first+count-1, without the line end after the last.
  auto baseLines = [&](std::uint64_t first, std::uint64_t count) {
    const std::size_t a = startOf(first);
    const std::size_t b = startOf(first + count) - eol.size();
    return body.substr(a, b - a);
  };

  replayed done;
  done.unread = parsed->unread;
  std::string& out = done.bytes;
  out.reserve(baseBytes.size() + journal.size());
  if (bomLen) out.append("\xEF\xBB\xBF");
  bool firstLine = true;
  for (const piece& p : pieces) {
    if (p.rec == fromBase) {
      if (!firstLine) out.append(eol);
      out.append(baseLines(p.first, p.count));
      firstLine = false;
      continue;
    }
    if (p.rec == fromEdited) {
      const editedLine& e = edited[static_cast<std::size_t>(p.first)];
      segments segs{e.rec == fromBase ? baseLines(e.line, 1)
                                      : recLines[e.rec][static_cast<std::size_t>(e.line)]};
      for (const lineChange& c : e.changes) {
        if (!replaceIn(segs, c.at, c.removed, c.text)) return bad();
      }
      if (!firstLine) out.append(eol);
      for (const std::string_view s : segs)
        out.append(s);
      firstLine = false;
      continue;
    }
    for (std::uint64_t i = 0; i < p.count; ++i) {
      if (!firstLine) out.append(eol);
      out.append(recLines[p.rec][static_cast<std::size_t>(p.first + i)]);
      firstLine = false;
    }
  }
  const bool onlyEmpty = total == 0 || (total == 1 && out.size() == bomLen);
  if (fmt.finalNL && (!fmt.fresh || !onlyEmpty)) out.append(eol);
  return done;
}

std::uint64_t copySeq() {
  static std::atomic<std::uint64_t> last{0};
  const auto now =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  std::uint64_t prev = last.load();
  std::uint64_t next = 0;
  do {
    next = std::max(now, prev + 1);
  } while (!last.compare_exchange_weak(prev, next));
  return next;
}

std::array<std::uint8_t, 16> randomNonce() {
  thread_local std::random_device dev;
  std::array<std::uint8_t, 16> n{};
  for (std::size_t i = 0; i < n.size(); i += 4) {
    const std::uint32_t r = dev();
    for (std::size_t k = 0; k < 4; ++k)
      n[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
  }
  return n;
}

}  // namespace editor
