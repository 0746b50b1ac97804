/*
 * Gives two kinds of error fixed words, dropping any path their text held, and passes other kinds'
 * text through.
 */
#include "editor/files/wording.h"

namespace editor {

std::string describe(const base::Error& err) {
  switch (err.kind) {
    case base::ErrorKind::NotExist:
      return "Path not found";
    case base::ErrorKind::Permission:
      return "Permission denied";
    default:
      return err.text;
  }
}

}  // namespace editor
