#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "base/utf16.h"
#include "cmd/edit/config.h"

namespace shell {

base::Result<std::string> userConfigDir() {
  wchar_t buf[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"AppData", buf, 32768);
  if (n == 0 || n >= 32768) {
    return base::fail("can't find the user's configuration folder: %AppData% is not set");
  }
  return base::utf16::toUTF8(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
}

}  // namespace shell
