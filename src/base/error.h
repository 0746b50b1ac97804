// Errors are values: an operation that can fail returns an Error beside its result, and project
// code throws nothing. Callers tell the kinds apart by `kind`, never by the text; the text is
// what the user or the shell is shown, and for operating-system errors it carries the operation
// and the path.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

namespace base {

enum class ErrorKind : std::uint8_t {
  Other,
  NotExist,    // the file or folder is not there
  Permission,  // the operating system refused access
  EndOfInput,  // the screen was closed: an orderly end, not a failure
};

struct Error {
  ErrorKind kind = ErrorKind::Other;
  std::string text;
};

// Result<T> holds a value or the error that stopped it; Status is the result of an operation
// that yields nothing but may fail.
template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) {
  return std::unexpected(Error{ErrorKind::Other, std::move(text)});
}

inline std::unexpected<Error> fail(ErrorKind kind, std::string text) {
  return std::unexpected(Error{kind, std::move(text)});
}

inline const Status ok{};

}  // namespace base
