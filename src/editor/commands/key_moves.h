// The movements that the keys of both schemes and the schemes' own keys run. The horizontal ones
// and the jumps remember the column they reach in `want`.
#pragma once

namespace editor {

class Editor;

// The column a line ends at: tabs expanded, wide characters two columns.
int endCol(const Editor& e, int row);

void charLeft(Editor& e, bool extend);
void charRight(Editor& e, bool extend);
void wordLeft(Editor& e, bool extend);
void wordRight(Editor& e, bool extend);
void nextLineStart(Editor& e);
// lineHome: the line's first character that is no blank, or column 0 when the cursor is there.
void lineHome(Editor& e, bool extend);
void lineEnd(Editor& e, bool extend);
void docStart(Editor& e, bool extend);
void docEnd(Editor& e, bool extend);

// exitEditor quits once the user has saved or dropped the changes, or had none.
void exitEditor(Editor& e);

}  // namespace editor
