// OSFiles on Windows: wide-character file calls on UTF-8 paths (in the long form where they pass
// MAX_PATH), drive letters, the read-only attribute standing for the owner's write bit, and saves
// that keep the file as it was: ReplaceFileW, or a write in place where a replace cannot.
#include <aclapi.h>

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

using base::win::filePath;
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
  // The Windows calls used here report failure in two ways: CreateFileW returns
  // INVALID_HANDLE_VALUE, OpenProcess returns null. Both count as no handle, so the destructor
  // closes neither.
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  // The member is emptied before CloseHandle reports its result, so the destructor cannot close
  // the same handle twice, even when the close fails. Callers that write use this rather than the
  // destructor, because only here can a failed close be seen.
  bool close() { return ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE h_;
};

// Joins the two 32-bit halves and shifts the epoch. For example, 116444736010000000 ticks less the
// offset leaves 10000000 steps of 100 ns, which is one second after 1970-01-01.
std::chrono::system_clock::time_point toTime(FILETIME ft) {
  // FILETIME counts 100 ns steps since 1601-01-01; the system clock counts from 1970-01-01.
  const std::uint64_t ticks = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  constexpr std::uint64_t from1601to1970 = 116444736000000000ULL;
  using namespace std::chrono;
  // Both sides are made signed before subtracting, so a time before 1970 comes out negative
  // instead of wrapping round to a huge value.
  const auto since1970 = duration<std::int64_t, std::ratio<1, 10000000>>(
      static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(from1601to1970));
  return system_clock::time_point(duration_cast<system_clock::duration>(since1970));
}

