#include "cmd/edit/config.h"

#include "editor/files/names.h"
#include "editor/files/osfiles.h"
#include "editor/files/paths.h"

namespace shell {

std::unique_ptr<editor::Config> newConfig() {
  auto dir = userConfigDir();
  if (!dir) return nullptr;
  return std::make_unique<fileConfig>(
      editor::joinPath(editor::joinPath(*dir, "scribbly"), "scribbly.ini"));
}

namespace {

// The settings are five short lines; anything much larger at their place is not a settings file,
// and must not be read into memory whole (a link to /dev/zero would never end).
constexpr std::uint64_t settingsLimit = 64 * 1024;

}  // namespace

base::Result<std::string> fileConfig::Load() {
  auto bytes = editor::readRegular(path, settingsLimit);
  if (!bytes && bytes.error().kind == base::ErrorKind::NotExist) return std::string();
  return bytes;
}

base::Status fileConfig::Save(const std::string& bytes) {
  // Not std::filesystem: on Windows its narrow strings are in the ANSI code page, not UTF-8.
  const std::string dir = editor::pathDir(path, editor::systemRules());
  if (auto made = editor::makeDirs(dir, 0755); !made) return made;
  return writeSettings(path, bytes);
}

}  // namespace shell
