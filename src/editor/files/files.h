// The editor never calls the file system itself: everything it reads, writes or lists goes through
// Files, so the editor logic runs unchanged against the operating system or an in-memory stand-in.
// Stater, SlashNamer, HomeFinder and RecoveryStore are optional; the editor asks with dynamic_cast
// whether its Files object also offers them, and turns the dependent feature off when it does not.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "editor/core/format.h"

namespace editor {

struct FileEntry {
  std::string Name;  // the entry's own name, without a folder part
  bool Dir = false;  // a folder, or a symbolic link to one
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

// HomeFinder knows users' home folders, for names typed as "~/notes" or "~user/notes": Home("")
// is the folder of the user running the editor, Home(user) that of the user so named. Without it
// a "~" is a character of a name like any other.
class HomeFinder {
 public:
  virtual ~HomeFinder() = default;
  virtual base::Result<std::string> Home(const std::string& user) = 0;
};

// readProgress is told, as a file is read, how many of its bytes are in so far and how many it
// holds; it answers false to stop the reading.
using readProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// RecoveryStore keeps the copies of unsaved changes, one per document path.
class RecoveryStore {
 public:
  virtual ~RecoveryStore() = default;
  // Fails with ErrorKind::NotExist when there is no copy.
  virtual base::Result<std::string> LoadRecovery(const std::string& path) = 0;
  virtual base::Result<std::vector<std::string>> RecoveryFiles() = 0;
  virtual base::Status RemoveRecovery(const std::string& path) = 0;
  virtual base::Status SaveRecovery(const std::string& path, const std::string& data) = 0;
  // LoadRecoveryTold is LoadRecovery telling `told` how far it has got, for a store that can.
  virtual base::Result<std::string> LoadRecoveryTold(const std::string& path,
                                                     const readProgress& told) {
    (void)told;
    return LoadRecovery(path);
  }
  // HoldsRecovery: the copy of path is there and this process wrote it last. A store that cannot
  // tell answers true. RemoveRecovery leaves a copy that another running editor holds.
  virtual bool HoldsRecovery(const std::string& path) {
    (void)path;
    return true;
  }
};

// PacedReader reads a file as ReadFile does, telling `told` how far it has got, so that the
// editor can show the progress of a large file and stop it at the user's word. A read that told
// stopped fails, and nothing of it is kept.
class PacedReader {
 public:
  virtual ~PacedReader() = default;
  virtual base::Result<std::string> ReadFileTold(const std::string& path,
                                                 const readProgress& told) = 0;
};

// byteSink takes a file's bytes block by block, in order; it answers false to stop the writing
// (its own error is kept by whoever made it).
using byteSink = std::function<bool(std::string_view)>;
// byteSource writes a whole file's bytes into the sink it is given and answers false when the
// sink refused a block. It may be called more than once, giving the same bytes each time.
using byteSource = std::function<bool(const byteSink&)>;

// saveNotes is what a writer tells of one save beyond its success.
struct saveNotes {
  // What the file had that the saved one could not keep, in the user's words, each to follow
  // "its" ("owner", "setuid bit", "user.origin"); empty when it kept everything.
  std::vector<std::string> dropped;
  // A write over the file in place failed part-way: until a later save succeeds, the recovery
  // copy (which holds the text) is all that is sure, and must not be removed.
  bool copyHeld = false;
};

// StreamWriter writes files and recovery copies as they are produced, block by block, so that a
// large document is never held twice in memory: once as lines, once as the file's bytes.
class StreamWriter {
 public:
  virtual ~StreamWriter() = default;
  virtual base::Status WriteFileFrom(const std::string& path, const byteSource& src) = 0;
  virtual base::Status SaveRecoveryFrom(const std::string& path, const byteSource& src) = 0;
  // WriteFileNoted is WriteFileFrom telling what it could not keep; a writer that keeps
  // everything tells nothing.
  virtual base::Status WriteFileNoted(const std::string& path, const byteSource& src,
                                      saveNotes& notes) {
    notes = {};
    return WriteFileFrom(path, src);
  }
};

}  // namespace editor
