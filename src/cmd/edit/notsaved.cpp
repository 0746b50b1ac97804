#include "cmd/edit/notsaved.h"

#include <sstream>

#include "cmd/edit/cli.h"
#include "cmd/edit/shown.h"

namespace shell {

std::string recoverCommand(const std::string& file) {
  // A name the command line would take for a switch (-x, /b, /?) follows "--", which ends them.
  std::ostringstream quiet;
  const parsed p = switches({"/RECOVER", file}, quiet, quiet);
  const bool asSwitch = p.stop || p.file != file || file.starts_with('-');
  return std::string("edit /RECOVER ") + (asSwitch ? "-- " : "") + shellWord(file);
}

void notSaved(std::ostream& err, const std::string& file, const base::Status& kept) {
  if (file.empty()) {
    err << "edit: the changes were not saved\n";
  } else if (kept) {
    err << "edit: the changes were not saved: " << recoverCommand(file) << " gets them back\n";
  } else {
    err << "edit: the changes were not saved and are lost: " << shown(kept.error().text) << "\n";
  }
}

}  // namespace shell
