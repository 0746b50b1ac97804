#include "base/win.h"
#include "cmd/edit/cli.h"

namespace shell {

bool writable(const std::string& path) {
  HANDLE h = ::CreateFileW(base::win::filePath(path).c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A read-only file, a protected folder or a write-protected disk refuse; a missing file or
    // one another program holds does not make the document read-only.
    const DWORD e = ::GetLastError();
    return e != ERROR_ACCESS_DENIED && e != ERROR_WRITE_PROTECT;
  }
  ::CloseHandle(h);
  return true;
}

}  // namespace shell
