#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "cmd/edit/config.h"
#include "editor/files/names.h"
#include "editor/files/oserror.h"
#include "editor/files/paths.h"

namespace shell {

base::Result<std::string> userConfigDir() {
  // Relative values are ignored, as the base-directory rules ask: the settings would otherwise
  // depend on the folder the editor was started in.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return editor::joinPath(home, ".config");
  return base::fail(
      "can't find the user's configuration folder: neither $XDG_CONFIG_HOME nor $HOME is set");
}

namespace {

class fdCloser {
 public:
  explicit fdCloser(int fd) : fd_(fd) {}
  fdCloser(const fdCloser&) = delete;
  fdCloser& operator=(const fdCloser&) = delete;
  ~fdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

// The settings may be saved by a process with more rights than the user whose folder it is (root
// with that user's HOME, as sudo -E leaves it): that user must not be able to steer the write to
// a file of root's. So the folder must be this user's own, and so must a link that names it, and
// everything after happens through that open folder, so that nothing can be swapped in
// between: the file there must not be a link (it is never written through one), and the new text
// goes to a new file that replaces the old by a rename within the folder.
base::Status writeSettings(const std::string& path, const std::string& bytes) {
  const std::string dir = editor::pathDir(path, editor::systemRules());
  const std::string name = editor::pathBase(path, editor::systemRules());
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) {
    struct stat st;
    const int err = errno;
    if ((err == ELOOP || err == ENOTDIR) && ::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // A folder linked from a collection of the user's own settings is common; only the user
      // (or this process's own user) can have made a link that is theirs, and the folder it
      // names is checked below like any other.
      if (st.st_uid != ::geteuid()) {
        return base::fail(base::ErrorKind::Permission,
                          dir +
                              " is a symbolic link of another user's: the settings are not "
                              "saved through it");
      }
      dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dirFd < 0) return editor::failOS("open", dir);
    } else {
      return editor::failOS("open", dir, err);
    }
  }
  fdCloser folder(dirFd);
  struct stat st;
  if (::fstat(folder.get(), &st) != 0) return editor::failOS("stat", dir);
  if (st.st_uid != ::geteuid()) {
    return base::fail(base::ErrorKind::Permission,
                      dir + " belongs to another user: the settings are not saved there");
  }
  mode_t perm = 0666;  // less the creation mask, which open applies
  bool keepMode = false;
  if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) {
      return base::fail(base::ErrorKind::Permission,
                        path + " is a symbolic link: the settings are not written through it");
    }
    if (!S_ISREG(st.st_mode)) return base::fail(path + " is not a regular file");
    perm = st.st_mode & 0777;
    keepMode = true;
  } else if (errno != ENOENT) {
    return editor::failOS("stat", path);
  }

  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    temp = editor::tempName(name);
    fd = ::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  keepMode ? 0600 : perm);
    if (fd < 0 && (errno != EEXIST || tries >= 100)) return editor::failOS("create", path);
  }
  fdCloser file(fd);
  auto fail = [&](std::string_view op) -> base::Status {
    const int err = errno;
    ::unlinkat(folder.get(), temp.c_str(), 0);
    return editor::failOS(op, path, err);
  };
  if (!writeAll(file.get(), bytes)) return fail("write");
  if (keepMode && ::fchmod(file.get(), perm) != 0) return fail("chmod");
  if (::fsync(file.get()) != 0) return fail("sync");
  if (::close(file.release()) != 0) return fail("close");
  if (::renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) != 0) {
    return fail("rename");
  }
  (void)::fsync(folder.get());
  return base::ok;
}

}  // namespace shell
