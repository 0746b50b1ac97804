// Windows names no home folders with "~": there a "~" is a character of a file name (as in the
// short names of long ones, PROGRA~1), and is left as typed.
#include "editor/files/osfiles.h"

namespace editor {

base::Result<std::string> OSFiles::Home(const std::string&) {
  return base::fail("home folders are not named with ~ here");
}

}  // namespace editor
