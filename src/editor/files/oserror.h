// A failed system call as an error value, for the files that call the operating system
// (*_posix.cpp and *_windows.cpp alone: on Windows this brings in <windows.h>).
#pragma once

#include <expected>
#include <string_view>

#include "base/error.h"

#ifdef _WIN32
#include "base/win.h"
#else
#include <cerrno>
#endif

namespace editor {

// osError is the error of the operation op on path: "op path: the system's text", with
// ErrorKind telling "does not exist" and "permission denied" apart from the rest. failOS is the
// same as the failed result, by default for the last error of the calling thread.
#ifdef _WIN32
base::Error osError(std::string_view op, std::string_view path, DWORD err);

inline std::unexpected<base::Error> failOS(std::string_view op, std::string_view path,
                                           DWORD err = ::GetLastError()) {
  return std::unexpected(osError(op, path, err));
}
#else
base::Error osError(std::string_view op, std::string_view path, int err);

inline std::unexpected<base::Error> failOS(std::string_view op, std::string_view path,
                                           int err = errno) {
  return std::unexpected(osError(op, path, err));
}
#endif

}  // namespace editor
