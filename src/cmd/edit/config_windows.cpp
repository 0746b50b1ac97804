/*
 * Takes the settings folder from the environment and writes settings through the editor's own file
 * code.
 */
#include "base/win.h"
#include "cmd/edit/config.h"
#include "editor/files/osfiles.h"

namespace shell {

base::Result<std::string> userConfigDir() {
  const std::wstring dir = base::win::getEnv(L"AppData");
  // An empty value fails here rather than going on as an empty path.
  if (dir.empty()) {
    return base::fail("can't find the user's configuration folder: %AppData% is not set");
  }
  return base::win::narrow(dir);
}

base::Status writeSettings(const std::string& path, const std::string& bytes) {
  return editor::OSFiles().WriteFile(path, bytes);
}

}  // namespace shell
