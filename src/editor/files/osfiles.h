// OSFiles is the editor's Files on the operating system's file system. Every write is a safe
// replace: the data goes to a new temporary file beside the target, reaches stable storage, and
// is moved over the target by one rename, so a failed save leaves the old file as it was.
//
// Errors come back as the operating system gave them, with the operation and the path in their
// text; ErrorKind tells "does not exist" and "permission denied" apart from the rest.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "editor/files/files.h"

namespace editor {

// A plain value without other state: copies are interchangeable, and each call stands alone.
class OSFiles final : public Files, public Stater, public RecoveryStore {
 public:
  OSFiles() = default;
  explicit OSFiles(std::string recoveryDir) : RecoveryDir(std::move(recoveryDir)) {}

  // The folder of the recovery copies; empty for scribbly/recovery in the user's cache folder.
  std::string RecoveryDir;

  // Absolute, resolved against the current folder, without "." or ".." elements or doubled
  // separators. Symbolic links are left as they are.
  base::Result<std::string> Abs(const std::string& path) override;
  // The drive names whose root answers ("C:"); empty where there are no drive letters.
  std::vector<std::string> Drives() override;
  // Entries sorted by name, byte order; a link to a folder counts as a folder.
  Listing ReadDir(const std::string& dir) override;
  base::Result<std::string> ReadFile(const std::string& path) override;
  // Replaces the file through writeNew. A symbolic link is followed, so the file it points to is
  // replaced and the link stays; an existing file keeps its permission bits, a new one gets 0666
  // less the creation mask. Anything but a regular file at the path is refused before writing.
  base::Status WriteFile(const std::string& path, const std::string& data) override;
  base::Result<FileInfo> Stat(const std::string& path) override;

  base::Result<std::string> LoadRecovery(const std::string& path) override;
  base::Result<std::vector<std::string>> RecoveryFiles() override;
  base::Status RemoveRecovery(const std::string& path) override;
  base::Status SaveRecovery(const std::string& path, const std::string& data) override;

  // Where the recovery copy of a document lives: the copy (.ter), the name file (.path) holding
  // the document's absolute path, and that absolute path. Both files are named by the first 16
  // bytes of the SHA-256 of the absolute path, in hexadecimal.
  struct recoveryPaths {
    std::string copy;
    std::string name;
    std::string abs;
  };
  base::Result<recoveryPaths> recoveryPath(const std::string& path);

 private:
  base::Result<std::string> recoveryDir() const;
};

// writeNew writes data to path by a safe replace and gives the file exactly the permission bits
// perm (no creation mask applied). The temporary file is "." + base name + ".scribbly-" + digits
// in the path's own folder, created exclusively for the owner alone; on any failure it is removed
// and the file at path is untouched. The folder must exist; path must not be a symbolic link that
// is meant to stay (the rename replaces whatever entry is there).
base::Status writeNew(const std::string& path, std::string_view data, unsigned perm);

// tempName is the name of the temporary file that a save of the file named base writes first:
// "." + base + ".scribbly-" + a random number. Where that would pass the 255 bytes a file name
// may hold, base is cut short (at the start of a character) so that a file with a long name can
// still be saved.
std::string tempName(std::string_view base);

// makeDirs creates the folder and any missing parents with the permission bits perm (less the
// creation mask); a folder that exists already is fine.
base::Status makeDirs(const std::string& path, unsigned perm);

// removeFile deletes one file.
base::Status removeFile(const std::string& path);

// joinPath puts a folder and a name together with the platform's separator.
std::string joinPath(std::string_view dir, std::string_view name);

// userCacheDir is the user's cache folder: $XDG_CACHE_HOME, else ~/.cache.
base::Result<std::string> userCacheDir();

// describe is the user's wording of a file error: "Path not found", "Permission denied", or the
// error's own text.
std::string describe(const base::Error& err);

}  // namespace editor