// finalPath resolves every symbolic link and junction of an existing path.
std::optional<std::string> finalPath(const std::string& path) {
  handle h(::CreateFileW(filePath(path).c_str(), 0,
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

// Makes the path absolute without needing it to exist: GetFullPathNameW works on the text and the
// current directory, and links stay unresolved. An empty path means the current directory.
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
    // Positions 0 and 1 are exempt so that \\server keeps its leading pair. From position 2 on, a
    // separator after another is dropped: C:\\a becomes C:\a.
    if (i > 1 && isSep(buf[i]) && !out.empty() && isSep(out.back())) continue;
    out += buf[i];
  }
  // Three characters with a colon second is a drive root such as C:\. Its separator must stay,
  // because C: alone means the current directory on that drive.
  const bool root = out.size() == 3 && out[1] == L':';
  if (out.size() > 1 && isSep(out.back()) && !root) out.pop_back();
  return narrow(out);
}

std::vector<std::string> OSFiles::Drives() {
  std::vector<std::string> out;
  // No "insert a disk" box for an empty floppy or card reader.
  const UINT old = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Bit 0 stands for A, bit 1 for B and so on. A mask of 12 has bits 2 and 3 set, giving C: and
  // D:. A drive whose root cannot be queried, such as a reader with no card, is left out.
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
  HANDLE h = ::FindFirstFileExW(filePath(joinPath(dir, "*")).c_str(), FindExInfoBasic, &fd,
                                FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    // An empty drive root has not even "." to list.
    if (err != ERROR_FILE_NOT_FOUND ||
        ::GetFileAttributesW(filePath(dir).c_str()) == INVALID_FILE_ATTRIBUTES) {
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
      handle t(::CreateFileW(filePath(joinPath(dir, e.name)).c_str(), 0,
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
      filePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
  if (!::GetFileAttributesExW(filePath(path).c_str(), GetFileExInfoStandard, &a)) {
    return failOS("stat", path);
  }
  const auto size =
      static_cast<std::int64_t>((std::uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
  return FileInfo{
      .Size = size,
      .ModTime = toTime(a.ftLastWriteTime),
      .Regular = !(a.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)),
      .ReadOnly = (a.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0};
}

namespace {

// The attributes a save gives the new file of the old one. The read-only flag goes back after the
// replace, which Windows refuses over a read-only file; a compressed or encrypted file is made so
// by ReplaceFileW itself.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Where a save failed, for the choice between reporting it and writing in place.
enum class failedAt { nothing, create, owner, write, replace };

// What a replace gives the new file of the old. ReplaceFileW keeps the access control list, the
// alternate data streams (a downloaded file's mark among them), the object id, the short name, the
// attributes and the creation time; the last two are given here too, for the systems whose
// ReplaceFileW does not. The owner it does not keep: it is given where this user may.
struct keeping {
  DWORD attrs = 0;
  FILETIME created{};
  std::vector<BYTE> owner;  // a SID; empty when the system does not tell
};

// ownerOf is the SID of the owner of an open file; empty when the system does not tell.
std::vector<BYTE> ownerOf(HANDLE h) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &sd) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<BYTE> out;
  if (owner && ::IsValidSid(owner)) {
    const auto* p = static_cast<const BYTE*>(owner);
    out.assign(p, p + ::GetLengthSid(owner));
  }
  ::LocalFree(sd);
  return out;
}

// giveOwner makes sid the owner of the open file, unless it is already; false when Windows will
// not let this user (only the owner's own groups may be given without the restore privilege).
bool giveOwner(HANDLE h, std::vector<BYTE> sid) {
  if (sid.empty() || ownerOf(h) == sid) return true;
  return ::SetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, sid.data(), nullptr,
                           nullptr, nullptr) == ERROR_SUCCESS;
}

void clearAndDelete(const std::wstring& path) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(path.c_str());
}

// replaceFile is writeNewFrom; with keep it replaces an existing file by ReplaceFileW, and the new
// file gets what keep holds of the old one.
base::Status replaceFile(const std::string& path, const byteSource& src, unsigned perm,
                         const keeping* keep, failedAt* where = nullptr) {
  auto failed = [&](failedAt at) {
    if (where) *where = at;
  };
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  const std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? path : path.substr(cut + 1);

  // The owner can be given only through a handle opened to do it.
  const DWORD access = GENERIC_READ | GENERIC_WRITE |
                       (keep && !keep->owner.empty() ? WRITE_OWNER | READ_CONTROL : 0);
  std::string temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int tries = 0; h == INVALID_HANDLE_VALUE; ++tries) {
    temp = joinPath(dir, tempName(base));
    h = ::CreateFileW(filePath(temp).c_str(), access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = ::GetLastError();
      if (err != ERROR_FILE_EXISTS || tries >= 1000) {
        failed(failedAt::create);
        return failOS("create", path, err);
      }
    }
  }
  handle file(h);
  const std::wstring tempW = filePath(temp);

  auto fail = [&](std::string_view op, failedAt at) -> base::Status {
    const DWORD err = ::GetLastError();
    failed(at);
    if (file.ok()) file.close();
    clearAndDelete(tempW);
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
  if (!wrote) return fail("write", failedAt::write);
  if (!::FlushFileBuffers(file.get())) return fail("sync", failedAt::write);
  FILE_BASIC_INFO info{};
  if (keep) {
    info.FileAttributes = keep->attrs & keptAttributes;
    if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    info.CreationTime.LowPart = keep->created.dwLowDateTime;
    info.CreationTime.HighPart = static_cast<LONG>(keep->created.dwHighDateTime);
  } else {
    // Windows keeps one bit of the nine: the owner's write bit is the read-only attribute.
    info.FileAttributes = (perm & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  }
  if (!::SetFileInformationByHandle(file.get(), FileBasicInfo, &info, sizeof info)) {
    return fail("chmod", failedAt::write);
  }
  if (keep && !giveOwner(file.get(), keep->owner)) {
    return fail("keep the owner of", failedAt::owner);
  }
  if (!file.close()) return fail("close", failedAt::write);

  // Windows refuses to replace a read-only file, where POSIX only asks about the folder: lift the
  // flag for the replace (the new file carries its own) and put it back if the replace fails.
  const std::wstring target = filePath(path);
  const DWORD old = ::GetFileAttributesW(target.c_str());
  const bool lifted = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) &&
                      ::SetFileAttributesW(target.c_str(), old & ~DWORD(FILE_ATTRIBUTE_READONLY));
  if (!keep) {
    if (!::MoveFileExW(tempW.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD err = ::GetLastError();
      if (lifted) ::SetFileAttributesW(target.c_str(), old);
      ::SetLastError(err);
      return fail("rename", failedAt::replace);
    }
    return base::ok;
  }
  // With a backup name every way ReplaceFileW can fail leaves the old file under one of two
  // known names (without one, a replace that fails half-way may leave it under neither).
  const std::wstring backup = filePath(joinPath(dir, tempName(base)));
  if (!::ReplaceFileW(target.c_str(), tempW.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
    const DWORD err = ::GetLastError();
    failed(failedAt::replace);
    std::string kept;
    if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
        ::GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      kept = "; its old text is kept in " + narrow(backup);
    }
    if (lifted) ::SetFileAttributesW(target.c_str(), old);
    clearAndDelete(tempW);
    if (!kept.empty()) return base::fail(osError("replace", path, err).text + kept);
    return failOS("replace", path, err);
  }
  clearAndDelete(backup);
  if (lifted) {
    const DWORD now = ::GetFileAttributesW(target.c_str());
    ::SetFileAttributesW(target.c_str(),
                         (now == INVALID_FILE_ATTRIBUTES ? 0 : now) | FILE_ATTRIBUTE_READONLY);
  }
  return base::ok;
}

// readAt reads up to n bytes at the offset `at` of an open file; the count read, or -1.
long long readAt(HANDLE h, std::uint64_t at, char* buf, DWORD n) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD got = 0;
  if (!::ReadFile(h, buf, n, &got, &where)) {
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

bool writeAt(HANDLE h, std::uint64_t at, std::string_view data) {
  while (!data.empty()) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD put = 0;
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 30));
    if (!::WriteFile(h, data.data(), n, &put, &where) || put == 0) return false;
    data.remove_prefix(put);
    at += put;
  }
  return true;
}

bool cutAt(HANDLE h, std::uint64_t size) {
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
}

// readerOf is a byteSource of the first size bytes of an open file; a failed read leaves the
// system's error in err.
byteSource readerOf(HANDLE h, std::uint64_t size, DWORD& err) {
  return [h, size, &err](const byteSink& out) {
    std::string buf(std::size_t{1} << 20, '\0');
    for (std::uint64_t at = 0; at < size;) {
      const auto want = static_cast<DWORD>(std::min<std::uint64_t>(size - at, buf.size()));
      const long long got = readAt(h, at, buf.data(), want);
      if (got <= 0) {
        err = got < 0 ? ::GetLastError() : ERROR_HANDLE_EOF;
        return false;
      }
      if (!out(std::string_view(buf.data(), static_cast<std::size_t>(got)))) return false;
      at += static_cast<std::uint64_t>(got);
    }
    return true;
  };
}

}  // namespace

base::Status OSFiles::WriteFileNoted(const std::string& path, const byteSource& src,
                                     saveNotes& notes) {
  notes = {};
  auto abs = Abs(path);
  if (!abs) return std::unexpected(abs.error());
  const std::string target = finalPath(*abs).value_or(*abs);
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!::GetFileAttributesExW(filePath(target).c_str(), GetFileExInfoStandard, &a)) {
    const DWORD err = ::GetLastError();
    if (err != ERROR_FILE_NOT_FOUND) return failOS("stat", path, err);
    return replaceFile(target, src, 0666, nullptr);
  }
  if (a.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    return std::unexpected(notRegular(path));
  }
  // Neither reading attributes nor the owner asks for access that another program's share mode
  // could refuse. A file whose owner this user may not read is written in place, which keeps it.
  auto openOld = [&](DWORD access) {
    return ::CreateFileW(filePath(target).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  HANDLE h = openOld(FILE_READ_ATTRIBUTES | READ_CONTROL);
  const bool ownerHidden = h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED;
  if (ownerHidden) h = openOld(FILE_READ_ATTRIBUTES);
  handle old(h);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!old.ok() || !::GetFileInformationByHandle(old.get(), &info)) return failOS("stat", path);
  const keeping keep{info.dwFileAttributes, info.ftCreationTime, ownerOf(old.get())};
  old.close();
  // A replace would split the file from its other names.
  if (info.nNumberOfLinks > 1 || ownerHidden) return writeInPlace(path, target, src, notes);
  failedAt where = failedAt::nothing;
  auto replaced = replaceFile(target, src, 0, &keep, &where);
  if (replaced) return replaced;
  // The folder lets the file be written but not replaced (it is closed to new files, or to
  // deleting this one), another program holds the file open so that it cannot be renamed, or the
  // new file cannot have the old one's owner or access list: only writing in place can save it.
  const bool refused =
      where == failedAt::replace || where == failedAt::owner ||
      (where == failedAt::create && replaced.error().kind == base::ErrorKind::Permission);
  if (!refused) return replaced;
  return writeInPlace(path, target, src, notes);
}

base::Status OSFiles::writeInPlace(const std::string& path, const std::string& target,
                                   const byteSource& src, saveNotes& notes) {
  const std::wstring t = filePath(target);
  // The read-only flag is a lock that the user lifts by Save As (which asks): lifted for the
  // write, and put back.
  const DWORD attrs = ::GetFileAttributesW(t.c_str());
  const bool lifted = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY) &&
                      ::SetFileAttributesW(t.c_str(), attrs & ~DWORD(FILE_ATTRIBUTE_READONLY));
  struct putBack {
    const std::wstring& t;
    DWORD attrs;
    bool lifted;
    ~putBack() {
      if (lifted) ::SetFileAttributesW(t.c_str(), attrs);
    }
  } back{t, attrs, lifted};
  // Read and written through one handle, which others may go on reading and writing through
  // theirs but not delete or rename under it: the old bytes that are kept are those of the file
  // that is written over.
  handle file(::CreateFileW(t.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return failOS("open", path);
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return std::unexpected(notRegular(path));
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return failOS("stat", path);
  const auto oldSize = static_cast<std::uint64_t>(size.QuadPart);
  // The new text first goes to the recovery copy: a write that fails part-way, or a crash while
  // it runs, then loses nothing of it. (Failures of other files than the document read "write
  // PATH: what failed (why)", so that their reason is not taken for one about the document.)
  if (auto kept = SaveRecoveryFrom(path, src); !kept) {
    return base::fail("write " + path + ": no copy of the new text could be kept first (" +
                      kept.error().text + ")");
  }
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());

  // The old bytes, on stable storage before the first byte of the file is written over.
  DWORD readErr = 0;
  if (auto kept = writeNewFrom(paths->old, readerOf(file.get(), oldSize, readErr), 0600); !kept) {
    if (readErr) return failOS("read", path, readErr);
    return base::fail("write " + path + ": no copy of the old text could be kept first (" +
                      kept.error().text + ")");
  }
  // restore puts back the old bytes after a failed write, and says what became of the file.
  auto restore = [&](const base::Error& err) -> base::Status {
    notes.copyHeld = true;
    handle from(::CreateFileW(filePath(paths->old).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD why = from.ok() ? 0 : ::GetLastError();
    // The cut comes first: it gives back the room a longer new text took.
    if (why == 0 && !cutAt(file.get(), oldSize)) why = ::GetLastError();
    if (why == 0) {
      DWORD err2 = 0;
      const bool copied = readerOf(
          from.get(), oldSize, err2)([&, at = std::uint64_t{0}](std::string_view block) mutable {
        if (!writeAt(file.get(), at, block)) {
          err2 = ::GetLastError();
          return false;
        }
        at += block.size();
        return true;
      });
      if (!copied) why = err2 ? err2 : ERROR_WRITE_FAULT;
    }
    if (why == 0 && !::FlushFileBuffers(file.get())) why = ::GetLastError();
    if (why == 0) {
      from.close();
      (void)removeFile(paths->old);
      return std::unexpected(err);
    }
    return base::fail(err.text + "; its old text could not be put back (" +
                      base::win::systemText(why) + ") and is kept in " + paths->old);
  };
  std::uint64_t at = 0;
  DWORD writeErr = 0;
  const bool wrote = src([&](std::string_view block) {
    if (!writeAt(file.get(), at, block)) {
      writeErr = ::GetLastError();
      return false;
    }
    at += block.size();
    return true;
  });
  if (!wrote) return restore(osError("write", path, writeErr ? writeErr : ERROR_WRITE_FAULT));
  if (!cutAt(file.get(), at)) return restore(osError("truncate", path, ::GetLastError()));
  if (!::FlushFileBuffers(file.get())) return restore(osError("sync", path, ::GetLastError()));
  if (!file.close()) {
    notes.copyHeld = true;
    return base::fail(osError("close", path, ::GetLastError()).text + "; its old text is kept in " +
                      paths->old);
  }
  (void)removeFile(paths->old);
  (void)RemoveRecovery(path);
  return base::ok;
}

base::Status writeNew(const std::string& path, std::string_view data, unsigned perm) {
  return replaceFile(
      path, [data](const byteSink& out) { return out(data); }, perm, nullptr);
}

base::Status writeNewFrom(const std::string& path, const byteSource& src, unsigned perm) {
  return replaceFile(path, src, perm, nullptr);
}

bool plainFile(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(filePath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES &&
         !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool absent(const std::string& path) {
  if (::GetFileAttributesW(filePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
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

// Process ids are reused, so the start time is added to tell this process from a later one with
// the same id. The form is the id, a space, then the time, which processRunning takes apart.
std::string processMark() {
  return std::to_string(::GetCurrentProcessId()) + " " +
         std::to_string(createdAt(::GetCurrentProcess()));
}

// Takes a mark from processMark, or a bare process id. A mark that does not begin with a digit, or
// whose id is 0, counts as not running.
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
  // An ended process can still be opened while someone holds a handle to it, so a successful open
  // does not prove that it runs.
  if (::GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) return false;
  // Skips the one character after the id. With "1234 567" the id ends at index 4 and the start
  // time is "567". A mark without a time is matched by id alone.
  const std::string_view started = i < mark.size() ? mark.substr(i + 1) : std::string_view();
  return started.empty() || started == std::to_string(createdAt(process.get()));
}

base::Status removeFile(const std::string& path) {
  if (!::DeleteFileW(filePath(path).c_str())) return failOS("remove", path);
  return base::ok;
}

}  // namespace editor

namespace editor {

base::Result<std::string> readHead(const std::string& path, std::size_t n) {
  handle file(::CreateFileW(filePath(path).c_str(), GENERIC_READ,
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
  handle file(::CreateFileW(filePath(path).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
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
