// The printer the settings name for the Windows spooler: a line Printer=NAME of the settings file,
// which the editor's own settings leave alone.
#include <gtest/gtest.h>

#include "cmd/edit/printer.h"

namespace shell {
namespace {

TEST(PrinterSetting, TheLastPrinterLineNamesIt) {
  const struct {
    const char* settings;
    const char* want;
  } cases[] = {
      {"[Scribbly]\nTextColor=7\nPrinter=HP LaserJet 4\nKeys=modern\n", "HP LaserJet 4"},
      {"[Scribbly]\r\n  Printer =  Office  \r\n", "Office"},
      {"Printer=\\\\server\\queue", "\\\\server\\queue"},
      {"Printer=first\nPrinter=second\n", "second"},
      {"[Scribbly]\nTextColor=7\n", ""},
      {"Printers=x\nprinter=y\n; Printer\n", ""},
      {"Printer=\n", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printerSetting(c.settings), c.want) << c.settings;
}

}  // namespace
}  // namespace shell
