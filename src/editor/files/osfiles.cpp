// The platform-neutral half of OSFiles: the recovery store. The calls into the operating system
// live in osfiles_<platform>.cpp.
#include "editor/files/osfiles.h"

#include <array>
#include <optional>
#include <random>

#include "base/sha256.h"
#include "editor/files/paths.h"

namespace editor {

base::Error notRegular(const std::string& path) {
  return base::Error{base::ErrorKind::Other, path + " is not a regular file"};
}

base::Result<std::string> OSFiles::ReadFile(const std::string& path) {
  return readRegular(path, noLimit);
}

base::Result<std::string> OSFiles::ReadFileTold(const std::string& path, const readProgress& told) {
  return readRegular(path, noLimit, true, &told);
}

namespace {

constexpr std::string_view copySuffix = ".ter";
constexpr std::string_view nameSuffix = ".path";
constexpr std::string_view ownerSuffix = ".owner";
constexpr std::string_view journalSuffix = ".jnl";
constexpr std::string_view oldSuffix = ".old";
// A name file holds one path; anything larger is not one of ours.
constexpr std::uint64_t nameLimit = 1 << 20;

std::string stemOf(std::string_view absPath) {
  static constexpr char digits[] = "0123456789abcdef";
  const base::Sha256Digest digest = base::sha256(absPath);
  std::string stem;
  for (std::size_t i = 0; i < 16; ++i) {
    stem.push_back(digits[digest[i] >> 4]);
    stem.push_back(digits[digest[i] & 15]);
  }
  return stem;
}

}  // namespace

base::Result<std::string> OSFiles::recoveryDir() const {
  if (!RecoveryDir.empty()) return RecoveryDir;
  auto cache = userCacheDir();
  if (!cache) return std::unexpected(cache.error());
  return joinPath(joinPath(*cache, "scribbly"), "recovery");
}

base::Result<OSFiles::recoveryPaths> OSFiles::recoveryPath(const std::string& path) {
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  auto abs = Abs(path);
  if (!abs) return std::unexpected(abs.error());
  const std::string stem = stemOf(*abs);
  return recoveryPaths{
      .copy = joinPath(*dir, stem + std::string(copySuffix)),
      .name = joinPath(*dir, stem + std::string(nameSuffix)),
      .abs = std::move(*abs),
      .owner = joinPath(*dir, stem + std::string(ownerSuffix)),
      .journal = joinPath(*dir, stem + std::string(journalSuffix)),
      .old = joinPath(*dir, stem + std::string(oldSuffix)),
  };
}

base::Status OSFiles::SaveRecovery(const std::string& path, const std::string& data) {
  return SaveRecoveryFrom(path, [&data](const byteSink& out) { return out(data); });
}

namespace {

// noteSuccessor tells the journal at path (if there is one) that the base `next` is about to take
// the place of its own: a copy read after the base was renamed, but before the journal that
// belongs to it followed, is then the new base alone, not a base with records that are not its.
base::Status noteSuccessor(const std::string& path, const baseId& next) {
  auto all = readRegular(path, noLimit, false);
  if (!all) {
    if (all.error().kind == base::ErrorKind::NotExist) return base::ok;
    return std::unexpected(all.error());
  }
  const auto end = journalEnd(*all);
  // A journal that cannot be read is of no use to anyone; it would only make the new base look
  // damaged.
  if (!end) return removeFile(path);
  return appendAt(path, end->size, supersedeRecord(end->head, next));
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

}  // namespace

base::Status OSFiles::writeBase(const recoveryPaths& paths, const byteSource& src, baseId& id,
                                std::uint64_t& feeds) {
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  if (auto made = makeDirs(*dir, 0700); !made) return made;
  // Before anything private goes in: a folder made by someone else, or opened up, is not used.
  if (auto secured = secureFolder(*dir); !secured) return secured;
  // The name file first: a copy is never listed without the name it belongs to.
  if (auto named = writeNew(paths.name, paths.abs, 0600); !named) return named;
  std::optional<base::Error> noteFailed;
  const byteSource hashed = [&](const byteSink& out) {
    baseHasher h;
    if (!src([&](std::string_view block) {
          h.add(block);
          return out(block);
        })) {
      return false;
    }
    id = h.finish();
    feeds = h.lineFeeds();
    if (auto noted = noteSuccessor(paths.journal, id); !noted) {
      noteFailed = noted.error();
      return false;
    }
    return true;
  };
  auto copied = writeNewFrom(paths.copy, hashed, 0600);
  if (!copied && noteFailed) return std::unexpected(*noteFailed);
  return copied;
}

base::Status OSFiles::SaveRecoveryFrom(const std::string& path, const byteSource& src) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  baseId id;
  std::uint64_t feeds = 0;
  if (auto st = writeBase(*paths, src, id, feeds); !st) return st;
  // A whole copy needs no journal; one left from a large document's copy was told of this one.
  if (auto gone = removeFile(paths->journal);
      !gone && gone.error().kind != base::ErrorKind::NotExist) {
    return gone;
  }
  // The owner last: until it is written, a copy that replaced another editor's still counts as
  // that editor's, which can only keep it from being removed.
  return writeNew(paths->owner, processMark(), 0600);
}

base::Result<RecoveryJournal::started> OSFiles::SaveRecoveryBase(const std::string& path,
                                                                 const byteSource& src,
                                                                 const format& fmt,
                                                                 std::uint64_t lines) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  baseId id;
  std::uint64_t feeds = 0;
  if (auto st = writeBase(*paths, src, id, feeds); !st) return std::unexpected(st.error());
  started s;
  s.head = {.base = id, .nonce = randomNonce(), .fmt = fmt, .lines = lines};
  if (journalSafe(lines, feeds, fmt)) {
    const std::string head = encodeHead(s.head);
    if (auto st = writeNew(paths->journal, head, 0600); !st) return std::unexpected(st.error());
    s.size = head.size();
    s.journaled = true;
  } else if (auto gone = removeFile(paths->journal);
             !gone && gone.error().kind != base::ErrorKind::NotExist) {
    return std::unexpected(gone.error());
  }
  if (auto st = writeNew(paths->owner, processMark(), 0600); !st) {
    return std::unexpected(st.error());
  }
  return s;
}

