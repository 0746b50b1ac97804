// What the shell is told when the editor ends with changes that were not saved: how to get them
// back when a recovery copy holds them, and otherwise that they are lost, and why.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"

namespace shell {

// shellWord gives a file name as one word that the platform's shell reads back as that name: as
// it is when it needs no quoting, else quoted (POSIX: in single quotes; Windows: in double
// quotes, which a Windows file name never holds).
std::string shellWord(std::string_view name);

// recoverCommand is the command line that opens the file with its recovery copy, ready to paste
// into a shell; "--" keeps a name from being read as a switch.
std::string recoverCommand(const std::string& file);

// notSaved prints the line for an editor that ended with unsaved changes to file (empty for an
// untitled document); kept says whether the last recovery copy holds them.
void notSaved(std::ostream& err, const std::string& file, const base::Status& kept);

}  // namespace shell
