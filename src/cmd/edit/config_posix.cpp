#include <cstdlib>

#include "cmd/edit/config.h"
#include "editor/files/paths.h"

namespace shell {

base::Result<std::string> userConfigDir() {
  // Relative values are ignored, as the base-directory rules ask: the settings would otherwise
  // depend on the folder the editor was started in.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return editor::joinPath(home, ".config");
  return base::fail(
      "can't find the user's configuration folder: neither $XDG_CONFIG_HOME nor $HOME is set");
}

}  // namespace shell
