// The help viewer: a full-window layer over the editing screen, one topic at a time, and the Help
// menu's commands with the About box.
#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/release.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"
#include "editor/ui/topics.h"

namespace editor {

namespace {

constexpr std::string_view helpRef =
    "F1=Help  Enter=Display  Esc=Cancel  Tab=Next Topic  Alt+F1=Back";

}  // namespace

void Editor::helpFor(const std::string& topic) {
  if (!scr) return;
  helpView v;
  // The keyboard topic describes the keys in force when help opened, as this terminal sends them.
  v.scheme = settings.keys;
  v.exact = scr->Caps().ExactKeys;
  v.show(topic);
  for (;;) {
    draw();
    drawHelp(v);
    drawRef(helpRef, false);
    scr->ShowCursor(0, 0, screen::CursorHidden);
    // A failed flush or read closes the viewer; the caller's own loop meets it next.
    if (!scr->Flush()) return;
    const auto ev = poll();
    if (!ev) return;
    if (ev->Resize) continue;
    if (!v.key(*ev, ui.rows - 4)) return;
  }
}

// drawHelp covers everything between the menu bar and the status line. Text is drawn from the
// frame's third column; a line too long for the window runs on over the frame to the screen's
// edge rather than being cut at the frame.
void Editor::drawHelp(const helpView& v) {
  const int rows = ui.rows, cols = ui.cols;
  fill(0, 1, cols, rows - 2, U' ', roleHelp);
  box(0, 1, cols, rows - 2, "HELP: " + v.title, roleHelp, roleTitle);
  const int shown = rows - 4;
  for (int row = 0; row < shown; ++row) {
    const int i = v.first + row;
    if (i >= int(v.lines.size())) break;
    put(2, row + 2, v.lines[i], roleHelp);
  }
  const auto& links = v.links();
  for (int i = 0; i < int(links.size()); ++i) {
    const helpLink& l = links[i];
    if (l.y < v.first || l.y >= v.first + shown) continue;
    const role r = i == v.sel ? roleLinkSel : roleLink;
    const int x = put(l.x0 + 2, l.y - v.first + 2, U"<", r);
    put(put(x, l.y - v.first + 2, l.name, r), l.y - v.first + 2, U">", r);
  }
}

void Editor::helpGettingStarted() {
  helpFor("Getting Started");
}
void Editor::helpKeyboard() {
  helpFor("Keyboard");
}
void Editor::helpKeyCodes() {
  helpFor("Key Codes");
}

void Editor::cmdAbout() {
  // The release without its build number; --version and --verbose-version give the build.
  msgBox("About",
         {"Scribbly", "Version " + std::string(appRelease), "", "A clone of the Kestrel Editor",
          "Copyright 2026 the Scribbly authors"},
         {okButton});
}

}  // namespace editor
