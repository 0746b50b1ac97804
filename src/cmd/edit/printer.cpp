/*
 * Picks the print command and turns the way it ended into a status. The path is found once, in
 * newPrinter; both print calls then go through PrintTold to runCommand.
 */
#include "cmd/edit/printer.h"

#include "editor/files/names.h"

namespace shell {

namespace {

std::string_view trimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\n\v\f\r";
  const std::size_t first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

base::Status cmdPrinter::Print(const std::string& text) {
  return PrintTold(text, {});
}

base::Status cmdPrinter::PrintTold(const std::string& text,
                                   const std::function<void(std::uint64_t sent)>& told) {
  const commandRun run = runCommand(cmd, text, told);
  if (run.ok) return base::ok;
  std::string reason(trimSpace(run.output));
  // Output of nothing but white space counts as silence: "\n" trims to nothing, so the message
  // falls back to, say, "exit status 2".
  if (reason.empty()) reason = run.failure;
  return base::fail(editor::pathBase(cmd, editor::systemRules()) + ": " + reason);
}

std::unique_ptr<editor::Printer> newPrinter() {
  for (std::string_view name : {"lpr", "lp"}) {
    if (std::string path = findOnPath(name); !path.empty()) {
      return std::make_unique<cmdPrinter>(std::move(path));
    }
  }
  return nullptr;
}

}  // namespace shell
