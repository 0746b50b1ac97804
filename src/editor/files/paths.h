// Names and places of the files the editor writes: the temporary name of a save, folder and name
// put together, the user's cache and state folders, and the making of the folders its own files go
// in.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace editor {

// A leftover of a save that was killed half-way: a temporary file of the file named base whose
// writer no longer runs. The next save of that file removes such leftovers.
bool isTempOf(std::string_view entry, std::string_view base);

// tempName is the name of the temporary file that a save of the file named base writes first:
// "." + base + ".scribbly-" + a random number. Where that would pass the 255 bytes a file name
// may hold, base is cut short (at the start of a character) so that a file with a long name can
// still be saved.
std::string tempName(std::string_view base);

// makeDirs creates the folder and any missing parents with the permission bits perm (less the
// creation mask); a folder that exists already is fine.
base::Status makeDirs(const std::string& path, unsigned perm);

// secureFolder makes a folder that is to hold private files the user's alone: one that others may
// enter, read or write is closed to them (0700), and one that belongs to another user, or a link
// in the folder's place, is refused (a link's target would be closed and filled instead).
base::Status secureFolder(const std::string& path);

// joinPath puts a folder and a name together with the platform's separator.
std::string joinPath(std::string_view dir, std::string_view name);

// userCacheDir is the user's cache folder: $XDG_CACHE_HOME, else ~/.cache.
base::Result<std::string> userCacheDir();

// userStateDir is the user's folder for what must outlast a restart and a cleaned cache:
// $XDG_STATE_HOME, else ~/.local/state. On Windows both are the local application data folder.
base::Result<std::string> userStateDir();

// The recovery copies: scribbly/recovery in the user's state folder, and where they were kept
// before, in the cache folder.
base::Result<std::string> recoveryFolder();
base::Result<std::string> oldRecoveryFolder();

}  // namespace editor
