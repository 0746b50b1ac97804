// The words the user reads for a failed file operation: the errors of the file system in the
// dialog boxes' own terms rather than the system's.
#pragma once

#include <string>

#include "base/error.h"

namespace editor {

// describe is the user's wording of a file error: "Path not found", "Permission denied", or the
// error's own text.
std::string describe(const base::Error& err);

}  // namespace editor
