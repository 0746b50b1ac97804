// The words the user reads for a failed file operation: the errors of the file system in the
// dialog boxes' own terms rather than the system's, and messages that name the file they are
// about, shortened to fit where they are shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace editor {

// describe is the user's wording of a file error: "Path not found", "Permission denied", or the
// error's own text.
std::string describe(const base::Error& err);

// reasonOf is why an operation on the file at path failed, without the path: describe's words
// for the kinds it knows, else the system's own reason ("No space left on device") when the error
// is the system's about that file ("write PATH: reason"), else the error's whole text.
std::string reasonOf(const base::Error& err, std::string_view path);

// fitPath shortens a path to at most width display columns by dropping its start ("..." and the
// rest), so that its end, which names the file, stays.
std::string fitPath(std::string_view path, std::size_t width);

// aboutFile is lead, then the path, then rest, in at most width display columns: the path gives
// way first, down to its last few characters, then the middle of rest.
std::string aboutFile(std::string_view lead, std::string_view path, std::string_view rest,
                      std::size_t width);

// fileMessage is the message of an error about the file at path, in at most width columns: lead
// ("Can't save "), the path, ": " and reasonOf the error; or, for an error whose own words name
// the path ("PATH is not a regular file"), those words with the path shortened.
std::string fileMessage(std::string_view lead, std::string_view path, const base::Error& err,
                        std::size_t width);

}  // namespace editor
