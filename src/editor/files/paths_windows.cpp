// The path helpers on Windows.
#include <string>

#include "base/win.h"
#include "editor/files/oserror.h"
#include "editor/files/paths.h"

namespace editor {

namespace {

using base::win::filePath;
using base::win::narrow;

bool isSep8(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // Either separator at the end counts, so "C:/" and "x" give "C:/x", while "C:\a" and "x" give
  // "C:\a\x".
  if (!out.empty() && !isSep8(out.back())) out += '\\';
  out += name;
  return out;
}

base::Result<std::string> userCacheDir() {
  const std::wstring dir = base::win::getEnv(L"LocalAppData");
  if (dir.empty())
    return base::fail("can't find the user's cache folder: %LocalAppData% is not set");
  return narrow(dir);
}

base::Result<std::string> userStateDir() {
  return userCacheDir();
}

// The permission bits are not used: with no security attributes given, a new folder takes its
// access rights from its parent.
base::Status makeDirs(const std::string& path, unsigned) {
  if (::CreateDirectoryW(filePath(path).c_str(), nullptr)) return base::ok;
  DWORD err = ::GetLastError();
  if (err == ERROR_PATH_NOT_FOUND) {
    std::size_t end = path.find_last_not_of("\\/");
    const std::size_t cut = end == std::string::npos ? end : path.find_last_of("\\/", end);
    // For "C:\a\b\" the cut is at 4 and the parent is "C:\a". For "C:\a" it is at 2, and climbing
    // stops: "C:" alone would mean the drive's current folder, not its root.
    if (cut != std::string::npos && cut > 0 && !(cut == 2 && path[1] == ':')) {
      if (auto parent = makeDirs(path.substr(0, cut), 0); !parent) return parent;
      if (::CreateDirectoryW(filePath(path).c_str(), nullptr)) return base::ok;
      err = ::GetLastError();
    }
  }
  const DWORD attrs = ::GetFileAttributesW(filePath(path).c_str());
  // Access denied can also be the answer for a folder that exists, such as a drive's root, so the
  // attributes decide. INVALID_FILE_ATTRIBUTES has every bit set and would pass the directory test
  // if it were not ruled out first.
  if ((err == ERROR_ALREADY_EXISTS || err == ERROR_ACCESS_DENIED) &&
      attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    return base::ok;
  }
  return failOS("mkdir", path, err);
}

// The folder under the user's local application data is the user's own already.
base::Status secureFolder(const std::string&) {
  return base::ok;
}

}  // namespace editor
