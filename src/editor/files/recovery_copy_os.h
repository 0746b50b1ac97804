// What the recovery store asks of the operating system beyond OSFiles: whether a file or a folder
// is the user's own (so that nothing another user put there is read as a copy), a file's time,
// and moving a file without replacing one that is there.
#pragma once

#include <chrono>
#include <string>

#include "base/error.h"

namespace editor {

// ownFolder: the folder at path is a folder itself (not a link to one) and belongs to this user.
// Fails with ErrorKind::NotExist when nothing is there.
base::Status ownFolder(const std::string& path);

// ownFile: a regular file is at path itself (not a link) and belongs to this user.
bool ownFile(const std::string& path);

// modTime: when the file at path (not followed if a link) was last written; none when unknown.
std::chrono::system_clock::time_point modTime(const std::string& path);

// moveFile gives the file at from the name to, in another folder perhaps; a file at to is never
// replaced. Across file systems it is copied, synced, and only then removed from where it was.
base::Status moveFile(const std::string& from, const std::string& to);

}  // namespace editor
