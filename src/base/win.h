// Windows only: <windows.h> without its rarely used parts and its min and max macros, and the
// conversions between the UTF-8 that every string of the program holds and the UTF-16 of the
// system's calls. Included by the *_windows.cpp files.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace base::win {

// wide is UTF-8 made UTF-16 for a system call; narrow the way back (an unpaired surrogate
// becomes U+FFFD).
std::wstring wide(std::string_view s);
std::string narrow(std::wstring_view s);

// filePath is a UTF-8 path made ready for a file-system call: UTF-16, and, when it is too long for
// the calls' MAX_PATH limit, absolute and in the long form that has none ("\\?\C:\...", and
// "\\?\UNC\server\share\..." for a network path). Without that form, or a manifest and a system
// setting that lift the limit, Windows refuses such paths even where the file system holds them.
std::wstring filePath(std::string_view path);

// getEnv is an environment variable's value, "" when it is not set.
std::wstring getEnv(const wchar_t* name);

// systemText is the system's description of an error code without the line end and full stop;
// "error N" when the system has none.
std::string systemText(DWORD code);

}  // namespace base::win
