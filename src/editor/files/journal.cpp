#include "editor/files/journal.h"

#include <algorithm>
#include <cstring>

#include "editor/files/linewriter.h"

namespace editor {

namespace {

// The digest of a base is taken over digests of pieces of this size, so that it can be computed
// block by block as the base is written, by a digest function that takes its input in one call.
constexpr std::size_t hashChunk = 1 << 20;

constexpr std::string_view magic = "scribbly-jrnl-1\n";
static_assert(magic.size() == 16);

constexpr std::uint8_t kindChange = 1;
constexpr std::uint8_t kindSupersede = 2;
// kind, payload length, and the seal after the payload.
constexpr std::size_t frameSize = 1 + 8 + 32;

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
                                   (f.fresh ? 16u : 0u));
}

format formatOf(std::uint8_t flags) {
  format f;
  f.enc = (flags & 1) ? encoding::cp437 : encoding::utf8;
  f.bom = flags & 2;
  f.crlf = flags & 4;
  f.finalNL = flags & 8;
  f.fresh = flags & 16;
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

std::optional<journalHead> parseHead(std::string_view j) {
  if (j.size() < headSize || j.substr(0, magic.size()) != magic) return std::nullopt;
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
  return h;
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

std::string changeRecord(const journalHead& h, const LineList& lines,
                         const std::vector<LineList::change>& changes) {
  std::string payload;
  putU64(payload, changes.size());
  format plain;
  plain.enc = h.fmt.enc;
  for (const LineList::change& c : changes) {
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
  return journalTail{*head, recordsEnd(*head, journal, nullptr)};
}

base::Result<std::string> replayJournal(std::string_view baseBytes, std::string_view journal,
                                        const std::string& name) {
  const auto head = parseHead(journal);
  if (!head) return std::unexpected(refused(name));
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

  // The document as pieces: runs of the base's lines, and runs of lines of a record.
  struct piece {
    std::size_t rec;  // npos: the base
    std::uint64_t first, count;
  };
  constexpr std::size_t fromBase = static_cast<std::size_t>(-1);
  std::vector<piece> pieces;
  if (n0 > 0) pieces.push_back({fromBase, 0, n0});
  std::vector<std::vector<std::string_view>> recLines;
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
      if (p.size() < 32) return std::unexpected(refused(name));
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
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(a),
                      {recLines.size(), 0, count});
      }
      recLines.push_back(std::move(ls));
      total = total - removed + count;
    }
    if (!p.empty()) return std::unexpected(refused(name));
  }

  // Where the base's lines that the pieces need begin, found in one pass over the base.
  std::vector<std::uint64_t> wanted;
  for (const piece& p : pieces) {
    if (p.rec != fromBase) continue;
    wanted.push_back(p.first);
    wanted.push_back(p.first + p.count);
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

  std::string out;
  out.reserve(baseBytes.size() + journal.size());
  if (bomLen) out.append("\xEF\xBB\xBF");
  bool firstLine = true;
  bool onlyEmpty = true;
  for (const piece& p : pieces) {
    if (p.rec == fromBase) {
      if (!firstLine) out.append(eol);
      const std::size_t a = startOf(p.first);
      const std::size_t b = startOf(p.first + p.count) - eol.size();
      out.append(body.substr(a, b - a));
      firstLine = false;
      continue;
    }
    for (std::uint64_t i = 0; i < p.count; ++i) {
      if (!firstLine) out.append(eol);
      out.append(recLines[p.rec][static_cast<std::size_t>(p.first + i)]);
      firstLine = false;
    }
  }
  onlyEmpty = total == 0 || (total == 1 && out.size() == bomLen);
  if (fmt.finalNL && (!fmt.fresh || !onlyEmpty)) out.append(eol);
  return out;
}

}  // namespace editor
