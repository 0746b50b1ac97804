#include "editor/files/journal.h"

#include <algorithm>
#include <cstring>

#include "base/utf8.h"
#include "editor/files/linewriter.h"

namespace editor {

namespace {

// The digest of a base is taken over digests of pieces of this size, so that it can be computed
// block by block as the base is written, by a digest function that takes its input in one call.
constexpr std::size_t hashChunk = 1 << 20;

// The journal's format is in its first line. An editor that knows only the first format refuses
// a journal of the second as damaged, so it never misreads a change within a line; this one reads
// both (the first has no changes within a line, and no kind byte before each change).
constexpr std::string_view magic = "scribbly-jrnl-2\n";
constexpr std::string_view magicFirst = "scribbly-jrnl-1\n";
static_assert(magic.size() == 16 && magicFirst.size() == 16);

constexpr std::uint8_t kindChange = 1;
constexpr std::uint8_t kindSupersede = 2;
// kind, payload length, and the seal after the payload.
constexpr std::size_t frameSize = 1 + 8 + 32;

// The kinds of change in a change record: lines replaced by lines, or bytes within one line.
constexpr std::uint8_t changeLines = 0;
constexpr std::uint8_t changeInLine = 1;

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

// The seal of a record: its frame and payload, tied to the journal it belongs to.
base::Sha256Digest sealOf(const journalHead& h, std::string_view framed) {
  std::string all;
  all.reserve(h.nonce.size() + 32 + framed.size());
  putBytes(all, h.nonce);
  putBytes(all, h.base.digest);
  all.append(framed);
  return base::sha256(all);
}

std::string record(const journalHead& h, std::uint8_t kind, std::string_view payload) {
  std::string out;
  out.reserve(frameSize + payload.size());
  out.push_back(static_cast<char>(kind));
  putU64(out, payload.size());
  out.append(payload);
  putBytes(out, sealOf(h, out));
  return out;
}

struct parsedHead {
  journalHead head;
  int version = 2;
};

std::optional<parsedHead> parseHead(std::string_view j) {
  if (j.size() < headSize) return std::nullopt;
  const std::string_view m = j.substr(0, magic.size());
  if (m != magic && m != magicFirst) return std::nullopt;
  if (asView(base::sha256(j.substr(0, headSize - 32))) != j.substr(headSize - 32, 32)) {
    return std::nullopt;
  }
  journalHead h;
  std::size_t at = magic.size();
  h.base.size = getU64(j, at);
  at += 8;
  std::memcpy(h.base.digest.data(), j.data() + at, 32);
  at += 32;
  std::memcpy(h.nonce.data(), j.data() + at, 16);
  at += 16;
  h.fmt = formatOf(static_cast<std::uint8_t>(j[at]));
  at += 1;
  h.lines = getU64(j, at);
  return parsedHead{h, m == magic ? 2 : 1};
}

struct parsedRecord {
  std::uint8_t kind;
  std::string_view payload;
};

std::size_t recordsEnd(const journalHead& h, std::string_view j, std::vector<parsedRecord>* out);

// The whole, sealed records after the header, up to the first one that is cut or damaged.
std::vector<parsedRecord> parseRecords(const journalHead& h, std::string_view j) {
  std::vector<parsedRecord> out;
  recordsEnd(h, j, &out);
  return out;
}

// Where the whole records end.
std::size_t recordsEnd(const journalHead& h, std::string_view j, std::vector<parsedRecord>* out) {
  std::size_t at = headSize;
  while (j.size() - at >= frameSize) {
    const std::uint64_t len = getU64(j, at + 1);
    if (len > j.size() - at - frameSize) break;
    const auto n = static_cast<std::size_t>(len);
    const std::string_view framed = j.substr(at, 9 + n);
    if (asView(sealOf(h, framed)) != j.substr(at + 9 + n, 32)) break;
    if (out) out->push_back({static_cast<std::uint8_t>(j[at]), framed.substr(9)});
    at += frameSize + n;
  }
  return at;
}

base::Error refused(const std::string& name) {
  return base::Error{base::ErrorKind::Other,
                     "The recovery copy of " + name + " is incomplete or damaged"};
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
  std::string out(magic);
  putU64(out, h.base.size);
  putBytes(out, h.base.digest);
  putBytes(out, h.nonce);
  out.push_back(static_cast<char>(flagsOf(h.fmt)));
  putU64(out, h.lines);
  putBytes(out, base::sha256(out));
  return out;
}

bool journalSafe(std::uint64_t lines, std::uint64_t feeds, const format& fmt) {
  (void)fmt;
  return feeds == lines || (lines > 0 && feeds == lines - 1);
}

namespace {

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

}  // namespace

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

std::string changeRecord(const journalHead& h, const LineList& lines, const LineList& before,
                         const std::vector<LineList::change>& all) {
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
  return record(h, kindChange, payload);
}

std::string supersedeRecord(const journalHead& h, const baseId& next) {
  std::string payload;
  putU64(payload, next.size);
  putBytes(payload, next.digest);
  return record(h, kindSupersede, payload);
}

std::optional<journalTail> journalEnd(std::string_view journal) {
  const auto head = parseHead(journal);
  if (!head) return std::nullopt;
  return journalTail{head->head, recordsEnd(head->head, journal, nullptr)};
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

}  // namespace

base::Result<std::string> replayJournal(std::string_view baseBytes, std::string_view journal,
                                        const std::string& name) {
  const auto parsed = parseHead(journal);
  if (!parsed) return std::unexpected(refused(name));
  const journalHead* head = &parsed->head;
  const std::vector<parsedRecord> records = parseRecords(*head, journal);
  const baseId id = idOf(baseBytes);
  if (id != head->base) {
    // A compaction renamed its base into place but was stopped before its own journal followed.
    for (const parsedRecord& r : records) {
      if (r.kind == kindSupersede && r.payload.size() == 40 && getU64(r.payload, 0) == id.size &&
          r.payload.substr(8) == asView(id.digest)) {
        return std::string(baseBytes);
      }
    }
    return std::unexpected(refused(name));
  }

  const format& fmt = head->fmt;
  const std::string_view eol = fmt.crlf ? "\r\n" : "\n";
  const std::size_t bomLen = fmt.enc == encoding::utf8 && fmt.bom ? 3 : 0;
  std::string_view body = baseBytes.substr(std::min(bomLen, baseBytes.size()));
  const std::uint64_t n0 = head->lines;
  const auto feeds = static_cast<std::uint64_t>(std::count(body.begin(), body.end(), '\n'));
  if (!journalSafe(n0, feeds, fmt)) return std::unexpected(refused(name));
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
    if (p.size() < 8) return std::unexpected(refused(name));
    const std::uint64_t changes = getU64(p, 0);
    p.remove_prefix(8);
    for (std::uint64_t k = 0; k < changes; ++k) {
      std::uint8_t kind = changeLines;
      if (parsed->version >= 2) {
        if (p.empty()) return std::unexpected(refused(name));
        kind = static_cast<std::uint8_t>(p[0]);
        p.remove_prefix(1);
      }
      if (p.size() < 32) return std::unexpected(refused(name));
      if (kind == changeInLine) {
        const std::uint64_t line = getU64(p, 0), at = getU64(p, 8), removed = getU64(p, 16),
                            len = getU64(p, 24);
        p.remove_prefix(32);
        if (len > p.size() || line >= total) return std::unexpected(refused(name));
        const std::string_view text = p.substr(0, static_cast<std::size_t>(len));
        p.remove_prefix(static_cast<std::size_t>(len));
        if (text.find('\n') != std::string_view::npos) return std::unexpected(refused(name));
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
      if (kind != changeLines) return std::unexpected(refused(name));
      const std::uint64_t from = getU64(p, 0), removed = getU64(p, 8), count = getU64(p, 16),
                          len = getU64(p, 24);
      p.remove_prefix(32);
      if (len > p.size() || from > total || removed > total - from) {
        return std::unexpected(refused(name));
      }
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
        return std::unexpected(refused(name));
      }
      if (ls.size() != count) return std::unexpected(refused(name));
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
    if (!p.empty()) return std::unexpected(refused(name));
  }

  // Where the base's lines that the pieces need begin, found in one pass over the base.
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
  // The bytes of the base's lines first..first+count-1, without the line end after the last.
  auto baseLines = [&](std::uint64_t first, std::uint64_t count) {
    const std::size_t a = startOf(first);
    const std::size_t b = startOf(first + count) - eol.size();
    return body.substr(a, b - a);
  };

  std::string out;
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
        if (!replaceIn(segs, c.at, c.removed, c.text)) return std::unexpected(refused(name));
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
  return out;
}

}  // namespace editor
