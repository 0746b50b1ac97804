// Members whose concern has not been built yet. Each concern's own file replaces its block here.
#include "editor/editor.h"

namespace editor {

// ---- Find, replace and go to line
void Editor::findDialog() {}
void Editor::repeatFind() {}
void Editor::findPrevious() {}
void Editor::replaceDialog() {}
void Editor::gotoDialog() {}

// ---- Window drawing


// ---- File dialog
std::string Editor::fileDialog(bool) { return {}; }

// ---- Help
void Editor::helpFor(const std::string&) {}
void Editor::helpGettingStarted() {}
void Editor::helpKeyboard() {}
void Editor::helpKeyCodes() {}
void Editor::cmdAbout() {}

// ---- Options and settings
void Editor::loadSettings() {}
void Editor::saveSettings() {}
void Editor::applySettings() {}
void Editor::displayDialog() {}
void Editor::keysDialog() {}

// ---- Document commands
base::Status Editor::Open(const std::string& name) {
  file.name = name;
  if (!files) return base::ok;
  auto data = files->ReadFile(name);
  if (!data) {
    if (data.error().kind == base::ErrorKind::NotExist) return base::ok;
    return std::unexpected(data.error());
  }
  SetText(std::move(*data));
  return base::ok;
}
base::Status Editor::Recover(const std::string& name) { return Open(name); }
void Editor::cmdNew() {}
void Editor::cmdOpen() {}
void Editor::cmdSave() {}
void Editor::cmdSaveAs() {}
void Editor::cmdExit() { quit = true; }
void Editor::cmdPrint() {}
void Editor::newFile() {}
bool Editor::saveAs() { return false; }
bool Editor::saveTo(const std::string&) { return false; }
bool Editor::askSave() { return true; }
void Editor::noteStat(const std::string&) {}
bool Editor::changedOnDisk(const std::string&) { return false; }

// ---- Recovery of unsaved changes
RecoveryStore* Editor::recoveryStore() const { return dynamic_cast<RecoveryStore*>(files); }
void Editor::saveRecovery(bool) {}
void Editor::removeRecovery(const std::string&) { rec.state = 0; }
void Editor::checkRecovery() {}
void Editor::offerRecovery() {}
base::Status Editor::loadRecovery() { return base::ok; }

}  // namespace editor
