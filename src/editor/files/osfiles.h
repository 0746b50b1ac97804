// OSFiles is the editor's Files on the operating system's file system. Every write is a safe
// replace: the data goes to a new temporary file beside the target, reaches stable storage, and
// is moved over the target by one rename, so a failed save leaves the old file as it was.
//
// Errors come back as the operating system gave them, with the operation and the path in their
// text; ErrorKind tells "does not exist" and "permission denied" apart from the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "editor/files/files.h"
#include "editor/files/journal.h"

namespace editor {

// A plain value without other state: copies are interchangeable, and each call stands alone.
class OSFiles final : public Files,
                      public Stater,
                      public RecoveryStore,
                      public StreamWriter,
                      public RecoveryJournal,
                      public PacedReader,
                      public HomeFinder {
 public:
  OSFiles() = default;
  explicit OSFiles(std::string recoveryDir) : RecoveryDir(std::move(recoveryDir)) {}

  // The folder of the recovery copies; empty for scribbly/recovery in the user's state folder
  // (recoveryFolder), where the copies in the old folder in the cache are moved when first used.
  std::string RecoveryDir;

  // Absolute, resolved against the current folder, without "." or ".." elements or doubled
  // separators. Symbolic links are left as they are.
  base::Result<std::string> Abs(const std::string& path) override;
  // The drive names whose root answers ("C:"); empty where there are no drive letters.
  std::vector<std::string> Drives() override;
  // Entries sorted by name, byte order; a link to a folder counts as a folder.
  Listing ReadDir(const std::string& dir) override;
  base::Result<std::string> ReadFile(const std::string& path) override;
  base::Result<std::string> ReadFileTold(const std::string& path,
                                         const readProgress& told) override;
  // Replaces the file through writeNew. A symbolic link is followed, so the file it points to is
  // replaced and the link stays; an existing file keeps its permission bits, a new one gets 0666
  // less the creation mask. Anything but a regular file at the path is refused before writing.
  //
  // The new file gets what the old one had: owner and group where the system lets it, the
  // permission bits (setuid, setgid and sticky too when the owner is kept), the access control
  // list and every extended attribute this user may read and set.
  //
  // Where the safe replace cannot keep the file as it was (it belongs to another user, whom only
  // the superuser can give the new file; it has other names, hard links, that a new file would
  // leave with the old text; it is a mount point, which cannot be renamed over; it has an
  // attribute that this user cannot give a new file; or its folder does not let it be renamed
  // over), the new text is written over the old in place instead, but only once a recovery copy
  // holds it and a copy of the old bytes is kept beside it: a write that fails part-way puts the
  // old bytes back. What neither way could keep is told in the notes.
  //
  // On Windows the replace is ReplaceFileW, which keeps the access control list, the alternate
  // data streams, the attributes, the creation time and the file's identity; the owner is given
  // where this user may. A file with hard links, one whose owner the new file cannot have, or one
  // that ReplaceFileW cannot have (another program holds it open without letting it be renamed,
  // the folder takes no new files) is written in place the same way. A read-only file is written
  // with its mark lifted for the write and put back (the editor asks before Save As does it).
  base::Status WriteFile(const std::string& path, const std::string& data) override;
  base::Status WriteFileFrom(const std::string& path, const byteSource& src) override;
  base::Status WriteFileNoted(const std::string& path, const byteSource& src,
                              saveNotes& notes) override;
  base::Result<FileInfo> Stat(const std::string& path) override;
  // On POSIX systems: $HOME when it holds an absolute path, else the password database's entry
  // of the user running the editor; a user named (in the portable characters of user names
  // alone) by the password database. Windows names no home folders with "~": it always fails.
  base::Result<std::string> Home(const std::string& user) override;

  // The recovery store (recovery_copy_store.cpp). Each editor keeps its copies apart from every
  // other editor's, under a session id of its own, so that two editors on one file never write
  // over each other's copy; the operations by path deal in this editor's own copies.
  base::Result<std::string> LoadRecovery(const std::string& path) override;
  base::Result<std::string> LoadRecoveryTold(const std::string& path,
                                             const readProgress& told) override;
  base::Result<std::vector<std::string>> RecoveryFiles() override;
  base::Status RemoveRecovery(const std::string& path) override;
  base::Status SaveRecovery(const std::string& path, const std::string& data) override;
  base::Status SaveRecoveryFrom(const std::string& path, const byteSource& src) override;
  bool HoldsRecovery(const std::string& path) override;
  // Paths whose copies are one (recoveryKey): on Windows, the same file in any case, or by its
  // short name.
  bool SamePath(const std::string& a, const std::string& b) override;
  base::Result<std::vector<copyInfo>> RecoveryCopies() override;
  base::Result<loadedCopy> LoadCopy(const std::string& id, const readProgress* told) override;
  base::Status RemoveCopy(const std::string& id) override;
  base::Result<std::string> SetAside(const std::string& id) override;
  bool UntitledCopies() const override { return true; }
  std::string UntitledName() override;
  base::Result<std::optional<journalHead>> WriteRecoveryBase(const std::string& path,
                                                             const byteSource& src,
                                                             const format& fmt,
                                                             std::uint64_t lines) override;
  base::Result<std::uint64_t> StartRecovery(const std::string& path, const journalHead& head,
                                            std::string_view first) override;
  base::Result<std::uint64_t> AppendRecovery(const std::string& path, const journalHead& head,
                                             std::uint64_t size, std::string_view record) override;

  // This editor's session among the copies of the folder; empty for the process's own, made at
  // random when first needed. (Tests give two stores two sessions to be two editors.)
  std::string Session;
  // What the name files say of the editor that wrote the copies (processMark); empty for this
  // process. (Tests name one that has ended, to leave copies as a killed editor does.)
  std::string Process;

  // Where this editor's recovery copy of a document lives: the files are named by a stem, the
  // first 16 bytes of the SHA-256 of the absolute path (its recoveryKey) in hexadecimal and the
  // session id.
  struct recoveryPaths {
    std::string copy;     // the whole copy (.ter)
    std::string name;     // the name file (.path): the document's path and whose copy it is
    std::string abs;      // the document's absolute path; empty for an untitled document
    std::string journal;  // the journal of a copy kept as a base and its changes (.jnl)
    std::string old;      // the file's old bytes while a save writes over it in place (.old)
    std::string dir;      // the recovery folder
    std::string stem;
  };
  base::Result<recoveryPaths> recoveryPath(const std::string& path);

 private:
  base::Result<std::string> recoveryDir() const;
  std::string session() const;
  // writeInPlace writes src over the file at target (path as the caller named it) in place.
  base::Status writeInPlace(const std::string& path, const std::string& target,
                            const byteSource& src, saveNotes& notes);
};

// readRegular reads a whole regular file of at most limit bytes. Anything else at the path (a
// folder, a device, a named pipe, a socket, or a link to one) is refused with "%s is not a regular
// file" before a byte is read, so that no read blocks or goes on without end.
// With follow false, a symbolic link at the path is refused like any other irregular file.
// told, when given, hears how far the read has got every few megabytes, and may stop it.
base::Result<std::string> readRegular(const std::string& path, std::uint64_t limit,
                                      bool follow = true, const readProgress* told = nullptr);
inline constexpr std::uint64_t noLimit = ~std::uint64_t{0};

// notRegular is the error for a path that holds something other than a regular file.
base::Error notRegular(const std::string& path);

// writeNew writes data to path by a safe replace and gives the file exactly the permission bits
// perm (no creation mask applied). The temporary file is "." + base name + ".scribbly-" + digits
// in the path's own folder, created exclusively for the owner alone; on any failure it is removed
// and the file at path is untouched. The folder must exist; path must not be a symbolic link that
// is meant to stay (the rename replaces whatever entry is there).
base::Status writeNew(const std::string& path, std::string_view data, unsigned perm);
base::Status writeNewFrom(const std::string& path, const byteSource& src, unsigned perm);

// absent: nothing at all is at the path (as opposed to a path that cannot be reached, such as one
// that passes through a regular file).
bool absent(const std::string& path);

// plainFile: a regular file is at the path itself (a link there is not followed).
bool plainFile(const std::string& path);

// processMark names this running process so that another process can tell later whether it still
// runs (a process number alone may be reused); processRunning answers that for a mark.
std::string processMark();
bool processRunning(std::string_view mark);

// readHead reads at most the first n bytes of a regular file (a link is not followed).
base::Result<std::string> readHead(const std::string& path, std::size_t n);
// appendAt writes data into the existing file at path from byte `at` on, after dropping whatever
// lay past `at`, and waits until it is on stable storage. A file shorter than `at` is refused.
base::Status appendAt(const std::string& path, std::uint64_t at, std::string_view data);

// removeFile deletes one file.
base::Status removeFile(const std::string& path);

}  // namespace editor
