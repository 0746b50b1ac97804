/*
 * Keeps files and folders in one sorted map from absolute path to node, and recovery copies in a
 * second map beside it. Paths pass through key() before a lookup, so relative and absolute
 * spellings of a name meet at the same entry. Changes to nodes take their times from a counter
 * instead of the real clock, which makes them repeatable. Reads and writes check the faults a test
 * has set before they touch any data.
 */
#include "support/mem_files.h"

#include <chrono>

#include "editor/files/names.h"

namespace testsupport {

using base::ErrorKind;
using editor::pathRules;

MemFiles::MemFiles(std::string cwd) : cwd_(std::move(cwd)) {
  nodes_["/"] = {true, {}, 0};
  mkdir(cwd_);
}

std::string MemFiles::key(const std::string& path) const {
  // Untitled names are not paths: joining them to the current folder would change the name a copy
  // is stored under.
  if (!editor::untitledId(path).empty()) return path;
  return editor::pathClean(editor::pathIsAbs(path, pathRules::slash)
                               ? path
                               : editor::pathJoin(cwd_, path, pathRules::slash),
                           pathRules::slash);
}

void MemFiles::store(const std::string& abs, std::string data) {
  node& n = nodes_[abs];
  n.dir = false;
  n.data = std::move(data);
  // Each store moves the clock on, so even rewriting the same bytes gives a new time. With the
  // default folder, the constructor uses 1001 and 1002, and the first file put there gets 1003.
  n.time = ++clock_;
}

void MemFiles::put(const std::string& path, const std::string& bytes) {
  const std::string k = key(path);
  mkdir(editor::pathDir(k, pathRules::slash));
  store(k, bytes);
}

void MemFiles::mkdir(const std::string& path) {
  std::string k = key(path);
  // Climbs from the deepest name to the first one that exists, adding what is missing; nodes
  // already there keep their contents and times.
  while (!nodes_.contains(k)) {
    nodes_[k] = {true, {}, ++clock_};
    k = editor::pathDir(k, pathRules::slash);
  }
}

void MemFiles::remove(const std::string& path) {
  const std::string k = key(path);
  // The trailing slash limits the match to what lies inside: removing "/a" takes "/a/b" but leaves
  // "/ab".
  const std::string below = k == "/" ? k : k + "/";
  std::erase_if(nodes_,
                [&](const auto& kv) { return kv.first == k || kv.first.starts_with(below); });
}

bool MemFiles::has(const std::string& path) const {
  return nodes_.contains(key(path));
}

std::string MemFiles::get(const std::string& path) const {
  auto it = nodes_.find(key(path));
  return it == nodes_.end() ? std::string() : it->second.data;
}

base::Result<std::string> MemFiles::Abs(const std::string& path) {
  if (absFails) return base::fail("getwd: no current folder");
  return key(path);
}

editor::Files::Listing MemFiles::ReadDir(const std::string& dir) {
  const std::string k = key(dir);
  auto it = nodes_.find(k);
  if (it == nodes_.end())
    return {{}, base::Error{ErrorKind::NotExist, "open " + dir + ": no such file or directory"}};
  if (!it->second.dir)
    return {{}, base::Error{ErrorKind::Other, "readdir " + dir + ": not a directory"}};
  if (denied.contains(k))
    return {{}, base::Error{ErrorKind::Permission, "open " + dir + ": permission denied"}};
  Listing out;
  const std::string prefix = k == "/" ? k : k + "/";
  // Sorted keys put everything below the folder in one run, and upper_bound skips the root's own
  // key when the prefix is "/".
  for (auto c = nodes_.upper_bound(prefix); c != nodes_.end() && c->first.starts_with(prefix);
       ++c) {
    const std::string rest = c->first.substr(prefix.size());
    // Only direct children are listed: for "/home", "user" stays and "user/a.txt" is passed over.
    if (rest.empty() || rest.find('/') != std::string::npos) continue;
    out.entries.push_back({rest, c->second.dir});
  }
  return out;
}

base::Result<std::string> MemFiles::ReadFile(const std::string& path) {
  ++reads;
  const std::string k = key(path);
  auto it = nodes_.find(k);
  if (it == nodes_.end())
    return base::fail(ErrorKind::NotExist, "open " + path + ": no such file or directory");
  if (denied.contains(k))
    return base::fail(ErrorKind::Permission, "open " + path + ": permission denied");
  if (it->second.dir) return base::fail("read " + path + ": is a directory");
  return it->second.data;
}

base::Status MemFiles::WriteFile(const std::string& path, const std::string& data) {
  const std::string k = key(path);
  // A fault set for this path wins over the other checks. Every failure returns before store, so
  // the old bytes, the time and the writes count stay as they were.
  if (auto f = failWrites.find(k); f != failWrites.end()) return base::fail(f->second);
  if (denied.contains(k))
    return base::fail(ErrorKind::Permission, "open " + path + ": permission denied");
  auto it = nodes_.find(k);
  if (it != nodes_.end() && it->second.dir) return base::fail(path + " is not a regular file");
  // Unlike put, a write does not create missing folders.
  auto parent = nodes_.find(editor::pathDir(k, pathRules::slash));
  if (parent == nodes_.end() || !parent->second.dir) {
    return base::fail(ErrorKind::NotExist, "open " + path + ": no such file or directory");
  }
  store(k, data);
  ++writes;
  return base::ok;
}

base::Result<editor::FileInfo> MemFiles::Stat(const std::string& path) {
  auto it = nodes_.find(key(path));
  if (it == nodes_.end())
    return base::fail(ErrorKind::NotExist, "stat " + path + ": no such file or directory");
  editor::FileInfo info;
  info.Size = static_cast<std::int64_t>(it->second.data.size());
  // One clock tick counts as one whole second, so two successive stores never share a time.
  info.ModTime = std::chrono::system_clock::time_point(std::chrono::seconds(it->second.time));
  info.Regular = !it->second.dir;
  // Denied paths are not checked here: a file that cannot be read still gives its size and time.
  info.ReadOnly = readOnly.contains(key(path));
  return info;
}

base::Result<std::string> MemFiles::LoadRecovery(const std::string& path) {
  auto it = copies.find(key(path));
  if (it == copies.end())
    return base::fail(ErrorKind::NotExist, "open copy of " + path + ": no such file or directory");
  return it->second;
}

base::Result<std::vector<std::string>> MemFiles::RecoveryFiles() {
  std::vector<std::string> out;
  for (const auto& kv : copies)
    out.push_back(kv.first);
  return out;
}

base::Result<std::vector<editor::copyInfo>> MemFiles::RecoveryCopies() {
  std::vector<editor::copyInfo> out;
  for (const auto& kv : copies) {
    editor::copyInfo c;
    const bool untitled = !editor::untitledId(kv.first).empty();
    c.id = untitled ? editor::untitledCopyId(kv.first) : kv.first;
    // An untitled copy has no document path, so its path is left unset and only the id names it.
    if (!untitled) c.path = kv.first;
    out.push_back(std::move(c));
  }
  return out;
}

// Undoes the id that RecoveryCopies gives an untitled copy. Other ids are absolute paths, which
// start with "/" and so cannot be mistaken for the "untitled-" form.
std::string MemFiles::nameOf(const std::string& id) const {
  constexpr std::string_view mark = "untitled-";
  if (!id.starts_with(mark)) return id;
  return editor::untitledName(id.substr(mark.size()));
}

base::Result<editor::loadedCopy> MemFiles::LoadCopy(const std::string& id,
                                                    const editor::readProgress* told) {
  auto bytes = told ? LoadRecoveryTold(nameOf(id), *told) : LoadRecovery(nameOf(id));
  if (!bytes) return std::unexpected(bytes.error());
  return editor::loadedCopy{std::move(*bytes), std::nullopt, 0};
}

base::Status MemFiles::RemoveCopy(const std::string& id) {
  return RemoveRecovery(nameOf(id));
}

std::string MemFiles::UntitledName() {
  return editor::untitledName("mem" + std::to_string(++untitledCount));
}

base::Status MemFiles::RemoveRecovery(const std::string& path) {
  // Erasing a copy that does not exist also succeeds.
  copies.erase(key(path));
  return base::ok;
}

base::Status MemFiles::SaveRecovery(const std::string& path, const std::string& data) {
  // A failed save leaves the earlier copy in place and is not counted.
  if (copyFails) return base::fail(*copyFails);
  copies[key(path)] = data;
  ++copyWrites;
  return base::ok;
}

}  // namespace testsupport
