// The facts the build places in the program. They are defined in a source file that record.cmake
// writes into the build tree on every build; see CMakeLists.txt beside this file.
#pragma once

#include <optional>
#include <string_view>

#include "buildinfo/buildinfo.h"

namespace buildinfo {

std::optional<BuildRecord> ownRecord();
std::string_view ownBuilt();  // RFC 3339
std::string_view ownStamp();  // "path=commit@time[+];..."

}  // namespace buildinfo
