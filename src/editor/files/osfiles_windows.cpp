// OSFiles on Windows: wide-character file calls on UTF-8 paths, drive letters, and the read-only
// attribute standing for the owner's write bit.
#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/win.h"
#include "editor/files/oserror.h"
#include "editor/files/osfiles.h"
#include "editor/files/paths.h"

namespace editor {

namespace {

using base::win::narrow;
using base::win::wide;

bool isSep(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// A handle closed when it goes out of scope, unless it was closed on purpose first.
class handle {
 public:
  explicit handle(HANDLE h) : h_(h) {}
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  ~handle() {
    if (ok()) ::CloseHandle(h_);
  }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  bool close() { return ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE h_;
};

std::chrono::system_clock::time_point toTime(FILETIME ft) {
  // FILETIME counts 100 ns steps since 1601-01-01; the system clock counts from 1970-01-01.
  const std::uint64_t ticks = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  constexpr std::uint64_t from1601to1970 = 116444736000000000ULL;
  using namespace std::chrono;
  const auto since1970 = duration<std::int64_t, std::ratio<1, 10000000>>(
      static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(from1601to1970));
  return system_clock::time_point(duration_cast<system_clock::duration>(since1970));
}

// finalPath resolves every symbolic link and junction of an existing path.
std::optional<std::string> finalPath(const std::string& path) {
  handle h(::CreateFileW(wide(path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok()) return std::nullopt;
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        ::GetFinalPathNameByHandleW(h.get(), buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n + 1);
  }
  // The long form \\?\C:\... or \\?\UNC\server\share\...
  if (buf.starts_with(L"\\\\?\\UNC\\")) {
    buf = L"\\" + buf.substr(7);
  } else if (buf.starts_with(L"\\\\?\\")) {
    buf = buf.substr(4);
  }
  return narrow(buf);
}

}  // namespace

base::Result<std::string> OSFiles::Abs(const std::string& path) {
  std::wstring w = wide(path);
  std::replace(w.begin(), w.end(), L'/', L'\\');
  if (w.empty()) w = L".";
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameW(w.c_str(), DWORD(buf.size()), buf.data(), nullptr);
    if (n == 0) return failOS("abs", path);
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n + 1);
  }
  // No doubled separators, except the two that begin a network path; no separator at the end
  // but the root's.
  std::wstring out;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    if (i > 1 && isSep(buf[i]) && !out.empty() && isSep(out.back())) continue;
    out += buf[i];
  }
  const bool root = out.size() == 3 && out[1] == L':';
  if (out.size() > 1 && isSep(out.back()) && !root) out.pop_back();
  return narrow(out);
}

std::vector<std::string> OSFiles::Drives() {
  std::vector<std::string> out;
  // No "insert a disk" box for an empty floppy or card reader.
  const UINT old = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const DWORD mask = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    const wchar_t root[] = {wchar_t(L'A' + i), L':', L'\\', 0};
    if (::GetFileAttributesW(root) != INVALID_FILE_ATTRIBUTES) {
      out.push_back(std::string{char('A' + i), ':'});
    }
  }
  ::SetErrorMode(old);
  return out;
}

