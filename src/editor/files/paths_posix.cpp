// The path helpers on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "editor/files/oserror.h"
#include "editor/files/paths.h"

namespace editor {

// An empty dir gives the bare name, which stays relative instead of turning into "/name"; a dir
// that already ends in a slash gets no second one.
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

base::Result<std::string> userStateDir() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return joinPath(joinPath(home, ".local"), "state");
  return base::fail("can't find the user's state folder: neither $XDG_STATE_HOME nor $HOME is set");
}

// Tries the folder itself first and climbs only on ENOENT, so an existing parent costs one call;
// each recursion works on a shorter path.
base::Status makeDirs(const std::string& path, unsigned perm) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(perm)) == 0) return base::ok;
  int err = errno;
  if (err == ENOENT) {
    // Trailing slashes are skipped before the parent is cut off: "/a/b//" finds the slash at 2 and
    // recurses on "/a". A slash at 0 means the parent is the root, which needs no making.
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
  // EEXIST is reported for a plain file too, hence the look at the type. A folder made meanwhile
  // by another process also ends here as success, as does a link to a folder, since stat follows
  // it.
  if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return base::ok;
  return failOS("mkdir", path, err);
}

base::Status secureFolder(const std::string& path) {
  struct stat st;
  // lstat describes a link itself; stat would describe its target, and the link test below could
  // never match.
  if (::lstat(path.c_str(), &st) != 0) return failOS("stat", path);
  if (S_ISLNK(st.st_mode)) {
    return base::fail(path + ": a symbolic link, not followed");
  }
  if (!S_ISDIR(st.st_mode)) return base::fail(path + " is not a folder");
  // Checked before the chmod, which would succeed on another user's folder when running as root.
  if (st.st_uid != ::geteuid()) {
    return base::fail("the folder " + path + " belongs to another user");
  }
  // Only the bits of group and others are cleared: 0755 becomes 0700, and a folder without such
  // bits is left untouched.
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), st.st_mode & 07700) != 0) {
    return failOS("chmod", path);
  }
  return base::ok;
}

}  // namespace editor
