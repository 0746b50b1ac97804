// What the recovery store asks of the operating system beyond OSFiles: the form of a path that
// names its copies, whether a file or a folder is the user's own (so that nothing another user put
// there is read as a copy), a file's time, and moving a file without replacing one that is there.
#pragma once

#include <chrono>
#include <string>

#include "base/error.h"

namespace editor {

// recoveryKey is the form of a document's absolute path that its copies are known by: the path
// itself where names that differ in case are different files. On Windows, whose file systems
// ignore case and give files a short 8.3 name beside their own, it is the long form folded to one
// case, so that C:\NOTES.TXT and C:\PROGRA~1\notes.txt find the copy of C:\Program Files\notes.txt.
std::string recoveryKey(const std::string& abs);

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
