// The settings file on Windows lives in %AppData%\scribbly.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <random>

#include "cmd/edit/config.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

TEST(WinConfig, InAppData) {
  // A folder name outside the ANSI code page: the paths must stay wide or UTF-8 throughout.
  const fs::path dir =
      fs::temp_directory_path() / (L"edit-настройки-" + std::to_wstring(std::random_device{}()));
  fs::create_directories(dir);
  wchar_t old[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"AppData", old, 32768);
  ::SetEnvironmentVariableW(L"AppData", dir.c_str());

  auto config = newConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->Load().value_or("?"), "") << "a first start";
  ASSERT_TRUE(config->Save("[Scribbly]\r\nTabStops=4\r\n"));
  EXPECT_TRUE(fs::is_regular_file(dir / "scribbly" / "scribbly.ini"));
  EXPECT_EQ(config->Load().value_or("?"), "[Scribbly]\r\nTabStops=4\r\n");

  ::SetEnvironmentVariableW(L"AppData", nullptr);
  EXPECT_EQ(newConfig(), nullptr) << "no AppData, no settings";
  if (n > 0) ::SetEnvironmentVariableW(L"AppData", old);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace shell
