#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "base/utf16.h"
#include "cmd/edit/cli.h"

namespace shell {

bool writable(const std::string& path) {
  const std::u16string wide = base::utf16::fromUTF8(path);
  HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_WRITE,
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
