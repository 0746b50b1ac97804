// OSFiles on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "editor/files/osfiles.h"

namespace editor {

namespace {

base::Error osError(std::string_view op, std::string_view path, int err) {
  base::ErrorKind kind = base::ErrorKind::Other;
  if (err == ENOENT || err == ENOTDIR) kind = base::ErrorKind::NotExist;
  if (err == EACCES || err == EPERM) kind = base::ErrorKind::Permission;
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  text += std::strerror(err);
  return base::Error{kind, std::move(text)};
}

std::unexpected<base::Error> failOS(std::string_view op, std::string_view path, int err = errno) {
  return std::unexpected(osError(op, path, err));
}

// A file descriptor closed when it goes out of scope, unless it was closed on purpose first.
class fileDesc {
 public:
  explicit fileDesc(int fd) : fd_(fd) {}
  fileDesc(const fileDesc&) = delete;
  fileDesc& operator=(const fileDesc&) = delete;
  ~fileDesc() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // close gives the result of close(2); afterwards the destructor does nothing.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// clean removes "." and ".." elements and doubled separators from an absolute path.
std::string clean(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

std::chrono::system_clock::time_point toTime(const struct timespec& ts) {
  using namespace std::chrono;
  return system_clock::time_point(
      duration_cast<system_clock::duration>(seconds(ts.tv_sec) + nanoseconds(ts.tv_nsec)));
}

// readAll reads from fd until the end of the file, appending to data.
bool readAll(int fd, std::string& data) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    data.append(chunk, static_cast<std::size_t>(got));
  }
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), std::min<std::size_t>(data.size(), 1 << 30));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// The creation mask, read without changing it where the system allows (umask(2) can only be read
// by setting it, which would race with files created meanwhile).
mode_t creationMask() {
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "Umask: %o", &mask) == 1) {
        found = true;
        break;
      }
    }
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// replaceFile is writeNew, and when owner is given, the new file also gets that file's owner and
// group where the system lets it (a file shared through its group stays shared after a save).
base::Status replaceFile(const std::string& path, std::string_view data, unsigned perm,
                         const struct stat* owner) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    temp = joinPath(dir, tempName(base));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || tries >= 1000)) return failOS("create", path);
  }
  fileDesc file(fd);

  auto fail = [&](std::string_view op) -> base::Status {
    const int err = errno;
    if (file.get() >= 0) file.close();
    ::unlink(temp.c_str());
    return failOS(op, path, err);
  };
  if (!writeAll(file.get(), data)) return fail("write");
  // Only the superuser may give a file away; anyone may keep its group when they belong to it.
  if (owner && ::fchown(file.get(), owner->st_uid, owner->st_gid) != 0) {
    (void)!::fchown(file.get(), static_cast<uid_t>(-1), owner->st_gid);
  }
  // The bits are set before the flush so that they reach the disk together with the data.
  if (::fchmod(file.get(), static_cast<mode_t>(perm)) != 0) return fail("chmod");
  if (::fsync(file.get()) != 0) return fail("sync");
  if (file.close() != 0) return fail("close");
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename");

  // The rename lives in the folder: flush it too, so the new name survives a crash. The file is
  // already in place, so a folder that cannot be flushed is no failure of the save.
  if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return base::ok;
}

}  // namespace

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

base::Result<std::string> userCacheDir() {
  // Relative values are ignored, as the base-directory rules ask: the copies would otherwise
  // depend on the folder the editor was started in.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return joinPath(home, ".cache");
  return base::fail("can't find the user's cache folder: neither $XDG_CACHE_HOME nor $HOME is set");
}

