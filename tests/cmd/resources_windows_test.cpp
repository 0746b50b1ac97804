// What edit.exe carries for Windows: a manifest that the system takes (long paths, UTF-8 as the
// code page of narrow calls), and a version resource with the build's one version.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "editor/release.h"

namespace {

// The program beside the tests' folder: build/src/edit.exe for build/tests/cmd_tests.exe.
std::wstring editExe() {
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  dir.resize(dir.find_last_of(L"\\/"));
  dir.resize(dir.find_last_of(L"\\/"));
  return dir + L"\\src\\edit.exe";
}

std::string resourceText(HMODULE exe, LPCWSTR type, LPCWSTR name) {
  HRSRC found = ::FindResourceW(exe, name, type);
  if (!found) return {};
  HGLOBAL data = ::LoadResource(exe, found);
  return std::string(static_cast<const char*>(::LockResource(data)), ::SizeofResource(exe, found));
}

TEST(Resources, TheManifestAsksForLongPathsAndUTF8AndWindowsTakesIt) {
  const std::wstring exe = editExe();
  HMODULE m = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(m, nullptr) << "edit.exe not found beside the tests";
  const std::string manifest =
      resourceText(m, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));  // RT_MANIFEST, for the process
  ::FreeLibrary(m);
  EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("version=\"" + std::string(editor::appVersion) + "\""),
            std::string::npos);

  // The system reads it as it does when it starts the program: a manifest it cannot parse would
  // keep edit.exe from starting at all.
  ACTCTXW ctx{};
  ctx.cbSize = sizeof ctx;
  ctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  ctx.lpSource = exe.c_str();
  ctx.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE act = ::CreateActCtxW(&ctx);
  EXPECT_NE(act, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();
  if (act != INVALID_HANDLE_VALUE) ::ReleaseActCtx(act);
}

TEST(Resources, TheVersionIsTheBuilds) {
  const std::wstring exe = editExe();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string info(size, '\0');
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
  const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, editor::appVersion);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

  auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT n = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &n) || !n) {
      return std::wstring();
    }
    return std::wstring(value, n - 1);
  };
  EXPECT_EQ(text(L"ProductName"), L"Scribbly");
  const std::string version(editor::appVersion);
  EXPECT_EQ(text(L"FileVersion"), std::wstring(version.begin(), version.end()));
  EXPECT_EQ(text(L"ProductVersion"), std::wstring(version.begin(), version.end()));
}

}  // namespace
