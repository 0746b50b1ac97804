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
  };
}

base::Status OSFiles::SaveRecovery(const std::string& path, const std::string& data) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  if (auto made = makeDirs(*dir, 0700); !made) return made;
  // The name file first: a copy is never listed without the name it belongs to.
  if (auto named = writeNew(paths->name, paths->abs, 0600); !named) return named;
  return writeNew(paths->copy, data, 0600);
}

base::Result<std::string> OSFiles::LoadRecovery(const std::string& path) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  return ReadFile(paths->copy);
}

base::Status OSFiles::RemoveRecovery(const std::string& path) {
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  (void)removeFile(paths->name);
  auto removed = removeFile(paths->copy);
  if (!removed && removed.error().kind == base::ErrorKind::NotExist) return base::ok;
  return removed;
}

base::Result<std::vector<std::string>> OSFiles::RecoveryFiles() {
  auto dir = recoveryDir();
  if (!dir) return std::unexpected(dir.error());
  Listing listing = ReadDir(*dir);
  if (listing.err) {
    if (listing.err->kind == base::ErrorKind::NotExist) return std::vector<std::string>{};
    return std::unexpected(*listing.err);
  }
  std::vector<std::string> names;
  for (const FileEntry& e : listing.entries) {
    if (e.Dir || !e.Name.ends_with(nameSuffix)) continue;
    const std::string stem = e.Name.substr(0, e.Name.size() - nameSuffix.size());
    if (!Stat(joinPath(*dir, stem + std::string(copySuffix)))) continue;
    if (auto name = ReadFile(joinPath(*dir, e.Name))) names.push_back(std::move(*name));
  }
  return names;
}

}  // namespace editor
