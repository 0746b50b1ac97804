// The recovery store's calls into POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "editor/files/oserror.h"
#include "editor/files/osfiles.h"
#include "editor/files/recovery_copy_os.h"

namespace editor {

// Answers the store's questions about paths, owners and times with lstat, which looks at a link
// itself and not at what it points to, and moves files by hard link, or by copying where no link
// can be made. Names that differ in case stay different keys here, as the path is returned
// unchanged.
std::string recoveryKey(const std::string& abs) {
  return abs;
}

base::Status ownFolder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return failOS("stat", path);
  // lstat never reports a link as a folder, so the next check would refuse it too; this one only
  // gives the clearer message.
  if (S_ISLNK(st.st_mode)) {
    return base::fail(path + ": a symbolic link, not followed");
  }
  if (!S_ISDIR(st.st_mode)) return base::fail(path + " is not a folder");
  if (st.st_uid != ::geteuid()) {
    return base::fail("the folder " + path + " belongs to another user");
  }
  return base::ok;
}

bool ownFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

std::chrono::system_clock::time_point modTime(const std::string& path) {
  using namespace std::chrono;
  struct stat st;
  // The epoch stands for an unknown time, so in RecoveryCopies' std::max a missing copy or journal
  // loses to the one that exists.
  if (::lstat(path.c_str(), &st) != 0) return {};
  return system_clock::time_point(duration_cast<system_clock::duration>(
      seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
}

base::Status moveFile(const std::string& from, const std::string& to) {
  // A link made and the old name removed: unlike rename, it never replaces what is at `to`.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) return failOS("remove", from);
    return base::ok;
  }
  // Only a link across file systems or one the file system does not support goes on to copying; a
  // name already taken gives EEXIST and fails here.
  if (errno != EXDEV && errno != EPERM && errno != ENOTSUP) return failOS("move", from);
  // EEXIST is passed explicitly because errno may still hold the link's failure.
  if (!absent(to)) return failOS("move", to, EEXIST);
  auto bytes = readRegular(from, noLimit, false);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto st = writeNew(to, *bytes, 0600); !st) return st;
  return removeFile(from);
}

}  // namespace editor
