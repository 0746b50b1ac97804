/*
 * Sorts an errno value into the kinds callers branch on, keeping the detail in the text.
 */
#include "editor/files/oserror.h"

#include <cstring>
#include <string>
#include <utility>

namespace editor {

base::Error osError(std::string_view op, std::string_view path, int err) {
  base::ErrorKind kind = base::ErrorKind::Other;
  // ENOTDIR means the path runs through a non-folder; RecoveryFiles needs absent() to tell that
  // from ENOENT.
  if (err == ENOENT || err == ENOTDIR) kind = base::ErrorKind::NotExist;
  if (err == EACCES || err == EPERM) kind = base::ErrorKind::Permission;
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  text += std::strerror(err);
  return base::Error{kind, std::move(text)};
}

}  // namespace editor
