// The platform-neutral half of OSFiles: the recovery store and the wording of errors. The calls
// into the operating system live in osfiles_<platform>.cpp.
#include "editor/files/osfiles.h"

#include <random>

#include "base/sha256.h"

namespace editor {

std::string tempName(std::string_view base) {
  thread_local std::mt19937 rng(std::random_device{}());
  const std::string tail = ".scribbly-" + std::to_string(rng());
  constexpr std::size_t nameMax = 255;
  std::size_t keep = std::min(base.size(), nameMax - 1 - tail.size());
  // Back to the start of a UTF-8 sequence, so that no half character is left.
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
    --keep;
  std::string name = ".";
  name.append(base.substr(0, keep));
  return name + tail;
}

base::Error notRegular(const std::string& path) {
  return base::Error{base::ErrorKind::Other, path + " is not a regular file"};
}

base::Result<std::string> OSFiles::ReadFile(const std::string& path) {
  return readRegular(path, noLimit);
}

base::Result<std::string> OSFiles::ReadFileTold(const std::string& path,
                                                const readProgress& told) {
  return readRegular(path, noLimit, true, &told);
}

bool isTempOf(std::string_view entry, std::string_view base) {
  constexpr std::string_view mark = ".scribbly-";
  const std::size_t at = entry.rfind(mark);
  if (at == std::string_view::npos || !entry.starts_with('.')) return false;
  const std::string_view digits = entry.substr(at + mark.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  const std::string_view named = entry.substr(1, at - 1);
  // A long name is cut short in its temporary name (tempName).
  return named == base || (entry.size() >= 240 && !named.empty() && base.starts_with(named));
}

std::string describe(const base::Error& err) {
  switch (err.kind) {
    case base::ErrorKind::NotExist:
      return "Path not found";
    case base::ErrorKind::Permission:
      return "Permission denied";
    default:
      return err.text;
  }
}

namespace {

constexpr std::string_view copySuffix = ".ter";
constexpr std::string_view nameSuffix = ".path";
constexpr std::string_view ownerSuffix = ".owner";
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
  };
}

base::Status OSFiles::SaveRecovery(const std::string& path, const std::string& data) {
  return SaveRecoveryFrom(path, [&data](const byteSink& out) { return out(data); });
}

base::Status OSFiles::SaveRecoveryFrom(const std::string& path, const byteSource& src) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  if (auto made = makeDirs(*dir, 0700); !made) return made;
  // Before anything private goes in: a folder made by someone else, or opened up, is not used.
  if (auto secured = secureFolder(*dir); !secured) return secured;
  // The name file first: a copy is never listed without the name it belongs to. The owner last:
  // until it is written, a copy that replaced another editor's still counts as that editor's,
  // which can only keep it from being removed.
  if (auto named = writeNew(paths->name, paths->abs, 0600); !named) return named;
  if (auto copied = writeNewFrom(paths->copy, src, 0600); !copied) return copied;
  return writeNew(paths->owner, processMark(), 0600);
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
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  // Not through a link: nothing that someone put in the folder is read in its place.
  return readRegular(paths->copy, noLimit, false);
}

base::Result<std::string> OSFiles::LoadRecoveryTold(const std::string& path,
                                                    const readProgress& told) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  return readRegular(paths->copy, noLimit, false, &told);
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
