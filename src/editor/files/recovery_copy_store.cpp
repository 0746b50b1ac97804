// The recovery store of OSFiles: the copies of unsaved changes as files in the recovery folder.
//
// Each editor writes under a session id of its own, so two editors on one file keep two copies and
// neither ever writes over or removes the other's. One copy is a set of files named by a stem
// (the hash of the document's absolute path and the session, or "untitled" and an id):
//
//   STEM.path      the name file: whose copy it is (session, process, start) and of what path,
//                  sealed by its digest; written once, before anything else of the set
//   STEM.ter       a whole copy: the bytes a save would write, and a trailer with their digest
//   STEM.jnl       or a journal (journal.h), on the document's file or on a base of its own:
//   STEM.N.base    a base, which has the same trailer as a whole copy
//
// A set is listed once it has a name file and a copy or a journal; of a copy and a journal found
// together (a moment after one replaced the other), the one begun later counts. A damaged set is
// renamed aside (STEM.damaged) and never written again. Copies of older editors (a stem of the
// path's hash alone, an owner file, no trailer, journals of the first two formats) are read as
// they are.
//
// Nothing is read that is not the user's own file in a folder of the user's own: copies planted by
// another user, or links to elsewhere, are not copies.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

#include "base/sha256.h"
#include "editor/files/fileformat.h"
#include "editor/files/osfiles.h"
#include "editor/files/paths.h"
#include "editor/files/recovery_copy_os.h"

