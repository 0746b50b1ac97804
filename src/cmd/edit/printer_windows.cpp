// The print command on Windows: found on PATH with the usual executable extensions, started
// without a shell, the text on its standard input.
#include <atomic>
#include <thread>
#include <vector>

#include "base/win.h"
#include "cmd/edit/printer.h"

namespace shell {

namespace {

using base::win::getEnv;
using base::win::narrow;
using base::win::wide;

std::vector<std::wstring> split(const std::wstring& s) {
  std::vector<std::wstring> out;
  std::size_t i = 0;
  while (i <= s.size()) {
    std::size_t j = s.find(L';', i);
    if (j == std::wstring::npos) j = s.size();
    out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

bool absolute(const std::wstring& dir) {
  return (dir.size() >= 3 && dir[1] == L':' && (dir[2] == L'\\' || dir[2] == L'/')) ||
         dir.starts_with(L"\\\\");
}

std::string lastErrorText() {
  return base::win::systemText(::GetLastError());
}

}  // namespace

std::string findOnPath(std::string_view name) {
  std::wstring exts = getEnv(L"PATHEXT");
  if (exts.empty()) exts = L".COM;.EXE;.BAT;.CMD";
  for (const std::wstring& dir : split(getEnv(L"PATH"))) {
    if (!absolute(dir)) continue;
    std::wstring folder = dir;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    for (const std::wstring& ext : split(exts)) {
      if (ext.empty()) continue;
      const std::wstring full = folder + wide(name) + ext;
      // The name as it is stored ("lpr.exe", not "lpr.EXE" from PATHEXT), for error messages.
      WIN32_FIND_DATAW found;
      const HANDLE h = ::FindFirstFileW(full.c_str(), &found);
      if (h == INVALID_HANDLE_VALUE) continue;
      ::FindClose(h);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      return narrow(folder + found.cFileName);
    }
  }
  return "";
}

commandRun runCommand(const std::string& path, std::string_view input, const sentTold& told) {
  commandRun run;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!::CreatePipe(&inRead, &inWrite, &inherit, 0)) {
    run.failure = "can't make a pipe: " + lastErrorText();
    return run;
  }
  if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) {
    run.failure = "can't make a pipe: " + lastErrorText();
    ::CloseHandle(inRead);
    ::CloseHandle(inWrite);
    return run;
  }
  // Only the child's ends are inherited.
  ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inRead;
  si.hStdOutput = outWrite;
  si.hStdError = outWrite;
  PROCESS_INFORMATION pi{};
  const std::wstring app = wide(path);
  std::wstring cmdline = L"\"" + app + L"\"";
  const BOOL started = ::CreateProcessW(app.c_str(), cmdline.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  const std::string why = started ? "" : lastErrorText();
  ::CloseHandle(inRead);
  ::CloseHandle(outWrite);
  if (!started) {
    ::CloseHandle(inWrite);
    ::CloseHandle(outRead);
    run.failure = "can't start " + path + ": " + why;
    return run;
  }

  // The text goes in on a thread of its own and the output comes back on another, so that a
  // command that answers before it has read everything cannot block the editor on a full pipe,
  // and the editor hears how far the command has got while it waits for it to end.
  std::atomic<std::uint64_t> sent{0};
  std::thread feed([inWrite, input, &sent] {
    for (std::string_view rest = input; !rest.empty();) {
      DWORD put = 0;
      const DWORD n = static_cast<DWORD>(std::min(rest.size(), sentBlock));
      if (!::WriteFile(inWrite, rest.data(), n, &put, nullptr)) break;
      rest.remove_prefix(put);
      sent.fetch_add(put, std::memory_order_relaxed);
    }
    ::CloseHandle(inWrite);
  });
  std::thread drain([outRead, &run] {
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(outRead, chunk, sizeof chunk, &got, nullptr) && got > 0) {
      run.output.append(chunk, got);
    }
    ::CloseHandle(outRead);
  });
  while (::WaitForSingleObject(pi.hProcess, told ? sentTickMs : INFINITE) == WAIT_TIMEOUT) {
    told(sent.load(std::memory_order_relaxed));
  }
  drain.join();
  feed.join();
  DWORD code = 1;
  if (!::GetExitCodeProcess(pi.hProcess, &code)) {
    run.failure = "can't wait for the command: " + lastErrorText();
  } else {
    run.ok = code == 0;
    if (!run.ok) run.failure = "exit status " + std::to_string(code);
  }
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return run;
}

}  // namespace shell