base::Result<std::uint64_t> OSFiles::AppendRecovery(const std::string& path,
                                                    const journalHead& head, std::uint64_t size,
                                                    std::string_view record) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  // Only to this editor's own journal: another editor's records after ours would be lost.
  auto got = readHead(paths->journal, headSize);
  if (!got) return std::unexpected(got.error());
  if (*got != encodeHead(head)) return base::fail("the copy of " + path + " was replaced");
  if (auto st = appendAt(paths->journal, size, record); !st) return std::unexpected(st.error());
  return size + record.size();
}

bool OSFiles::HoldsRecovery(const std::string& path) {
  auto paths = recoveryPath(path);
  if (!paths) return true;
  auto owner = readRegular(paths->owner, nameLimit, false);
  if (!owner) return owner.error().kind != base::ErrorKind::NotExist;
  if (*owner != processMark()) return false;
  auto info = Stat(paths->copy);
  return info || info.error().kind != base::ErrorKind::NotExist;
}

base::Result<std::string> OSFiles::LoadRecovery(const std::string& path) {
  return loadRecovery(path, nullptr);
}

base::Result<std::string> OSFiles::LoadRecoveryTold(const std::string& path,
                                                    const readProgress& told) {
  return loadRecovery(path, &told);
}

base::Result<std::string> OSFiles::loadRecovery(const std::string& path, const readProgress* told) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  // Not through a link: nothing that someone put in the folder is read in its place.
  auto copy = readRegular(paths->copy, noLimit, false, told);
  if (!copy) return copy;
  // A large document's copy is a base and the journal of what changed since: the base alone
  // would be an older text.
  auto journal = readRegular(paths->journal, noLimit, false);
  if (!journal) {
    if (journal.error().kind == base::ErrorKind::NotExist) return copy;
    return std::unexpected(journal.error());
  }
  return replayJournal(*copy, *journal, paths->abs);
}

base::Status OSFiles::RemoveRecovery(const std::string& path) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  // A copy that another running editor wrote last is its unsaved work, whoever asks.
  if (auto owner = readRegular(paths->owner, nameLimit, false);
      owner && *owner != processMark() && processRunning(*owner)) {
    return base::ok;
  }
  (void)removeFile(paths->name);
  (void)removeFile(paths->owner);
  auto removed = removeFile(paths->copy);
  // After the copy: a journal alone is never offered, a base alone would be an older text.
  (void)removeFile(paths->journal);
  if (!removed && removed.error().kind == base::ErrorKind::NotExist) return base::ok;
  return removed;
}

base::Result<std::vector<std::string>> OSFiles::RecoveryFiles() {
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  Listing listing = ReadDir(*dir);
  if (listing.err) {
    // Only a folder that is not there means no copies; one that cannot be listed (the cache path
    // is a file, the folder is closed to the user) hides copies that may well exist.
    if (listing.err->kind == base::ErrorKind::NotExist && absent(*dir)) {
      return std::vector<std::string>{};
    }
    return std::unexpected(*listing.err);
  }
  std::vector<std::string> names;
  for (const FileEntry& e : listing.entries) {
    if (e.Dir || !e.Name.ends_with(nameSuffix)) continue;
    const std::string stem = e.Name.substr(0, e.Name.size() - nameSuffix.size());
    if (!plainFile(joinPath(*dir, stem + std::string(copySuffix)))) continue;
    if (auto name = readRegular(joinPath(*dir, e.Name), nameLimit, false)) {
      names.push_back(std::move(*name));
    }
  }
  return names;
}

}  // namespace editor
