#include "base/win.h"

#include "base/utf16.h"

namespace base::win {

std::wstring wide(std::string_view s) {
  const std::u16string u = utf16::fromUTF8(s);
  return std::wstring(u.begin(), u.end());
}

std::string narrow(std::wstring_view s) {
  return utf16::toUTF8(std::u16string_view(reinterpret_cast<const char16_t*>(s.data()), s.size()));
}

std::wstring filePath(std::string_view path) {
  std::wstring w = wide(path);
  // CreateDirectoryW refuses at 12 characters less than the others, which leaves room for an 8.3
  // name inside the folder.
  constexpr std::size_t limit = MAX_PATH - 12;
  if (w.size() < limit || w.starts_with(L"\\\\?\\") || w.starts_with(L"\\\\.\\")) return w;
  // The long form is taken as it is, without the clean-up of "." and ".." and "/" that the other
  // calls do: the full path gets it first.
  std::wstring full(w.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameW(w.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0) return w;
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n + 1);
  }
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':') return L"\\\\?\\" + full;
  return w;
}

std::wstring getEnv(const wchar_t* name) {
  std::wstring buf(32768, L'\0');  // the longest value the system allows, and its end
  const DWORD n = ::GetEnvironmentVariableW(name, buf.data(), DWORD(buf.size()));
  // The call returns 0 for an unset variable and the needed size when the buffer is too small;
  // both end as "".
  buf.resize(n < buf.size() ? n : 0);
  return buf;
}

std::string systemText(DWORD code) {
  wchar_t* buf = nullptr;
  // The system allocates the text and stores its address in buf, so LocalFree must release it,
  // after narrow has copied it.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string s = n && buf ? narrow(std::wstring_view(buf, n)) : std::string();
  if (buf) ::LocalFree(buf);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
    s.pop_back();
  if (s.empty()) s = "error " + std::to_string(code);
  return s;
}

}  // namespace base::win
