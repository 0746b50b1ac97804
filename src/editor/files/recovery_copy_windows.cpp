// The recovery store's calls into Windows. The folder is under the user's local application data,
// which is the user's own already.
#include <optional>
#include <string>

#include "base/win.h"
#include "editor/files/oserror.h"
#include "editor/files/osfiles.h"
#include "editor/files/recovery_copy_os.h"

namespace editor {

using base::win::filePath;
using base::win::narrow;
using base::win::wide;

namespace {

// withoutLongPrefix: the path without the \\?\ that lifts the length limit, which names the same
// file.
std::wstring withoutLongPrefix(std::wstring p) {
  if (p.starts_with(L"\\\\?\\UNC\\")) return L"\\" + p.substr(7);
  if (p.starts_with(L"\\\\?\\")) return p.substr(4);
  return p;
}

// longName is GetLongPathNameW of an existing path; none when it fails.
std::optional<std::wstring> longName(const std::wstring& path) {
  const std::wstring in = filePath(narrow(path));
  std::wstring buf(in.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetLongPathNameW(in.c_str(), buf.data(), DWORD(buf.size()));
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      return withoutLongPrefix(std::move(buf));
    }
    buf.resize(n + 1);
  }
}

}  // namespace

std::string recoveryKey(const std::string& abs) {
  const std::wstring path = withoutLongPrefix(wide(abs));
  // A file not saved yet has no long name of its own: the folders that exist have theirs.
  std::wstring head = path;
  std::wstring tail;
  for (;;) {
    if (auto full = longName(head)) {
      head = std::move(*full);
      break;
    }
    const std::size_t cut = head.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut < 3) break;
    tail = head.substr(cut) + tail;
    head.resize(cut);
  }
  std::wstring key = head + tail;
  // Windows' file systems compare names by a table of upper cases, one code unit for one.
  if (!key.empty()) {
    std::wstring upper(key.size(), L'\0');
    const int n =
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.data(), int(key.size()),
                        upper.data(), int(upper.size()), nullptr, nullptr, 0);
    if (n == int(key.size())) key = std::move(upper);
  }
  return narrow(key);
}

base::Status ownFolder(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(filePath(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return failOS("stat", path, ::GetLastError());
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) {
    return base::fail(path + ": a link, not followed");
  }
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return base::fail(path + " is not a folder");
  return base::ok;
}

bool ownFile(const std::string& path) {
  return plainFile(path);
}

std::chrono::system_clock::time_point modTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(filePath(path).c_str(), GetFileExInfoStandard, &data)) return {};
  // 100-nanosecond units since 1601, to the system clock's epoch of 1970.
  const std::uint64_t t = (std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                          data.ftLastWriteTime.dwLowDateTime;
  constexpr std::uint64_t since1601 = 116444736000000000ull;
  if (t < since1601) return {};
  using namespace std::chrono;
  return system_clock::time_point(
      duration_cast<system_clock::duration>(nanoseconds((t - since1601) * 100)));
}

base::Status moveFile(const std::string& from, const std::string& to) {
  if (!::MoveFileExW(filePath(from).c_str(), filePath(to).c_str(),
                     MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    return failOS("move", from, ::GetLastError());
  }
  return base::ok;
}

}  // namespace editor
