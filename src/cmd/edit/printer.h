// Printing: on POSIX systems through a print command found on the search path, lpr, else lp; on
// Windows through the print spooler, to the printer the settings name or else the default one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "editor/host.h"

namespace shell {

// newPrinter gives the platform's printer: lpr, else lp, on the search path (nullptr when neither
// is there); on Windows the spooler.
std::unique_ptr<editor::Printer> newPrinter();

// printerSetting is the printer that a settings text names by a line "Printer=NAME" (the last
// such line, its value without the blanks around it); empty when it names none.
std::string printerSetting(std::string_view settings);

// POSIX systems: the print command.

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

// Windows: the print spooler.

// spoolerPrinter lays the text out on pages in a fixed-pitch font and prints them through the
// spooler (GDI): a page layout of its own reaches every printer, where raw text reaches only those
// that take plain text, and the spooler's TEXT type no text beyond the ANSI code page. Lines
// longer than the page is wide go on in the next line, a tab goes to the next of every eight
// columns and a form feed starts a new page.
class spoolerPrinter final : public editor::Printer {
 public:
  // named gives, when asked at each print, the printer to print on; empty for the default one.
  explicit spoolerPrinter(std::function<std::string()> named) : named(std::move(named)) {}

  // A failure reads "PRINTER: " followed by the system's reason, "Windows has no default printer"
  // when there is none.
  base::Status Print(const std::string& text) override;
  // PrintTold hears how much of the text is laid out, after every line.
  base::Status PrintTold(const std::string& text,
                         const std::function<void(std::uint64_t sent)>& told) override;
  void Title(const std::string& name) override { title = name; }

  std::function<std::string()> named;
  std::string title = "Untitled";
};

}  // namespace shell
