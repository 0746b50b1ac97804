/*
 * Picks the printer's name out of the settings text in one pass over its lines.
 */
#include "cmd/edit/printer.h"

#include "base/decimal.h"

namespace shell {

std::string printerSetting(std::string_view settings) {
  std::string out;
  while (!settings.empty()) {
    const std::size_t nl = settings.find('\n');
    const std::string_view line = base::trimSpace(settings.substr(0, nl));
    settings.remove_prefix(nl == std::string_view::npos ? settings.size() : nl + 1);
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && base::trimSpace(line.substr(0, eq)) == "Printer") {
      // A later line overwrites an earlier one, even with nothing: "Printer=A" then "Printer="
      // gives an empty name.
      out = std::string(base::trimSpace(line.substr(eq + 1)));
    }
  }
  return out;
}

}  // namespace shell
