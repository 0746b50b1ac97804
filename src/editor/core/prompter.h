// What a command asks of the user, without knowing how it is asked: the editor answers with its
// message boxes (ui/dialog_run.cpp), so that the commands need none of the dialogs' code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace editor {

// What a dialog ended with: the chosen button's answer, `ok` for Enter where no button is the
// default, `cancel` for Esc. `none` is no answer (an item that is no button).
enum class answer : std::uint8_t {
  none,
  ok,
  cancel,
  yes,
  no,
  help,
  findAndVerify,
  replaceAll,
  replace,
  skip,
};

// The buttons a question offers.
enum class choices : std::uint8_t {
  yesNo,
  yesNoCancel,
  yesNoCancelHelp,
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // ask puts a question, one line of text or more, and gives the answer: the button chosen, or
  // `cancel` for Esc and when input has ended.
  virtual answer ask(const std::vector<std::string>& lines, choices offered) = 0;
  // tell shows a message, an error or a notice, until the user has seen it.
  virtual void tell(const std::string& text) = 0;
};

}  // namespace editor
