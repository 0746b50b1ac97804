// Printing through a print command found on the search path: lpr, else lp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "editor/host.h"

namespace shell {

class cmdPrinter final : public editor::Printer {
 public:
  explicit cmdPrinter(std::string cmd) : cmd(std::move(cmd)) {}

  // Print starts the command without arguments and without a shell, gives it the text on its
  // standard input and waits for it. A failure reads "lpr: " followed by what the command said,
  // or, when it said nothing, how it failed.
  base::Status Print(const std::string& text) override;
  // PrintTold hears of the text in blocks as the command takes it, and every so often while the
  // command holds it up or, with all of it taken, has not yet ended.
  base::Status PrintTold(const std::string& text,
                         const std::function<void(std::uint64_t sent)>& told) override;

  std::string cmd;  // the full path of the print command
};

// newPrinter finds lpr, else lp, on the search path; nullptr when neither is there.
std::unique_ptr<editor::Printer> newPrinter();

// The platform's half.

// findOnPath gives the full path of an executable program on the search path, or "" when there is
// none. Only absolute folders of the search path are looked in: an empty or relative entry would
// run whatever program of that name lies in the folder the editor was started from.
std::string findOnPath(std::string_view name);

// commandRun is how a command ended: whether it succeeded, its standard output and standard error
// together, and otherwise the failure itself ("exit status 2", or why it could not be started).
struct commandRun {
  bool ok = false;
  std::string output;
  std::string failure;
};
// sentTold hears how many bytes of the input the command has taken so far: after about every
// `sentBlock` bytes, and about every `sentTickMs` while the command keeps the editor waiting (its
// input not taken, or its end not come).
using sentTold = std::function<void(std::uint64_t sent)>;
constexpr std::size_t sentBlock = 256 << 10;
constexpr int sentTickMs = 100;
// runCommand runs the command on the input; told, when given, hears how far it has got.
commandRun runCommand(const std::string& path, std::string_view input, const sentTold& told = {});

}  // namespace shell
