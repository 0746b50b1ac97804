// Home folders on POSIX systems, for the file dialog's "~" and "~user".
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/files/osfiles.h"

namespace editor {

namespace {

// The characters POSIX promises for user names: letters, digits, ".", "_" and "-", not first.
// Anything else (a slash, a space, a control character) names no user, and is never handed to
// the password database.
bool userName(const std::string& s) {
  if (s.empty() || s.size() > 256 || s.front() == '-') return false;
  for (const char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

using lookup = std::function<int(passwd*, char*, std::size_t, passwd**)>;

// homeOf reads the home folder of one entry of the password database, through the re-entrant
// calls, with a buffer that grows as the entry needs.
base::Result<std::string> homeOf(const lookup& find, const std::string& who) {
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int err = find(&entry, buf.data(), buf.size(), &found);
    if (err == ERANGE && buf.size() < (std::size_t{1} << 20)) {
      buf.resize(buf.size() * 2);
      continue;
    }
    if (err != 0) return base::fail("can't look up " + who + ": " + std::strerror(err));
    if (!found) return std::unexpected(base::Error{base::ErrorKind::NotExist, "no user " + who});
    // Only a folder named from the root is a place: anything else would be taken relative to
    // wherever the dialog stands.
    if (!found->pw_dir || found->pw_dir[0] != '/') return base::fail(who + " has no home folder");
    return std::string(found->pw_dir);
  }
}

}  // namespace

base::Result<std::string> OSFiles::Home(const std::string& user) {
  if (user.empty()) {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home);
    const uid_t me = ::getuid();
    return homeOf([me](passwd* e, char* b, std::size_t n,
                       passwd** r) { return ::getpwuid_r(me, e, b, n, r); },
                  "the user running the editor");
  }
  if (!userName(user)) return base::fail("\"" + user + "\" is no user name");
  return homeOf([&user](passwd* e, char* b, std::size_t n,
                        passwd** r) { return ::getpwnam_r(user.c_str(), e, b, n, r); },
                user);
}

}  // namespace editor
