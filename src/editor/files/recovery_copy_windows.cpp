// The recovery store's calls into Windows. The folder is under the user's local application data,
// which is the user's own already.
#include "base/win.h"
#include "editor/files/oserror.h"
#include "editor/files/osfiles.h"
#include "editor/files/recovery_copy_os.h"

namespace editor {

using base::win::wide;

base::Status ownFolder(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(wide(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return failOS("stat", path, ::GetLastError());
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) {
    return base::fail(path + ": a link, not followed");
  }
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return base::fail(path + " is not a folder");
  return base::ok;
}

bool ownFile(const std::string& path) {
  return plainFile(path);
}

std::chrono::system_clock::time_point modTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) return {};
  // 100-nanosecond units since 1601, to the system clock's epoch of 1970.
  const std::uint64_t t = (std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                          data.ftLastWriteTime.dwLowDateTime;
  constexpr std::uint64_t since1601 = 116444736000000000ull;
  if (t < since1601) return {};
  using namespace std::chrono;
  return system_clock::time_point(
      duration_cast<system_clock::duration>(nanoseconds((t - since1601) * 100)));
}

base::Status moveFile(const std::string& from, const std::string& to) {
  if (!::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                     MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    return failOS("move", from, ::GetLastError());
  }
  return base::ok;
}

}  // namespace editor
