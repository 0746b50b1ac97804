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

// copyInfo is one recovery copy as the store lists it.
struct copyInfo {
  // Names the copy for LoadCopy, RemoveCopy and SetAside, and for /RECOVER.
  std::string id;
  std::string path;  // the document's absolute path; empty for an untitled document
  std::chrono::system_clock::time_point written{};  // when it was last written
  std::chrono::system_clock::time_point started{};  // when the editor that wrote it started
  std::string firstLine;                            // an untitled document's, cut short
  long process = 0;                                 // the editor that wrote it, when known
  bool live = false;                                // that editor is another one, and it still runs
  bool own = false;                                 // this editor wrote it
  bool damaged = false;  // found damaged and set aside: never written to again
  std::string file;      // the copy's own file, for a user to look at
};

// loadedCopy is what LoadCopy read. A damaged copy says what is wrong with it in `damage` ("its
// copy is cut short or was changed"): when `unread` is above 0, damage cut its journal short and
// `bytes` holds the text before the changes it could not read; otherwise nothing of it can be
// used.
struct loadedCopy {
  std::string bytes;
  std::optional<std::string> damage;
  std::uint64_t unread = 0;
};

// damageText: the sentence that reports a damaged copy of the document shown as `shown`.
inline std::string damageText(std::string_view shown, std::string_view why) {
  return "The recovery copy of " + std::string(shown) + " is damaged: " + std::string(why);
}

// The name under which the copy of an untitled document is kept in place of a path: no file has
// it, since no path holds a NUL character.
std::string untitledName(std::string_view id);
// The id in such a name; empty for a path.
std::string_view untitledId(std::string_view name);
// The id of an untitled document's copy, as /RECOVER takes it: "untitled-" and the name's id.
std::string untitledCopyId(std::string_view name);

// RecoveryStore keeps the copies of unsaved changes. The operations by path deal in this editor's
// own copy of a document (a path, or an untitled document's name), and LoadRecovery also in the
// copies others left; each copy has an id, by which the copies of every editor are reached.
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
  // SamePath: the copies of the two paths are the copies of one document (a file system that
  // ignores case holds one file for both).
  virtual bool SamePath(const std::string& a, const std::string& b) { return a == b; }
  // Every copy there is, of every editor: by default the copies RecoveryFiles names, with their
  // paths as their ids.
  virtual base::Result<std::vector<copyInfo>> RecoveryCopies();
  // LoadCopy reads a copy by its id; told, when given, hears how far it has got.
  virtual base::Result<loadedCopy> LoadCopy(const std::string& id, const readProgress* told) {
    auto bytes = told ? LoadRecoveryTold(id, *told) : LoadRecovery(id);
    if (!bytes) return std::unexpected(bytes.error());
    return loadedCopy{std::move(*bytes), std::nullopt, 0};
  }
  virtual base::Status RemoveCopy(const std::string& id) { return RemoveRecovery(id); }
  // SetAside keeps a damaged copy under a name of its own, where no copy is ever written, still
  // listed; gives the file it is kept in.
  virtual base::Result<std::string> SetAside(const std::string& id) {
    (void)id;
    return std::string();
  }
  // UntitledName gives a name for the copy of a new untitled document (untitledName of an id of
  // its own), where UntitledCopies says untitled documents get copies.
  virtual bool UntitledCopies() const { return false; }
  virtual std::string UntitledName() { return {}; }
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
