// Members whose concern has not been built yet. Each concern's own file replaces its block here.
#include "editor/editor.h"

namespace editor {

// ---- Text buffer, columns and cursor movement
void Editor::move(int x, int y, bool) {
  cx = x;
  cy = y;
}
void Editor::show() {}
int Editor::snap(int, int col) const { return col; }
int Editor::right() const { return cx + 1; }
std::pair<int, int> Editor::wordLeft() const { return {cx, cy}; }
std::pair<int, int> Editor::wordRight() const { return {cx, cy}; }
int Editor::firstNonBlank(int) const { return 0; }
void Editor::vertical(int, bool) {}
void Editor::page(int, bool) {}
void Editor::scroll(int) {}
void Editor::scrollSide(int) {}

// ---- Editing
void Editor::typeRune(char32_t r) {
  std::u32string line = buf->Line(cy).runes();
  line.insert(std::min<std::size_t>(cx, line.size()), 1, r);
  buf->setLine(cy, Line(line));
  ++cx;
  dirty = true;
}
void Editor::insertText(std::u32string_view) {}
Line Editor::padTo(int row, int) { return buf->Line(row); }
void Editor::enter() {}
void Editor::splitHere() {}
void Editor::backspace() {}
void Editor::del() {}
void Editor::cutLine() {}
void Editor::cutToEnd() {}
void Editor::deleteWordRest() {}
void Editor::tab() {}
void Editor::indent(int) {}

// ---- Selection and clipboard
bool Editor::hasSel() const { return sel && (ax != cx || ay != cy); }
bool Editor::allSel() const { return false; }
bool Editor::lineSel() const { return false; }
std::pair<int, int> Editor::selLines() const { return {0, 0}; }
std::pair<int, int> Editor::selCols() const { return {0, 0}; }
void Editor::selectAll() {}
std::string Editor::Selection() const { return {}; }
std::pair<std::u32string, bool> Editor::selText() const { return {}; }
void Editor::deleteSel() {}
void Editor::Cut() {}
void Editor::Copy() {}
void Editor::Paste() {}
void Editor::Clear() {}
std::pair<std::u32string, bool> Editor::pasteText() { return {clip, clipLine}; }
void Editor::flushClip() { clipOut = false; }
std::u32string Editor::cleanClipboard(std::u32string_view text) { return std::u32string(text); }
void Editor::setClip(std::u32string text, bool wholeLines) {
  clip = std::move(text);
  clipLine = wholeLines;
  clipOut = true;
}
void Editor::clipFailed(const base::Error&) {}

// ---- Key bindings
void Editor::editKey(const screen::Event& ev) {
  if (ev.Key == screen::KeyRune && ev.Mod == 0) typeRune(static_cast<char32_t>(ev.Rune));
}
void Editor::modernCtrl(char32_t, bool) {}
void Editor::ctrlKey(char32_t, bool) {}
void Editor::prefixKey(char32_t, const screen::Event&) {}
void Editor::gotoMark(int) {}
screen::Event Editor::altLetter(const screen::Event& ev, std::u32string_view) const { return ev; }

// ---- Find, replace and go to line
void Editor::findDialog() {}
void Editor::repeatFind() {}
void Editor::findPrevious() {}
void Editor::replaceDialog() {}
void Editor::gotoDialog() {}

// ---- Window drawing
int Editor::put(int x, int, std::u32string_view text, role) {
  return x + static_cast<int>(text.size());
}
int Editor::put(int x, int, std::string_view text, role) { return x + static_cast<int>(text.size()); }
void Editor::fill(int, int, int, int, char32_t, role) {}
void Editor::box(int, int, int, int, std::string_view, role, role) {}
void Editor::shadow(int, int, int, int) {}
void Editor::draw() { layout(); }
std::string Editor::title() const { return {}; }
void Editor::drawRef(std::string_view, bool) {}
void Editor::placeCursor() {}
screen::Cell Editor::styled(char32_t ch, role) const { return {static_cast<std::int32_t>(ch)}; }
palette editPalette(screen::Color, screen::Color) { return {}; }

// ---- Dialogs and message boxes
std::string item::Text() const { return {}; }
bool item::hasHot(char32_t) const { return false; }
std::u32string item::hots() const { return {}; }
bool dialog::focusOnButton() const { return false; }
std::u32string dialog::hotkeys() const { return {}; }
item& dialog::add(item it) {
  items.push_back(std::make_shared<item>(std::move(it)));
  return *items.back();
}
item* dialog::byID(const std::string&) const { return nullptr; }
void dialog::move(int) {}
char32_t hotOf(std::string_view) { return 0; }
std::pair<std::string, base::Status> Editor::runDialog(dialog&) { return {"cancel", base::ok}; }
void Editor::buttons(dialog&, const std::vector<std::string>&) {}
std::string Editor::msgBox(const std::string&, const std::vector<std::string>&,
                           const std::vector<std::string>&) {
  return "cancel";
}
void Editor::errBox(const std::string&) {}
int Editor::label(int x, int, std::string_view, role, role) { return x; }

// ---- Menus and mouse
base::Status Editor::menuLoop(int, bool) { return base::ok; }
base::Status Editor::mouse(const screen::Event&) { return base::ok; }

// ---- File dialog
std::string Editor::fileDialog(bool) { return {}; }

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
