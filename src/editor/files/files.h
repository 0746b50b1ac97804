// The editor never calls the file system itself: everything it reads, writes or lists goes through
// Files, so the editor logic runs unchanged against the operating system or an in-memory stand-in.
// Stater, SlashNamer and RecoveryStore are optional; the editor asks with dynamic_cast whether its
// Files object also offers them, and turns the dependent feature off when it does not.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace editor {

struct FileEntry {
  std::string Name;  // the entry's own name, without a folder part
  bool Dir = false;  // a folder, or a symbolic link to one
};

struct FileInfo {
  std::int64_t Size = 0;
  std::chrono::system_clock::time_point ModTime{};

  friend bool operator==(const FileInfo&, const FileInfo&) = default;
};

class Files {
 public:
  virtual ~Files() = default;
  virtual base::Result<std::string> Abs(const std::string& path) = 0;
  virtual std::vector<std::string> Drives() = 0;
  // A listing that fails part-way returns the entries read so far beside the error.
  struct Listing {
    std::vector<FileEntry> entries;
    std::optional<base::Error> err;
  };
  virtual Listing ReadDir(const std::string& dir) = 0;
  virtual base::Result<std::string> ReadFile(const std::string& path) = 0;
  virtual base::Status WriteFile(const std::string& path, const std::string& data) = 0;
};

// Stater notes file sizes and times; without it the question about a file changed on disk is
// never asked.
class Stater {
 public:
  virtual ~Stater() = default;
  virtual base::Result<FileInfo> Stat(const std::string& path) = 0;
};

// SlashNamer answers true when the names its Files deals in use "/" as their only separator and
// a leading "/" as their root, whatever the platform.
class SlashNamer {
 public:
  virtual ~SlashNamer() = default;
  virtual bool SlashNames() = 0;
};

// RecoveryStore keeps the copies of unsaved changes, one per document path.
class RecoveryStore {
 public:
  virtual ~RecoveryStore() = default;
  // Fails with ErrorKind::NotExist when there is no copy.
  virtual base::Result<std::string> LoadRecovery(const std::string& path) = 0;
  virtual base::Result<std::vector<std::string>> RecoveryFiles() = 0;
  virtual base::Status RemoveRecovery(const std::string& path) = 0;
  virtual base::Status SaveRecovery(const std::string& path, const std::string& data) = 0;
};

}  // namespace editor
