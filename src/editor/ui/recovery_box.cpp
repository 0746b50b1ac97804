// The message boxes of recovery copies: the offer of a copy and what is told of copies, with the
// Recovery topic on Help and F1.
#include "editor/editor.h"
#include "editor/ui/dialog.h"

namespace editor {

answer Editor::recoveryBox(const std::vector<std::string>& lines, bool question) {
  static constexpr const char* topic = "Recovery";
  for (;;) {
    const answer said = question
                            ? msgBox(topic, lines, {yesButton, noButton, cancelButton, helpButton})
                            : msgBox(topic, lines, {okButton, helpButton});
    if (said != answer::help) return said;
    helpFor(topic);
  }
}

}  // namespace editor
