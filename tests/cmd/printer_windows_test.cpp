// Printing on Windows through a stand-in print command copied onto the search path of a
// temporary folder whose name is not in the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "cmd/edit/printer.h"
#include "cmd/print_text.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

std::wstring getEnv(const wchar_t* name) {
  std::wstring buf(32768, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(name, buf.data(), DWORD(buf.size()));
  buf.resize(n < buf.size() ? n : 0);
  return buf;
}

std::string utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

class WinPrinterTest : public testing::Test {
 protected:
  WinPrinterTest()
      : dir(fs::temp_directory_path() /
            (L"edit-печать-" + std::to_wstring(std::random_device{}()))),
        bin(dir / L"bin"),
        oldPath(getEnv(L"PATH")) {
    fs::create_directories(bin);
    // Only the temporary folder is searched, so the machine's own commands stay out of it.
    ::SetEnvironmentVariableW(L"PATH", bin.c_str());
    ::SetEnvironmentVariableW(L"PATHEXT", L".COM;.EXE;.BAT;.CMD");
  }
  ~WinPrinterTest() override {
    ::SetEnvironmentVariableW(L"PATH", oldPath.c_str());
    for (const wchar_t* name : {L"STANDIN_OUT", L"STANDIN_SAY", L"STANDIN_EXIT", L"STANDIN_WAIT"})
      ::SetEnvironmentVariableW(name, nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // command puts the stand-in on the search path under the given name.
  fs::path command(const std::wstring& name) {
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path standin = fs::path(std::wstring(self, n)).parent_path() / L"print_standin.exe";
    fs::copy_file(standin, bin / name, fs::copy_options::overwrite_existing);
    return bin / name;
  }

  std::string printedWith(const std::unique_ptr<editor::Printer>& p) {
    auto* cmd = dynamic_cast<cmdPrinter*>(p.get());
    return cmd ? cmd->cmd : "(none)";
  }

  fs::path dir, bin;
  std::wstring oldPath;
};

TEST_F(WinPrinterTest, FindsLprBeforeLpWithTheUsualExtensions) {
  EXPECT_EQ(newPrinter(), nullptr);
  const fs::path lp = command(L"lp.exe");
  EXPECT_EQ(printedWith(newPrinter()), utf8(lp));
  const fs::path lpr = command(L"lpr.exe");
  EXPECT_EQ(printedWith(newPrinter()), utf8(lpr));

  // A relative entry of the search path would run a program from the current folder.
  ::SetEnvironmentVariableW(L"PATH", L".;bin");
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  EXPECT_EQ(newPrinter(), nullptr);
  fs::current_path(cwd);
}

TEST_F(WinPrinterTest, PrintGivesTheTextOnStandardInput) {
  command(L"lpr.exe");
  const fs::path out = dir / L"printed";
  ::SetEnvironmentVariableW(L"STANDIN_OUT", out.c_str());
  auto printer = newPrinter();
  ASSERT_NE(printer, nullptr);
  const std::string text = textToPrint();
  EXPECT_TRUE(printer->Print(text));
  std::ifstream in(out, std::ios::binary);
  std::ostringstream got;
  got << in.rdbuf();
  EXPECT_TRUE(got.str() == text) << got.str().size() << " bytes printed";
}

TEST_F(WinPrinterTest, ALargeTextGoesWholeAndTheEditorHearsHowFarItHasGot) {
  // The command holds the text up before it reads any: the editor hears of the wait.
  command(L"lpr.exe");
  const fs::path out = dir / L"printed";
  ::SetEnvironmentVariableW(L"STANDIN_OUT", out.c_str());
  ::SetEnvironmentVariableW(L"STANDIN_WAIT", L"500");
  std::string text(4 << 20, '\0');
  std::uint32_t seed = 1;
  for (char& c : text) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 24);
  }
  std::vector<std::uint64_t> told;
  const base::Status st =
      newPrinter()->PrintTold(text, [&](std::uint64_t sent) { told.push_back(sent); });
  ASSERT_TRUE(st) << st.error().text;
  std::ifstream in(out, std::ios::binary);
  std::ostringstream got;
  got << in.rdbuf();
  EXPECT_TRUE(got.str() == text) << got.str().size() << " bytes printed";
  EXPECT_GE(told.size(), 2u);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_LE(told.empty() ? 0 : told.back(), text.size());
}

TEST_F(WinPrinterTest, FailuresNameTheCommandAndGiveItsWords) {
  command(L"lpr.exe");
  auto printer = newPrinter();
  ASSERT_NE(printer, nullptr);
  struct {
    const wchar_t* say;
    const wchar_t* exit;
    const char* want;
  } cases[] = {
      {L"  no default destination\r\n", L"1", "lpr.exe: no default destination"},
      {nullptr, L"3", "lpr.exe: exit status 3"},
  };
  for (const auto& c : cases) {
    ::SetEnvironmentVariableW(L"STANDIN_SAY", c.say);
    ::SetEnvironmentVariableW(L"STANDIN_EXIT", c.exit);
    const base::Status st = printer->Print("text");
    ASSERT_FALSE(st) << c.want;
    EXPECT_EQ(st.error().text, c.want);
  }

  // A command that is gone by the time of printing.
  fs::remove(bin / L"lpr.exe");
  const base::Status st = printer->Print("text");
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().text.starts_with("lpr.exe: can't start ")) << st.error().text;
}

}  // namespace
}  // namespace shell