namespace editor {

namespace {

constexpr std::string_view untitledMark("\0untitled ", 10);

}  // namespace

std::string untitledName(std::string_view id) {
  return std::string(untitledMark) + std::string(id);
}

std::string_view untitledId(std::string_view name) {
  return name.starts_with(untitledMark) ? name.substr(untitledMark.size()) : std::string_view();
}

std::string untitledCopyId(std::string_view name) {
  return "untitled-" + std::string(untitledId(name));
}

base::Result<std::vector<copyInfo>> RecoveryStore::RecoveryCopies() {
  auto names = RecoveryFiles();
  if (!names) return std::unexpected(names.error());
  std::vector<copyInfo> out;
  for (std::string& n : *names) {
    copyInfo c;
    c.id = n;
    c.path = std::move(n);
    out.push_back(std::move(c));
  }
  return out;
}

namespace {

constexpr std::string_view copyExt = ".ter";
constexpr std::string_view nameExt = ".path";
constexpr std::string_view journalExt = ".jnl";
constexpr std::string_view ownerExt = ".owner";  // older editors'
constexpr std::string_view baseExt = ".base";
// A file's old bytes while a save writes over it in place: kept when they could not be put back.
constexpr std::string_view oldExt = ".old";
constexpr std::string_view asideMark = ".damaged";
constexpr std::string_view untitledStem = "untitled.";
constexpr std::string_view untitledPrefix = "untitled-";
// A name file holds one path; anything larger is not one of ours.
constexpr std::uint64_t nameLimit = 1 << 20;

// The trailer of a whole copy and of a base: a mark, when the copy began, the size and digest of
// the bytes before it, and the trailer's own digest.
constexpr std::string_view trailerMark = "scribbly-copy-3\n";
constexpr std::size_t trailerSize = 16 + 8 + 8 + 32 + 32;
constexpr std::string_view nameMagic = "scribbly-copy-3\n";

// An untitled document's first line in the list is cut to about this many bytes.
constexpr std::size_t firstLineMax = 60;

std::string hex(const std::uint8_t* p, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}

// utf8Path: a path of the UTF-8 that every string of the program holds (a narrow string alone is
// taken in the ANSI code page on Windows).
std::filesystem::path utf8Path(std::string_view s) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

std::string pathHash(std::string_view absPath) {
  const base::Sha256Digest digest = base::sha256(absPath);
  return hex(digest.data(), 16);
}

bool isHex(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// ---- Stems and ids ----------------------------------------------------------------------------

// The parts of an entry's name: the stem of its set, and what it is.
struct entryName {
  std::string stem;
  std::string_view ext;   // one of the exts above
  std::uint64_t gen = 0;  // of a base
  bool temp = false;      // a half-written file of a killed write
};

std::optional<entryName> parseEntry(std::string_view name) {
  entryName e;
  if (name.starts_with('.')) {
    const std::size_t at = name.rfind(".scribbly-");
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    name = name.substr(1, at - 1);
    e.temp = true;
  }
  for (const std::string_view ext : {copyExt, nameExt, journalExt, ownerExt}) {
    if (name.size() > ext.size() && name.ends_with(ext)) {
      e.stem = std::string(name.substr(0, name.size() - ext.size()));
      e.ext = ext;
      return e;
    }
  }
  if (name.ends_with(baseExt)) {
    name.remove_suffix(baseExt.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || !isHex(name.substr(dot + 1)) ||
        name.substr(dot + 1).find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    // A planted name with more digits than a number holds is no base of ours.
    const std::string_view digits = name.substr(dot + 1);
    const auto got = std::from_chars(digits.data(), digits.data() + digits.size(), e.gen);
    if (got.ec != std::errc() || got.ptr != digits.data() + digits.size()) return std::nullopt;
    e.stem = std::string(name.substr(0, dot));
    e.ext = baseExt;
    return e;
  }
  return std::nullopt;
}

// The stem without the mark of a set put aside, and that mark.
std::pair<std::string_view, std::string_view> splitAside(std::string_view stem) {
  const std::size_t at = stem.find(asideMark);
  if (at == std::string_view::npos) return {stem, {}};
  return {stem.substr(0, at), stem.substr(at)};
}

// An older editor's stem: the path's hash alone.
bool legacyStem(std::string_view stem) {
  return stem.size() == 32 && isHex(stem);
}

// A copy's id, as the list shows it and /RECOVER takes it: "untitled-" and the untitled id; the
// path hash's first 8 digits, "-" and the session; the first 8 digits for an older editor's.
std::string idOfStem(std::string_view stem) {
  auto [plain, aside] = splitAside(stem);
  std::string id;
  if (plain.starts_with(untitledStem)) {
    id = std::string(untitledPrefix) + std::string(plain.substr(untitledStem.size()));
  } else if (legacyStem(plain)) {
    id = std::string(plain.substr(0, 8));
  } else if (const std::size_t dot = plain.find('.'); dot != std::string_view::npos) {
    id = std::string(plain.substr(0, 8)) + "-" + std::string(plain.substr(dot + 1));
  } else {
    id = std::string(plain);
  }
  return id + std::string(aside);
}

// ---- The name file ----------------------------------------------------------------------------

struct nameFile {
  std::string session;
  std::string process;  // processMark of the editor that wrote it
  std::int64_t started = 0;
  std::string path;  // empty for an untitled document
};

std::string encodeName(const nameFile& n) {
  std::string out(nameMagic);
  out += "session " + n.session + "\n";
  out += "process " + n.process + "\n";
  out += "started " + std::to_string(n.started) + "\n";
  out += "path " + std::to_string(n.path.size()) + "\n" + n.path + "\n";
  const base::Sha256Digest d = base::sha256(out);
  out += "sha256 " + hex(d.data(), d.size()) + "\n";
  return out;
}

// The value after `key ` on the line at `at`, which moves past the line.
std::optional<std::string_view> field(std::string_view s, std::size_t& at, std::string_view key) {
  const std::size_t nl = s.find('\n', at);
  if (nl == std::string_view::npos) return std::nullopt;
  const std::string_view line = s.substr(at, nl - at);
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') {
    return std::nullopt;
  }
  at = nl + 1;
  return line.substr(key.size() + 1);
}

std::optional<std::uint64_t> number(std::string_view s) {
  if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoull(std::string(s));
}

// None when the file is damaged.
std::optional<nameFile> parseName(std::string_view s) {
  if (!s.starts_with(nameMagic)) return std::nullopt;
  std::size_t at = nameMagic.size();
  nameFile n;
  auto session = field(s, at, "session");
  auto process = field(s, at, "process");
  auto started = field(s, at, "started");
  auto len = field(s, at, "path");
  if (!session || !process || !started || !len) return std::nullopt;
  const auto t = number(*started);
  const auto l = number(*len);
  if (!t || !l || *l > s.size() - at) return std::nullopt;
  n.session = std::string(*session);
  n.process = std::string(*process);
  n.started = static_cast<std::int64_t>(*t);
  n.path = std::string(s.substr(at, static_cast<std::size_t>(*l)));
  at += static_cast<std::size_t>(*l);
  if (at >= s.size() || s[at] != '\n') return std::nullopt;
  ++at;
  const std::size_t sealed = at;
  auto digest = field(s, at, "sha256");
  const base::Sha256Digest d = base::sha256(s.substr(0, sealed));
  if (!digest || *digest != hex(d.data(), d.size()) || at != s.size()) return std::nullopt;
  return n;
}

// ---- The session ------------------------------------------------------------------------------

const std::string& processSession() {
  static const std::string session = [] {
    std::random_device dev;
    std::uint8_t b[4];
    const std::uint32_t r = dev();
    for (int i = 0; i < 4; ++i)
      b[i] = static_cast<std::uint8_t>(r >> (8 * i));
    return hex(b, 4);
  }();
  return session;
}

std::int64_t processStart() {
  static const std::int64_t start = std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
  return start;
}

// ---- Whole copies and bases -------------------------------------------------------------------

std::string trailerOf(std::uint64_t seq, const baseId& id) {
  std::string t(trailerMark);
  putU64(t, seq);
  putU64(t, id.size);
  t.append(reinterpret_cast<const char*>(id.digest.data()), id.digest.size());
  const base::Sha256Digest own = base::sha256(t);
  t.append(reinterpret_cast<const char*>(own.data()), own.size());
  return t;
}

// withTrailer: src, followed by the trailer of what it gave; id and feeds hear of them.
byteSource withTrailer(const byteSource& src, std::uint64_t seq, baseId* id, std::uint64_t* feeds) {
  return [&src, seq, id, feeds](const byteSink& out) {
    baseHasher h;
    if (!src([&](std::string_view block) {
          h.add(block);
          return out(block);
        })) {
      return false;
    }
    const baseId got = h.finish();
    if (id) *id = got;
    if (feeds) *feeds = h.lineFeeds();
    return out(trailerOf(seq, got));
  };
}

struct trailed {
  std::string_view content;
  std::uint64_t seq = 0;
  baseId id;
};

// The bytes before a trailer that names them; none when the file was cut or changed. The digest
// is checked only when asked: a base's is checked against its journal.
std::optional<trailed> splitTrailer(std::string_view all, bool verify) {
  if (all.size() < trailerSize) return std::nullopt;
  const std::string_view t = all.substr(all.size() - trailerSize);
  const base::Sha256Digest own = base::sha256(t.substr(0, trailerSize - 32));
  if (!t.starts_with(trailerMark) ||
      t.substr(trailerSize - 32) !=
          std::string_view(reinterpret_cast<const char*>(own.data()), 32)) {
    return std::nullopt;
  }
  trailed out;
  out.content = all.substr(0, all.size() - trailerSize);
  out.seq = getU64(t, 16);
  out.id.size = getU64(t, 24);
  std::memcpy(out.id.digest.data(), t.data() + 32, 32);
  if (out.id.size != out.content.size()) return std::nullopt;
  if (verify && idOf(out.content) != out.id) return std::nullopt;
  return out;
}

// ---- Reading ----------------------------------------------------------------------------------

// readOwn reads a file of the recovery folder only when it is the user's own regular file.
base::Result<std::string> readOwn(const std::string& path, std::uint64_t limit,
                                  const readProgress* told = nullptr) {
  if (!ownFile(path)) {
    if (absent(path)) {
      return base::fail(base::ErrorKind::NotExist, "open " + path + ": no such file or directory");
    }
    return base::fail(path + " is not a regular file of the user's own");
  }
  return readRegular(path, limit, false, told);
}

// The first line of a copy's bytes, for the list.
std::string firstLineOf(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string_view line = bytes.substr(0, bytes.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.size() > firstLineMax) {
    std::size_t cut = firstLineMax;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
      --cut;
    return std::string(line.substr(0, cut)) + "...";
  }
  return std::string(line);
}

// The files of one set in one folder.
struct slot {
  std::string dir;
  std::string stem;
  std::set<std::string_view> exts;
  std::vector<std::uint64_t> bases;
  std::vector<std::string> names;  // every entry of the set, temporary ones too
  std::string file(std::string_view ext) const { return joinPath(dir, stem + std::string(ext)); }
  std::string baseFile(std::uint64_t gen) const {
    return joinPath(dir, stem + "." + std::to_string(gen) + std::string(baseExt));
  }
  bool has(std::string_view ext) const { return exts.contains(ext); }
  bool listed() const { return has(nameExt) && (has(copyExt) || has(journalExt)); }
};

// The sets of copies in a folder, in name order; none when the folder is not there.
base::Result<std::vector<slot>> scanFolder(const std::string& dir) {
  if (auto own = ownFolder(dir); !own) {
    if (own.error().kind == base::ErrorKind::NotExist && absent(dir)) return std::vector<slot>{};
    return std::unexpected(own.error());
  }
  OSFiles lister;
  Files::Listing listing = lister.ReadDir(dir);
  if (listing.err) {
    // Only a folder that is not there means no copies; one that cannot be listed (the path is a
    // file, the folder is closed to the user) hides copies that may well exist.
    if (listing.err->kind == base::ErrorKind::NotExist && absent(dir)) {
      return std::vector<slot>{};
    }
    return std::unexpected(*listing.err);
  }
  std::map<std::string, slot> sets;
  for (const FileEntry& e : listing.entries) {
    if (e.Dir) continue;
    auto parsed = parseEntry(e.Name);
    if (!parsed) continue;
    slot& s = sets[parsed->stem];
    s.dir = dir;
    s.stem = parsed->stem;
    s.names.push_back(e.Name);
    if (parsed->temp) continue;
    if (parsed->ext == baseExt) {
      s.bases.push_back(parsed->gen);
    } else {
      s.exts.insert(parsed->ext);
    }
  }
  std::vector<slot> out;
  for (auto& [stem, s] : sets)
    out.push_back(std::move(s));
  return out;
}

// What the name file of a set says; none when it is damaged or not the user's own.
std::optional<nameFile> readName(const slot& s) {
  auto bytes = readOwn(s.file(nameExt), nameLimit);
  if (!bytes) return std::nullopt;
  if (legacyStem(splitAside(s.stem).first)) {
    nameFile n;
    n.path = std::move(*bytes);
    if (auto owner = readOwn(s.file(ownerExt), nameLimit)) n.process = std::move(*owner);
    return n;
  }
  return parseName(*bytes);
}

long pidOf(std::string_view mark) {
  long pid = 0;
  for (std::size_t i = 0; i < mark.size() && mark[i] >= '0' && mark[i] <= '9' && pid < (1L << 26);
       ++i)
    pid = pid * 10 + (mark[i] - '0');
  return pid;
}

// The copy a set holds: the document's bytes, or the damage that keeps them from being read.
loadedCopy damagedCopy(const std::string& why) {
  return loadedCopy{{}, why, 0};
}

// The text a set's journal holds.
base::Result<loadedCopy> readJournal(const slot& s, const journalHead& head,
                                     const std::string& journal, const readProgress* told) {
  std::string baseBytes;
  if (head.kind == baseKind::copy) {
    auto bytes = readOwn(s.baseFile(head.gen), noLimit, told);
    if (!bytes) {
      if (bytes.error().kind == base::ErrorKind::NotExist) {
        return damagedCopy("the base of its journal is missing");
      }
      return std::unexpected(bytes.error());
    }
    auto base = splitTrailer(*bytes, false);
    if (!base) return damagedCopy("the base of its journal is cut short or was changed");
    bytes->resize(base->content.size());
    baseBytes = std::move(*bytes);
  } else {
    // The document's own file, which must be the one the journal was begun on.
    OSFiles reader;
    auto info = reader.Stat(head.file.path);
    if (!info) {
      if (info.error().kind == base::ErrorKind::NotExist) {
        return damagedCopy("the file it was made on is gone");
      }
      return std::unexpected(info.error());
    }
    const auto mtime =
        std::chrono::duration_cast<std::chrono::nanoseconds>(info->ModTime.time_since_epoch())
            .count();
    if (static_cast<std::uint64_t>(info->Size) != head.file.size || mtime != head.file.mtime) {
      return damagedCopy("the file it was made on has changed since");
    }
    auto bytes =
        told ? reader.ReadFileTold(head.file.path, *told) : reader.ReadFile(head.file.path);
    if (!bytes) return std::unexpected(bytes.error());
    decoded d = decodeFile(std::move(*bytes));
    baseBytes = fileBytes(std::move(d.text), head.fmt);
  }
  auto r = replayJournal(baseBytes, journal);
  if (!r) return damagedCopy(r.error().text);
  loadedCopy out{std::move(r->bytes), std::nullopt, r->unread};
  if (r->unread > 0) {
    out.damage = (r->unread == 1 ? std::string("the last change")
                                 : std::to_string(r->unread) + " later changes") +
                 " could not be read";
  }
  return out;
}

base::Result<loadedCopy> readSet(const slot& s, const readProgress* told) {
  const bool legacy = legacyStem(splitAside(s.stem).first);
  std::optional<std::string> whole;
  std::optional<trailed> cut;
  if (s.has(copyExt)) {
    auto bytes = readOwn(s.file(copyExt), noLimit, told);
    if (!bytes) return std::unexpected(bytes.error());
    whole = std::move(*bytes);
    if (!legacy) cut = splitTrailer(*whole, true);
  }
  std::optional<std::string> journal;
  std::optional<journalHead> head;
  if (s.has(journalExt)) {
    auto bytes = readOwn(s.file(journalExt), noLimit);
    if (!bytes) return std::unexpected(bytes.error());
    journal = std::move(*bytes);
    head = parseHead(*journal);
  }
  if (legacy) {
    if (!whole) return damagedCopy("its copy file is missing");
    if (!journal) return loadedCopy{std::move(*whole), std::nullopt, 0};
    auto r = replayJournal(*whole, *journal);
    if (!r) return damagedCopy(r.error().text);
    return loadedCopy{std::move(r->bytes), std::nullopt, 0};
  }
  // Of a whole copy and a journal, the one begun later.
  if (cut && (!head || cut->seq > head->seq)) {
    return loadedCopy{std::string(cut->content), std::nullopt, 0};
  }
  if (!head) {
    return damagedCopy(journal ? "its journal's header cannot be read"
                               : "its copy is cut short or was changed");
  }
  auto got = readJournal(s, *head, *journal, told);
  // A journal that cannot be used leaves the whole copy made before it: the text before the
  // changes it holds.
  if (got && got->damage && got->unread == 0 && cut) {
    return loadedCopy{
        std::string(cut->content),
        "the changes since its last whole copy could not be read (" + *got->damage + ")", 1};
  }
  return got;
}

// The folders whose copies mean the same folder: the recovery folder, and the one in the cache
// where older editors kept them.
std::vector<std::string> foldersOf(const std::string& dir, bool byDefault) {
  std::vector<std::string> out{dir};
  if (!byDefault) return out;
  if (auto old = oldRecoveryFolder(); old && *old != dir && ownFolder(*old)) out.push_back(*old);
  return out;
}

// moveOldCopies moves the copies older editors left in the cache into the recovery folder, once
// for each pair of folders in a process. A file that cannot be moved stays where it is, and is
// still listed from there.
void moveOldCopies(const std::string& dir) {
  auto old = oldRecoveryFolder();
  if (!old || *old == dir) return;
  static std::mutex mu;
  static std::set<std::pair<std::string, std::string>> done;
  {
    std::lock_guard lk(mu);
    if (!done.insert({*old, dir}).second) return;
  }
  if (!ownFolder(*old)) return;
  OSFiles lister;
  const Files::Listing listing = lister.ReadDir(*old);
  bool any = false;
  for (const FileEntry& e : listing.entries)
    any = any || (!e.Dir && parseEntry(e.Name));
  if (!any) return;
  if (!makeDirs(dir, 0700) || !secureFolder(dir)) return;
  for (const FileEntry& e : listing.entries) {
    const std::string from = joinPath(*old, e.Name);
    if (e.Dir || !parseEntry(e.Name) || !ownFile(from)) continue;
    (void)moveFile(from, joinPath(dir, e.Name));
  }
}

void removeSet(const slot& s) {
  // The copy and the journal first: a name file alone is never listed, a journal without its
  // name would be.
  for (const std::string_view ext : {journalExt, copyExt}) {
    if (s.has(ext)) (void)removeFile(s.file(ext));
  }
  for (const std::string& n : s.names) {
    if (n != s.stem + std::string(nameExt)) (void)removeFile(joinPath(s.dir, n));
  }
  (void)removeFile(s.file(nameExt));
}

}  // namespace

// ---- OSFiles -----------------------------------------------------------------------------------

std::string OSFiles::session() const {
  return Session.empty() ? processSession() : Session;
}

base::Result<std::string> OSFiles::recoveryDir() const {
  if (!RecoveryDir.empty()) return RecoveryDir;
  auto dir = recoveryFolder();
  if (!dir) return dir;
  moveOldCopies(*dir);
  return dir;
}

base::Result<OSFiles::recoveryPaths> OSFiles::recoveryPath(const std::string& path) {
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  recoveryPaths p;
  p.dir = *dir;
  if (const std::string_view id = untitledId(path); !id.empty()) {
    p.stem = std::string(untitledStem) + std::string(id);
  } else {
    auto abs = Abs(path);
    if (!abs) return std::unexpected(abs.error());
    p.abs = std::move(*abs);
    p.stem = pathHash(recoveryKey(p.abs)) + "." + session();
  }
  p.copy = joinPath(p.dir, p.stem + std::string(copyExt));
  p.name = joinPath(p.dir, p.stem + std::string(nameExt));
  p.journal = joinPath(p.dir, p.stem + std::string(journalExt));
  p.old = joinPath(p.dir, p.stem + std::string(oldExt));
  return p;
}

namespace {

// ready makes the folder, refusing one that is not the user's own, and the set's name file.
base::Status ready(const OSFiles::recoveryPaths& p, const std::string& session,
                   const std::string& process) {
  if (auto made = makeDirs(p.dir, 0700); !made) return made;
  // Before anything private goes in: a folder made by someone else, or opened up, is not used.
  if (auto secured = secureFolder(p.dir); !secured) return secured;
  // The name file first: a copy is never listed without the name it belongs to.
  if (ownFile(p.name)) return base::ok;
  return writeNew(p.name,
                  encodeName({.session = session,
                              .process = process.empty() ? processMark() : process,
                              .started = processStart(),
                              .path = p.abs}),
                  0600);
}

// The entries of the set of stem in dir, for removing them.
slot setOf(const std::string& dir, const std::string& stem) {
  slot s;
  s.dir = dir;
  s.stem = stem;
  if (auto sets = scanFolder(dir)) {
    for (slot& found : *sets) {
      if (found.stem == stem) return std::move(found);
    }
  }
  return s;
}

// Removes the bases of a set but the one a journal uses (all with keep 0).
void removeBases(const std::string& dir, const std::string& stem, std::uint64_t keep) {
  const slot s = setOf(dir, stem);
  for (const std::uint64_t gen : s.bases) {
    if (gen != keep) (void)removeFile(s.baseFile(gen));
  }
}

}  // namespace

base::Status OSFiles::SaveRecovery(const std::string& path, const std::string& data) {
  return SaveRecoveryFrom(path, [&data](const byteSink& out) { return out(data); });
}

base::Status OSFiles::SaveRecoveryFrom(const std::string& path, const byteSource& src) {
  auto p = recoveryPath(path);
  if (!p) return std::unexpected(p.error());
  if (auto st = ready(*p, session(), Process); !st) return st;
  if (auto st = writeNewFrom(p->copy, withTrailer(src, copySeq(), nullptr, nullptr), 0600); !st) {
    return st;
  }
  // A whole copy needs no journal, nor a base.
  if (auto gone = removeFile(p->journal); !gone && gone.error().kind != base::ErrorKind::NotExist) {
    return gone;
  }
  removeBases(p->dir, p->stem, 0);
  return base::ok;
}

base::Result<std::optional<journalHead>> OSFiles::WriteRecoveryBase(const std::string& path,
                                                                    const byteSource& src,
                                                                    const format& fmt,
                                                                    std::uint64_t lines) {
  auto p = recoveryPath(path);
  if (!p) return std::unexpected(p.error());
  if (auto st = ready(*p, session(), Process); !st) return std::unexpected(st.error());
  journalHead h;
  h.seq = copySeq();
  h.gen = h.seq;
  h.nonce = randomNonce();
  h.fmt = fmt;
  h.lines = lines;
  const std::string file =
      joinPath(p->dir, p->stem + "." + std::to_string(h.gen) + std::string(baseExt));
  std::uint64_t feeds = 0;
  if (auto st = writeNewFrom(file, withTrailer(src, h.seq, &h.base, &feeds), 0600); !st) {
    return std::unexpected(st.error());
  }
  if (journalSafe(lines, feeds, fmt)) return std::optional<journalHead>(h);
  // Its lines cannot be found again in its bytes: the base becomes a whole copy, which it is.
  std::error_code ec;
  std::filesystem::rename(utf8Path(file), utf8Path(p->copy), ec);
  if (ec) {
    (void)removeFile(file);
    return base::fail("rename " + file + ": " + ec.message());
  }
  if (auto gone = removeFile(p->journal); !gone && gone.error().kind != base::ErrorKind::NotExist) {
    return std::unexpected(gone.error());
  }
  removeBases(p->dir, p->stem, 0);
  return std::optional<journalHead>();
}

base::Result<std::uint64_t> OSFiles::StartRecovery(const std::string& path, const journalHead& head,
                                                   std::string_view first) {
  auto p = recoveryPath(path);
  if (!p) return std::unexpected(p.error());
  if (auto st = ready(*p, session(), Process); !st) return std::unexpected(st.error());
  std::string journal = encodeHead(head);
  journal += first;
  if (auto st = writeNew(p->journal, journal, 0600); !st) return std::unexpected(st.error());
  if (auto gone = removeFile(p->copy); !gone && gone.error().kind != base::ErrorKind::NotExist) {
    return std::unexpected(gone.error());
  }
  // A journal on the file leaves the bases be: one may be on its way, written in the background.
  if (head.kind == baseKind::copy) removeBases(p->dir, p->stem, head.gen);
  return journal.size();
}

base::Result<std::uint64_t> OSFiles::AppendRecovery(const std::string& path,
                                                    const journalHead& head, std::uint64_t size,
                                                    std::string_view record) {
  auto p = recoveryPath(path);
  if (!p) return std::unexpected(p.error());
  // Only to this editor's own journal: records after another journal's would be lost.
  const std::string want = encodeHead(head);
  auto got = readHead(p->journal, want.size());
  if (!got) return std::unexpected(got.error());
  if (*got != want) return base::fail("the copy of " + path + " was replaced");
  if (auto st = appendAt(p->journal, size, record); !st) return std::unexpected(st.error());
  return size + record.size();
}

bool OSFiles::HoldsRecovery(const std::string& path) {
  auto p = recoveryPath(path);
  if (!p) return true;
  return plainFile(p->copy) || plainFile(p->journal);
}

base::Status OSFiles::RemoveRecovery(const std::string& path) {
  auto p = recoveryPath(path);
  if (!p) return std::unexpected(p.error());
  removeSet(setOf(p->dir, p->stem));
  if (plainFile(p->copy) || plainFile(p->journal)) {
    return base::fail("remove " + p->copy + ": the copy is still there");
  }
  return base::ok;
}

base::Result<std::vector<copyInfo>> OSFiles::RecoveryCopies() {
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  std::vector<copyInfo> out;
  std::set<std::string> seen;
  const std::string mine = session();
  for (const std::string& folder : foldersOf(*dir, RecoveryDir.empty())) {
    auto sets = scanFolder(folder);
    if (!sets) {
      if (folder == *dir) return std::unexpected(sets.error());
      continue;
    }
    for (const slot& s : *sets) {
      if (!s.listed() || !seen.insert(s.stem).second) continue;
      copyInfo c;
      c.id = idOfStem(s.stem);
      c.damaged = !splitAside(s.stem).second.empty();
      c.file = s.file(s.has(journalExt) ? journalExt : copyExt);
      c.written = std::max(modTime(s.file(copyExt)), modTime(s.file(journalExt)));
      const auto name = readName(s);
      if (!name) {
        // Not the user's own, or damaged: nothing in it is to be believed, so it is never
        // offered, only listed as damaged where it is the user's.
        if (!ownFile(s.file(nameExt))) continue;
        c.damaged = true;
        out.push_back(std::move(c));
        continue;
      }
      c.path = name->path;
      c.process = pidOf(name->process);
      c.started = std::chrono::system_clock::time_point(std::chrono::seconds(name->started));
      c.own = !c.damaged && folder == *dir && name->session == mine &&
              !legacyStem(splitAside(s.stem).first);
      // Another session of this very process counts as another editor too (as two stores are
      // in a test).
      c.live = !c.own && !c.damaged && processRunning(name->process);
      if (c.path.empty()) {
        // What the copy begins with, from its own file or its journal's base.
        std::string from = s.file(copyExt);
        if (s.has(journalExt)) {
          if (auto j = readHead(s.file(journalExt), 4096)) {
            if (auto h = parseHead(*j); h && h->kind == baseKind::copy) from = s.baseFile(h->gen);
          }
        }
        // The trailer is no part of the text: a file read whole ends before it.
        constexpr std::size_t headMax = 4096;
        if (auto head = ownFile(from) ? readHead(from, headMax + trailerSize)
                                      : base::Result<std::string>(std::string())) {
          head->resize(head->size() < headMax + trailerSize
                           ? head->size() - std::min(head->size(), trailerSize)
                           : headMax);
          c.firstLine = firstLineOf(*head);
        }
      }
      out.push_back(std::move(c));
    }
  }
  // The files by name, then the untitled documents; the newest first among the copies of one.
  std::stable_sort(out.begin(), out.end(), [](const copyInfo& a, const copyInfo& b) {
    if (a.path.empty() != b.path.empty()) return !a.path.empty();
    if (a.path != b.path) return a.path < b.path;
    return a.written > b.written;
  });
  return out;
}

base::Result<std::vector<std::string>> OSFiles::RecoveryFiles() {
  auto copies = RecoveryCopies();
  if (!copies) return std::unexpected(copies.error());
  std::vector<std::string> names;
  for (const copyInfo& c : *copies) {
    if (!c.damaged && !c.path.empty() && (names.empty() || names.back() != c.path)) {
      names.push_back(c.path);
    }
  }
  return names;
}

namespace {

// The set of a copy's id, in whichever folder it is.
std::optional<slot> findSet(const std::string& dir, bool byDefault, const std::string& id) {
  for (const std::string& folder : foldersOf(dir, byDefault)) {
    auto sets = scanFolder(folder);
    if (!sets) continue;
    for (slot& s : *sets) {
      if (s.listed() && idOfStem(s.stem) == id) return std::move(s);
    }
  }
  return std::nullopt;
}

base::Error noCopy(const std::string& id) {
  return base::Error{base::ErrorKind::NotExist, "there is no recovery copy " + id};
}

}  // namespace

base::Result<loadedCopy> OSFiles::LoadCopy(const std::string& id, const readProgress* told) {
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  auto s = findSet(*dir, RecoveryDir.empty(), id);
  if (!s) return std::unexpected(noCopy(id));
  const auto name = readName(*s);
  if (!name) {
    return damagedCopy("its name file cannot be read");
  }
  return readSet(*s, told);
}

base::Status OSFiles::RemoveCopy(const std::string& id) {
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  auto s = findSet(*dir, RecoveryDir.empty(), id);
  if (!s) return base::ok;
  removeSet(*s);
  return base::ok;
}

base::Result<std::string> OSFiles::SetAside(const std::string& id) {
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  auto s = findSet(*dir, RecoveryDir.empty(), id);
  if (!s) return std::unexpected(noCopy(id));
  if (!splitAside(s->stem).second.empty())
    return s->file(s->has(journalExt) ? journalExt : copyExt);
  // A stem no copy is written under, and that no other set aside has.
  std::string stem = s->stem + std::string(asideMark);
  for (int n = 2; !absent(joinPath(s->dir, stem + std::string(nameExt))); ++n)
    stem = s->stem + std::string(asideMark) + "-" + std::to_string(n);
  // The name file last: until then the set is listed under its old stem.
  std::string nameFrom;
  for (const std::string& n : s->names) {
    auto e = parseEntry(n);
    if (!e || e->temp) {
      (void)removeFile(joinPath(s->dir, n));
      continue;
    }
    if (e->ext == nameExt) {
      nameFrom = n;
      continue;
    }
    const std::string to = stem + n.substr(s->stem.size());
    if (auto st = moveFile(joinPath(s->dir, n), joinPath(s->dir, to)); !st) {
      return std::unexpected(st.error());
    }
  }
  if (!nameFrom.empty()) {
    if (auto st = moveFile(joinPath(s->dir, nameFrom),
                           joinPath(s->dir, stem + nameFrom.substr(s->stem.size())));
        !st) {
      return std::unexpected(st.error());
    }
  }
  return joinPath(s->dir, stem + std::string(s->has(journalExt) ? journalExt : copyExt));
}

bool OSFiles::SamePath(const std::string& a, const std::string& b) {
  // Copies that older editors wrote under the path as it was typed are found by the path their
  // name file holds.
  return a == b || (!a.empty() && !b.empty() && recoveryKey(a) == recoveryKey(b));
}

std::string OSFiles::UntitledName() {
  static std::atomic<int> count{0};
  const int n = ++count;
  return untitledName(session() + (n > 1 ? "-" + std::to_string(n) : ""));
}

base::Result<std::string> OSFiles::LoadRecovery(const std::string& path) {
  return LoadRecoveryTold(path, nullptr);
}

base::Result<std::string> OSFiles::LoadRecoveryTold(const std::string& path,
                                                    const readProgress& told) {
  auto p = recoveryPath(path);
  if (!p) return std::unexpected(p.error());
  // This editor's own copy, else the newest one another editor left.
  std::string id = idOfStem(p->stem);
  if (!HoldsRecovery(path)) {
    auto copies = RecoveryCopies();
    if (!copies) return std::unexpected(copies.error());
    id.clear();
    const std::string_view untitled = untitledId(path);
    for (const copyInfo& c : *copies) {
      const bool same = untitled.empty()
                            ? SamePath(c.path, p->abs)
                            : c.id == std::string(untitledPrefix) + std::string(untitled);
      if (same && !c.damaged && !c.live) {
        id = c.id;
        break;
      }
    }
    if (id.empty()) {
      return base::fail(base::ErrorKind::NotExist,
                        "open " + p->copy + ": no such file or directory");
    }
  }
  auto got = LoadCopy(id, told ? &told : nullptr);
  if (!got) return std::unexpected(got.error());
  if (got->damage)
    return base::fail(damageText(p->abs.empty() ? "an untitled document" : p->abs, *got->damage));
  return std::move(got->bytes);
}

}  // namespace editor
