#include "editor/files/oserror.h"

#include <string>
#include <utility>

namespace editor {

using base::win::systemText;

base::Error osError(std::string_view op, std::string_view path, DWORD err) {
  base::ErrorKind kind = base::ErrorKind::Other;
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      kind = base::ErrorKind::NotExist;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      kind = base::ErrorKind::Permission;
      break;
    default:
      break;
  }
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  // The system's words ("The process cannot access the file because it is being used by another
  // process") do not say that it is the user's other program that holds it, and what to do.
  if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) {
    text += "another program has the file open";
  } else {
    text += systemText(err);
  }
  return base::Error{kind, std::move(text)};
}

}  // namespace editor