base::Result<std::string> OSFiles::Abs(const std::string& path) {
  if (path.starts_with('/')) return clean(path);
  std::string cwd(PATH_MAX, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return failOS("getcwd", path);
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(std::strlen(cwd.c_str()));
  return clean(cwd + "/" + path);
}

std::vector<std::string> OSFiles::Drives() {
  return {};
}

Files::Listing OSFiles::ReadDir(const std::string& dir) {
  Listing out;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    out.err = osError("open", dir, errno);
    return out;
  }
  DIR* d = ::fdopendir(fd);
  if (!d) {
    out.err = osError("open", dir, errno);
    ::close(fd);
    return out;
  }
  struct entry {
    std::string name;
    unsigned char type;
  };
  std::vector<entry> found;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) out.err = osError("readdir", dir, errno);
      break;
    }
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    found.push_back({std::string(name), e->d_type});
  }
  std::sort(found.begin(), found.end(),
            [](const entry& a, const entry& b) { return a.name < b.name; });
  for (entry& e : found) {
    bool isDir = e.type == DT_DIR;
    if (e.type == DT_LNK || e.type == DT_UNKNOWN) {
      // stat follows the link: a link to a folder lists as a folder, a dangling one does not.
      struct stat st;
      isDir = ::fstatat(::dirfd(d), e.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    out.entries.push_back({std::move(e.name), isDir});
  }
  ::closedir(d);
  return out;
}

base::Result<std::string> OSFiles::ReadFile(const std::string& path) {
  fileDesc file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return failOS("open", path);
  struct stat st;
  if (::fstat(file.get(), &st) != 0) return failOS("stat", path);

  // A regular file is read straight into one string of its size: no second buffer, no zero fill.
  // What follows the expected size (a file still growing, or one whose size says nothing, as in
  // /proc or a pipe) is read in chunks.
  const auto size =
      S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::string data;
  int err = 0;
  try {
    data.resize_and_overwrite(size, [&](char* buf, std::size_t n) {
      base::preferHugePages(buf, n);
      std::size_t got = 0;
      while (got < n) {
        const ssize_t r = ::read(file.get(), buf + got, std::min<std::size_t>(n - got, 1 << 30));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) err = errno;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
      }
      return got;
    });
    if (err != 0) return failOS("read", path, err);
    if (data.size() < size) return data;  // the file shrank while it was read
    if (!readAll(file.get(), data)) return failOS("read", path);
  } catch (const std::bad_alloc&) {
    // The standard library reports a file too big for memory this way (or a device without end,
    // such as /dev/zero); the editor must not end, and lose what it holds, because of one.
    return base::fail("read " + path + ": the file is too large to open");
  } catch (const std::length_error&) {
    return base::fail("read " + path + ": the file is too large to open");
  }
  return data;
}

base::Result<FileInfo> OSFiles::Stat(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return failOS("stat", path);
  return FileInfo{.Size = st.st_size, .ModTime = toTime(st.st_mtim)};
}

base::Status OSFiles::WriteFile(const std::string& path, const std::string& data) {
  auto abs = Abs(path);
  if (!abs) return std::unexpected(abs.error());
  std::string target = *abs;
  if (char* real = ::realpath(abs->c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return failOS("stat", path);
    return replaceFile(target, data, 0666 & ~creationMask(), nullptr);
  }
  if (!S_ISREG(st.st_mode)) return base::fail(path + " is not a regular file");
  return replaceFile(target, data, st.st_mode & 0777, &st);
}

base::Status writeNew(const std::string& path, std::string_view data, unsigned perm) {
  return replaceFile(path, data, perm, nullptr);
}

base::Status makeDirs(const std::string& path, unsigned perm) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(perm)) == 0) return base::ok;
  int err = errno;
  if (err == ENOENT) {
    const std::size_t slash = path.find_last_not_of('/') == std::string::npos
                                  ? std::string::npos
                                  : path.rfind('/', path.find_last_not_of('/'));
    if (slash != std::string::npos && slash > 0) {
      if (auto parent = makeDirs(path.substr(0, slash), perm); !parent) return parent;
      if (::mkdir(path.c_str(), static_cast<mode_t>(perm)) == 0) return base::ok;
      err = errno;
    }
  }
  struct stat st;
  if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return base::ok;
  return failOS("mkdir", path, err);
}

base::Status removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return failOS("remove", path);
  return base::ok;
}

}  // namespace editor
