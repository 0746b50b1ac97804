// The settings file: scribbly/scribbly.ini in the user's configuration folder. Only its bytes
// are read and written here; what they say is the editor's business.
#pragma once

#include <memory>
#include <string>

#include "base/error.h"
#include "editor/host.h"

namespace shell {

class fileConfig final : public editor::Config {
 public:
  explicit fileConfig(std::string path) : path(std::move(path)) {}

  // Load gives no bytes and no error when the file is not there (a first start).
  base::Result<std::string> Load() override;
  // Save creates the file's folder when missing, then replaces the file safely (writeSettings).
  base::Status Save(const std::string& bytes) override;

  std::string path;  // the full path of the settings file
};

// newConfig gives the settings file of the user's configuration folder; nullptr when that folder
// cannot be found.
std::unique_ptr<editor::Config> newConfig();

// writeSettings replaces the settings file at path by a new one, in its folder, which exists. On
// POSIX the folder must be the user's own and no link, and a link at path is refused rather than
// written through.
base::Status writeSettings(const std::string& path, const std::string& bytes);

// userConfigDir is the user's configuration folder (the platform's half): $XDG_CONFIG_HOME, else
// ~/.config.
base::Result<std::string> userConfigDir();

}  // namespace shell
