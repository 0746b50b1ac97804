// Printing on Windows through the spooler: the printer the settings name, else the default one,
// and the words of what fails. (What reaches a printer is checked end to end, through Wine's
// spooler into a CUPS queue: tests/e2e/print_wine.sh.)
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "cmd/edit/printer.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

TEST(SpoolerPrinter, APrinterThatIsNoneIsNamedInTheError) {
  spoolerPrinter printer([] { return std::string("no such printer"); });
  auto st = printer.Print("text\n");
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().text.starts_with("no such printer: ")) << st.error().text;
}

TEST(SpoolerPrinter, ThePrinterIsTheOneTheSettingsNameWhenPrinting) {
  const fs::path dir =
      fs::temp_directory_path() / ("edit-print-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "scribbly");
  wchar_t old[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"AppData", old, 32768);
  ::SetEnvironmentVariableW(L"AppData", dir.c_str());
  auto printer = newPrinter();
  ASSERT_NE(printer, nullptr) << "the spooler is always there";
  // Named after the printer was made: the settings are read at each print.
  std::ofstream(dir / "scribbly" / "scribbly.ini") << "[Scribbly]\nTabStops=8\nPrinter=Nowhere\n";
  auto st = printer->Print("text\n");
  ::SetEnvironmentVariableW(L"AppData", n > 0 ? old : nullptr);
  std::error_code ec;
  fs::remove_all(dir, ec);
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().text.starts_with("Nowhere: ")) << st.error().text;
}

TEST(SpoolerPrinter, NoDefaultPrinterIsSaidSo) {
  DWORD size = 0;
  if (::GetDefaultPrinterW(nullptr, &size) || ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    GTEST_SKIP() << "this system has a default printer";
  }
  spoolerPrinter printer([] { return std::string(); });
  auto st = printer.Print("text\n");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, "Windows has no default printer");
}

}  // namespace
}  // namespace shell
