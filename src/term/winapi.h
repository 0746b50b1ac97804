// Windows only: functions of system DLLs looked up by name when first used, and the system's
// error texts. Included by the *_windows.cpp files of the terminal driver.
#pragma once

#include <mutex>
#include <string>

#include "term/wintypes.h"

namespace term::win {

// sysProc is a function of a DLL in the system folder, found by name at its first call. Taking
// the DLL from the system folder alone keeps a DLL of the same name in the current folder or on
// PATH from being loaded instead.
template <class Fn>
class sysProc {
 public:
  sysProc(const wchar_t* dll, const char* name) : dll_(dll), name_(name) {}

  // get gives the function, or null when the DLL or the name is not there.
  Fn* get() {
    std::call_once(once_, [this] {
      HMODULE m = ::LoadLibraryExW(dll_, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
      if (m) fn_ = reinterpret_cast<Fn*>(reinterpret_cast<void*>(::GetProcAddress(m, name_)));
    });
    return fn_;
  }

 private:
  const wchar_t* dll_;
  const char* name_;
  std::once_flag once_;
  Fn* fn_ = nullptr;
};

// errorText is the system's description of an error code, lower-case first and without the
// full stop, as the terminal layer words its errors.
inline std::string errorText(DWORD code) {
  std::string s = base::win::systemText(code);
  if (s[0] >= 'A' && s[0] <= 'Z' && !(s.size() > 1 && s[1] >= 'A' && s[1] <= 'Z')) s[0] += 32;
  return s;
}

// lastError is errorText of GetLastError, after what failed.
inline std::string lastError(const std::string& what) {
  return what + ": " + errorText(::GetLastError());
}

}  // namespace term::win
