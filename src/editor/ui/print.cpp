// Printing: the Print dialog, which asks for the selection or the whole document, and the print
// itself with its progress. The printer is the program shell's (Options::Printer).
#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/progress.h"
#include "editor/ui/items.h"

namespace editor {

void Editor::cmdPrint() {
  dialog d = dialogBox("Print", 42, 9);
  const item& group = d.add(optionsItem(3, 1, "what", {"&Selected Text Only", "&Complete Document"},
                                        view.hasSel() ? 0 : 1));
  buttons(d, {okButton, cancelButton, helpButton});
  // The Help button shows the topic and comes back to the question, as in the other dialogs.
  if (ask(d) != answer::ok) return;
  // A printer takes UTF-8: a stray byte of the document is printed as U+FFFD.
  const std::string text = group.choice == 1 ? base::utf8::strict(Text()) : Selection();
  if (!opts.Printer) {
    tell("no printer is set up");
    return;
  }
  opts.Printer->Title(doc.file.name.empty() ? "Untitled" : pathBase(doc.file.name));
  // Not to be stopped: a print job half handed over can't be taken back.
  const auto start = pace.now();
  progress shown(*this,
                 "Printing " + (doc.file.name.empty() ? "Untitled" : shownName(doc.file.name)),
                 text.size(), false);
  auto st = opts.Printer->PrintTold(text, [&](std::uint64_t sent) {
    shown.step(sent);
    // A printer that holds the text up tells of no new bytes for a while: its progress shows all
    // the same once the work has run long enough.
    if (!shown.shown() && pace.now() - start >= pace.after) shown.show(sent);
  });
  if (!st) tell("Printing failed: " + st.error().text);
}

}  // namespace editor