Files::Listing OSFiles::ReadDir(const std::string& dir) {
  Listing out;
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileExW(wide(joinPath(dir, "*")).c_str(), FindExInfoBasic, &fd,
                                FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    // An empty drive root has not even "." to list.
    if (err != ERROR_FILE_NOT_FOUND ||
        ::GetFileAttributesW(wide(dir).c_str()) == INVALID_FILE_ATTRIBUTES) {
      out.err = osError("open", dir, err == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : err);
    }
    return out;
  }
  struct entry {
    std::string name;
    DWORD attrs;
  };
  std::vector<entry> found;
  for (;;) {
    const std::wstring_view name = fd.cFileName;
    if (name != L"." && name != L"..") found.push_back({narrow(name), fd.dwFileAttributes});
    if (!::FindNextFileW(h, &fd)) {
      const DWORD err = ::GetLastError();
      if (err != ERROR_NO_MORE_FILES) out.err = osError("readdir", dir, err);
      break;
    }
  }
  ::FindClose(h);
  std::sort(found.begin(), found.end(),
            [](const entry& a, const entry& b) { return a.name < b.name; });
  for (entry& e : found) {
    bool isDir = (e.attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (e.attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
      // Follow the link: a dangling one is no folder.
      handle t(::CreateFileW(wide(joinPath(dir, e.name)).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      BY_HANDLE_FILE_INFORMATION info;
      isDir = t.ok() && ::GetFileInformationByHandle(t.get(), &info) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    out.entries.push_back({std::move(e.name), isDir});
  }
  return out;
}

base::Result<std::string> readRegular(const std::string& path, std::uint64_t limit, bool follow,
                                      const readProgress* told) {
  handle file(::CreateFileW(
      wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_SEQUENTIAL_SCAN | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
  if (!file.ok()) return failOS("open", path);
  if (!follow) {
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(file.get(), &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return std::unexpected(notRegular(path));
    }
  }
  // A pipe or a device (CON, NUL, COM1) could block or never end.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return std::unexpected(notRegular(path));
  auto tooLarge = [&] { return base::fail("read " + path + ": the file is too large to open"); };
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) size.QuadPart = 0;
  if (static_cast<std::uint64_t>(std::max<LONGLONG>(size.QuadPart, 0)) > limit) return tooLarge();
  std::string data;
  try {
    data.reserve(static_cast<std::size_t>(std::max<LONGLONG>(size.QuadPart, 0)));
    char chunk[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) break;
        return failOS("read", path, err);
      }
      if (got == 0) break;
      if (data.size() + got > limit) return tooLarge();
      data.append(chunk, got);
      // Told every few megabytes (the chunks are small).
      if (told && data.size() % (std::size_t{1} << 23) < got &&
          !(*told)(data.size(), static_cast<std::uint64_t>(size.QuadPart))) {
        return base::fail("read " + path + ": stopped");
      }
    }
  } catch (const std::bad_alloc&) {
    return tooLarge();
  } catch (const std::length_error&) {
    return tooLarge();
  }
  return data;
}

base::Result<FileInfo> OSFiles::Stat(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &a)) {
    return failOS("stat", path);
  }
  const auto size =
      static_cast<std::int64_t>((std::uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
  return FileInfo{
      .Size = size,
      .ModTime = toTime(a.ftLastWriteTime),
      .Regular = !(a.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))};
}

base::Status OSFiles::WriteFile(const std::string& path, const std::string& data) {
  return WriteFileFrom(path, [&data](const byteSink& out) { return out(data); });
}

base::Status OSFiles::WriteFileFrom(const std::string& path, const byteSource& data) {
  auto abs = Abs(path);
  if (!abs) return std::unexpected(abs.error());
  const std::string target = finalPath(*abs).value_or(*abs);
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!::GetFileAttributesExW(wide(target).c_str(), GetFileExInfoStandard, &a)) {
    const DWORD err = ::GetLastError();
    if (err != ERROR_FILE_NOT_FOUND) return failOS("stat", path, err);
    return writeNewFrom(target, data, 0666);
  }
  if (a.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    return std::unexpected(notRegular(path));
  }
  return writeNewFrom(target, data, (a.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666);
}

base::Status OSFiles::WriteFileNoted(const std::string& path, const byteSource& src,
                                     saveNotes& notes) {
  notes = {};
  return WriteFileFrom(path, src);
}

base::Status writeNew(const std::string& path, std::string_view data, unsigned perm) {
  return writeNewFrom(
      path, [data](const byteSink& out) { return out(data); }, perm);
}

base::Status writeNewFrom(const std::string& path, const byteSource& src, unsigned perm) {
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  const std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? path : path.substr(cut + 1);

  std::string temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int tries = 0; h == INVALID_HANDLE_VALUE; ++tries) {
    temp = joinPath(dir, tempName(base));
    h = ::CreateFileW(wide(temp).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = ::GetLastError();
      if (err != ERROR_FILE_EXISTS || tries >= 1000) return failOS("create", path, err);
    }
  }
  handle file(h);

  auto fail = [&](std::string_view op) -> base::Status {
    const DWORD err = ::GetLastError();
    if (file.ok()) file.close();
    ::SetFileAttributesW(wide(temp).c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(wide(temp).c_str());
    return failOS(op, path, err);
  };
  const bool wrote = src([&](std::string_view rest) {
    while (!rest.empty()) {
      DWORD put = 0;
      const DWORD n = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1 << 30));
      if (!::WriteFile(file.get(), rest.data(), n, &put, nullptr)) return false;
      rest.remove_prefix(put);
    }
    return true;
  });
  if (!wrote) return fail("write");
  if (!::FlushFileBuffers(file.get())) return fail("sync");
  // Windows keeps one bit of the nine: the owner's write bit is the read-only attribute.
  FILE_BASIC_INFO info{};
  info.FileAttributes = (perm & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  if (!::SetFileInformationByHandle(file.get(), FileBasicInfo, &info, sizeof info)) {
    return fail("chmod");
  }
  if (!file.close()) return fail("close");
  // Windows refuses to replace a read-only file, where POSIX only asks about the folder: lift the
  // flag for the rename (the new file carries its own) and put it back if the rename fails.
  const std::wstring target = wide(path);
  const DWORD old = ::GetFileAttributesW(target.c_str());
  const bool lifted = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) &&
                      ::SetFileAttributesW(target.c_str(), old & ~DWORD(FILE_ATTRIBUTE_READONLY));
  if (!::MoveFileExW(wide(temp).c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD err = ::GetLastError();
    if (lifted) ::SetFileAttributesW(target.c_str(), old);
    ::SetLastError(err);
    return fail("rename");
  }
  return base::ok;
}

bool plainFile(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES &&
         !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool absent(const std::string& path) {
  if (::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD err = ::GetLastError();
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

namespace {

// When the process began, in 100-nanosecond units; 0 when it cannot be told.
std::uint64_t createdAt(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (std::uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

std::string processMark() {
  return std::to_string(::GetCurrentProcessId()) + " " +
         std::to_string(createdAt(::GetCurrentProcess()));
}

bool processRunning(std::string_view mark) {
  unsigned long pid = 0;
  std::size_t i = 0;
  for (; i < mark.size() && mark[i] >= '0' && mark[i] <= '9'; ++i)
    pid = pid * 10 + (mark[i] - '0');
  if (i == 0 || pid == 0) return false;
  handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  // A process that exists but may not be asked about still runs.
  if (!process.ok()) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  if (::GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) return false;
  const std::string_view started = i < mark.size() ? mark.substr(i + 1) : std::string_view();
  return started.empty() || started == std::to_string(createdAt(process.get()));
}

base::Status removeFile(const std::string& path) {
  if (!::DeleteFileW(wide(path).c_str())) return failOS("remove", path);
  return base::ok;
}

}  // namespace editor

namespace editor {

base::Result<std::string> readHead(const std::string& path, std::size_t n) {
  handle file(::CreateFileW(wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return failOS("open", path, ::GetLastError());
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    DWORD r = 0;
    if (!::ReadFile(file.get(), out.data() + got, static_cast<DWORD>(n - got), &r, nullptr)) {
      return failOS("read", path, ::GetLastError());
    }
    if (r == 0) break;
    got += r;
  }
  out.resize(got);
  return out;
}

base::Status appendAt(const std::string& path, std::uint64_t at, std::string_view data) {
  handle file(::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return failOS("open", path, ::GetLastError());
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return failOS("stat", path, ::GetLastError());
  if (static_cast<std::uint64_t>(size.QuadPart) < at) {
    return base::fail(path + " is shorter than the copy that was written to it");
  }
  LARGE_INTEGER pos{};
  pos.QuadPart = static_cast<LONGLONG>(at);
  // Whatever lies past `at` is a record that a failed write left cut short.
  if (!::SetFilePointerEx(file.get(), pos, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get())) {
    return failOS("truncate", path, ::GetLastError());
  }
  while (!data.empty()) {
    DWORD put = 0;
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 30));
    if (!::WriteFile(file.get(), data.data(), n, &put, nullptr)) {
      return failOS("write", path, ::GetLastError());
    }
    data.remove_prefix(put);
  }
  if (!::FlushFileBuffers(file.get())) return failOS("sync", path, ::GetLastError());
  if (!file.close()) return failOS("close", path, ::GetLastError());
  return base::ok;
}

}  // namespace editor
