// OSFiles on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "editor/files/oserror.h"
#include "editor/files/osfiles.h"
#include "editor/files/paths.h"

namespace editor {

namespace {

// A file descriptor closed when it goes out of scope, unless it was closed on purpose first.
class fileDesc {
 public:
  explicit fileDesc(int fd) : fd_(fd) {}
  fileDesc(const fileDesc&) = delete;
  fileDesc& operator=(const fileDesc&) = delete;
  ~fileDesc() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // close gives the result of close(2); afterwards the destructor does nothing.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// clean removes "." and ".." elements and doubled separators from an absolute path.
std::string clean(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

std::chrono::system_clock::time_point toTime(const struct timespec& ts) {
  using namespace std::chrono;
  return system_clock::time_point(
      duration_cast<system_clock::duration>(seconds(ts.tv_sec) + nanoseconds(ts.tv_nsec)));
}

// readAll reads from fd until the end of the file, appending to data; past limit bytes in all it
// stops with errno EFBIG.
bool readAll(int fd, std::string& data, std::uint64_t limit) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (data.size() + static_cast<std::uint64_t>(got) > limit) {
      errno = EFBIG;
      return false;
    }
    data.append(chunk, static_cast<std::size_t>(got));
  }
}

// A large file is read in pieces by a few threads side by side. From the page cache, reading into
// fresh memory is mostly the page faults that give the buffer its pages (a fault for every 4 KB),
// and those are taken in parallel as well as the copying; from a disk, several reads in flight
// keep it busier. (Huge pages would save the faults, but where memory is fragmented the system
// compacts it for them first, which made reading a gigabyte take two to six times as long, and
// never the same time twice.)
constexpr std::size_t sharedFrom = std::size_t{1} << 23;  // below this, one thread reads
constexpr unsigned readersMax = 4;

// The pieces: a few for each thread, and none above 8 MB, so that whoever follows the read hears
// of it a few times a second even from a slow disk.
std::size_t pieceOf(std::size_t n) {
  constexpr std::size_t least = std::size_t{1} << 20;
  constexpr std::size_t most = std::size_t{1} << 23;
  return std::clamp(n / (4 * readersMax), least, most) & ~(least - 1);
}

// readPieces fills buf with the first n bytes of the file open at fd and gives how many of them
// came in one run from the start: fewer than n when the file was shorter than that by then. err is
// the errno of a failed read. told, when given, hears on the calling thread how many bytes are in
// after each piece, and stops the reading when it answers false (stopped).
std::size_t readPieces(int fd, char* buf, std::size_t n, const readProgress* told, bool& stopped,
                       int& err) {
  std::atomic<std::size_t> next{0};  // the next piece to take
  std::atomic<std::size_t> done{0};  // bytes read so far
  std::atomic<std::size_t> end{n};   // where the file turned out to end, if before n
  std::atomic<int> failure{0};
  std::atomic<bool> halt{false};
  std::size_t heard = 0;  // what told last heard
  const std::size_t piece = pieceOf(n);
  // take reads pieces until none is left; the calling thread tells after each of its own.
  auto take = [&](bool telling) {
    while (!halt.load(std::memory_order_relaxed)) {
      const std::size_t at = next.fetch_add(1, std::memory_order_relaxed) * piece;
      if (at >= n) return;
      const std::size_t want = std::min(piece, n - at);
      std::size_t got = 0;
      while (got < want) {
        const ssize_t r = ::pread(fd, buf + at + got, want - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
          int none = 0;
          failure.compare_exchange_strong(none, errno);
        }
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
      }
      done.fetch_add(got, std::memory_order_relaxed);
      if (got < want) {
        // The file is shorter than it was: what lies past this point is not read.
        std::size_t was = end.load();
        while (at + got < was && !end.compare_exchange_weak(was, at + got)) {
        }
        halt.store(true);
        return;
      }
      if (telling && told) {
        heard = done.load(std::memory_order_relaxed);
        if (!(*told)(heard, n)) {
          stopped = true;
          halt.store(true);
          return;
        }
      }
    }
  };
  std::vector<std::thread> readers;
  if (n >= sharedFrom) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    try {
      readers.reserve(readersMax);
      for (unsigned k = 1; k < std::min(cores, readersMax); ++k)
        readers.emplace_back(take, false);
    } catch (const std::exception&) {
      // No more threads to be had: those there are share the work.
    }
  }
  take(true);
  for (std::thread& t : readers)
    t.join();
  // The last pieces may have come in on the other threads: told hears of them too, and may still
  // stop the reading (its caller then takes nothing of it).
  if (told && !halt.load() && done.load() > heard && !(*told)(done.load(), n)) stopped = true;
  err = failure.load();
  return end.load();
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), std::min<std::size_t>(data.size(), 1 << 30));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// writeBehind hands a file's bytes to the disk while the rest is still being written. Left to
// itself the system starts writing back only once dirty pages pile up or grow old, and the flush
// at the end of a save then waits for the whole file; this way the disk works while the text is
// encoded and copied, and the flush waits for the last few megabytes. Only a start: the flush
// still waits for every byte, as before.
class writeBehind {
 public:
  explicit writeBehind(int fd) : fd_(fd) {}
  void wrote(std::size_t n) {
    written_ += static_cast<off_t>(n);
    if (written_ - started_ < window) return;
#ifdef SYNC_FILE_RANGE_WRITE
    (void)::sync_file_range(fd_, started_, written_ - started_, SYNC_FILE_RANGE_WRITE);
#endif
    started_ = written_;
  }

 private:
  static constexpr off_t window = off_t{8} << 20;
  int fd_;
  off_t written_ = 0;
  off_t started_ = 0;
};

// blockWriter writes a file's blocks, from a few megabytes on, on a thread of its own: making the
// bytes (encoding the lines) and copying them into the system then go on side by side instead of
// one after the other. Each block is copied into one of a few buffers of the writer's, taken in
// turn, since the block itself is only lent for the call. A block too large for that (a whole
// file handed over at once) is written where it comes, once those before it are.
class blockWriter {
 public:
  explicit blockWriter(int fd) : fd_(fd), behind_(fd) {}
  blockWriter(const blockWriter&) = delete;
  blockWriter& operator=(const blockWriter&) = delete;
  ~blockWriter() { (void)finish(); }

  // put writes a block, or takes it to write; false once a write failed (err() says why).
  bool put(std::string_view block) {
    if (!tried_ && written_ >= aheadFrom && block.size() <= copiedMax) start();
    if (!thread_.joinable() || block.size() > copiedMax) {
      if (!finish()) return false;
      err_ = write(block);
      failed_ = err_ != 0;
      return !failed_;
    }
    std::unique_lock lock(mu_);
    changed_.wait(lock, [&] { return failed_ || queued_ < slots; });
    if (failed_) return false;
    std::string& slot = buffers_[(first_ + queued_) % slots];
    lock.unlock();
    // Only this thread fills a free slot, and the writer does not read it until it is queued.
    slot.assign(block);
    lock.lock();
    ++queued_;
    changed_.notify_all();
    return true;
  }
  // finish waits until every block taken is written; false when one failed.
  bool finish() {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mu_);
        done_ = true;
      }
      changed_.notify_all();
      thread_.join();
      done_ = false;
      tried_ = false;  // a later block may start it again
    }
    return !failed_;
  }
  int err() const { return err_; }

 private:
  static constexpr std::size_t aheadFrom = std::size_t{8} << 20;
  static constexpr std::size_t copiedMax = std::size_t{4} << 20;
  static constexpr std::size_t slots = 4;

  // write gives 0, or the errno of the failed write.
  int write(std::string_view block) {
    if (!writeAll(fd_, block)) return errno ? errno : EIO;
    written_ += block.size();
    behind_.wrote(block.size());
    return 0;
  }
  // start gives the writer its thread and its buffers, whole, so that a copy into one never
  // allocates; without them every block is written where it comes.
  void start() {
    tried_ = true;
    try {
      for (std::string& b : buffers_)
        b.reserve(copiedMax);
      thread_ = std::thread([this] { run(); });
    } catch (const std::exception&) {
    }
  }
  void run() {
    std::unique_lock lock(mu_);
    for (;;) {
      changed_.wait(lock, [&] { return queued_ > 0 || done_; });
      if (queued_ == 0) return;
      const std::string& slot = buffers_[first_];
      lock.unlock();
      const int err = write(slot);
      lock.lock();
      first_ = (first_ + 1) % slots;
      --queued_;
      if (err != 0) {
        err_ = err;
        failed_ = true;
        queued_ = 0;  // what comes after a failed write is not written
      }
      changed_.notify_all();
    }
  }

  int fd_;
  writeBehind behind_;
  std::size_t written_ = 0;  // by whichever thread writes; the other reads it only when joined
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable changed_;
  std::string buffers_[slots];
  std::size_t first_ = 0;   // the oldest block queued
  std::size_t queued_ = 0;  // blocks waiting to be written
  bool tried_ = false;      // start() was called, since the thread last ended
  bool done_ = false;
  bool failed_ = false;
  int err_ = 0;
};

// The creation mask, read without changing it where the system allows (umask(2) can only be read
// by setting it, which would race with files created meanwhile).
mode_t creationMask() {
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "Umask: %o", &mask) == 1) {
        found = true;
        break;
      }
    }
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Where a save failed, for the choice between reporting it and writing in place.
enum class failedAt { nothing, create, attributes, write, rename, mountPoint };

// An extended attribute of a file: its name ("user.origin", "system.posix_acl_access" for the
// access control list) and its value.
struct attribute {
  std::string name;
  std::string value;
};

constexpr std::string_view accessList = "system.posix_acl_access";
// The file capabilities, which the system drops from a file whenever it is written or given
// away: set last.
constexpr std::string_view capabilities = "security.capability";

// attributeWords is what the user reads for an attribute that a save could not keep.
std::string attributeWords(std::string_view name) {
  if (name == accessList) return "access control list";
  if (name == capabilities) return "capabilities";
  return std::string(name);
}

// readAttributes lists the extended attributes that this process may read, by list (which fills
// a buffer with the names, each ending in a zero byte) and get (one value), as the xattr calls
// do. A file system without them has none.
template <class List, class Get>
base::Result<std::vector<attribute>> readAttributes(const std::string& path, List list, Get get) {
  std::vector<attribute> out;
  std::string names;
  for (;;) {
    const ssize_t n = list(nullptr, 0);
    if (n < 0 && (errno == ENOTSUP || errno == ENOSYS)) return out;
    if (n < 0) return failOS("list the attributes of", path);
    names.resize(static_cast<std::size_t>(n));
    const ssize_t got = list(names.data(), names.size());
    if (got < 0 && errno == ERANGE) continue;  // one was added meanwhile
    if (got < 0) return failOS("list the attributes of", path);
    names.resize(static_cast<std::size_t>(got));
    break;
  }
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    attribute a{names.substr(at, end - at), {}};
    at = end == std::string::npos ? names.size() : end + 1;
    if (a.name.empty()) continue;
    for (;;) {
      const ssize_t n = get(a.name.c_str(), nullptr, 0);
      if (n < 0 && errno == ENODATA) break;  // removed meanwhile
      if (n < 0) return failOS("read the attribute " + a.name + " of", path);
      a.value.resize(static_cast<std::size_t>(n));
      const ssize_t got = get(a.name.c_str(), a.value.data(), a.value.size());
      if (got < 0 && errno == ERANGE) continue;
      if (got < 0) return failOS("read the attribute " + a.name + " of", path);
      a.value.resize(static_cast<std::size_t>(got));
      out.push_back(std::move(a));
      break;
    }
  }
  return out;
}

base::Result<std::vector<attribute>> attributesOf(const std::string& path) {
  return readAttributes(
      path, [&](char* buf, std::size_t n) { return ::listxattr(path.c_str(), buf, n); },
      [&](const char* name, void* buf, std::size_t n) {
        return ::getxattr(path.c_str(), name, buf, n);
      });
}

base::Result<std::vector<attribute>> attributesOf(int fd, const std::string& path) {
  return readAttributes(
      path, [&](char* buf, std::size_t n) { return ::flistxattr(fd, buf, n); },
      [&](const char* name, void* buf, std::size_t n) { return ::fgetxattr(fd, name, buf, n); });
}

// giveAttribute sets an attribute of an open file; true also when the file has it with that
// value already (a security label that the system gives every new file of the folder).
bool giveAttribute(int fd, const attribute& a) {
  if (::fsetxattr(fd, a.name.c_str(), a.value.data(), a.value.size(), 0) == 0) return true;
  std::string have(a.value.size() + 1, '\0');
  const ssize_t n = ::fgetxattr(fd, a.name.c_str(), have.data(), have.size());
  return n >= 0 && have.compare(0, static_cast<std::size_t>(n), a.value) == 0 &&
         static_cast<std::size_t>(n) == a.value.size();
}

// bitsWords is what the user reads for the special permission bits a save could not keep.
std::string bitsWords(mode_t lost) {
  std::vector<std::string> bits;
  if (lost & S_ISUID) bits.emplace_back("setuid");
  if (lost & S_ISGID) bits.emplace_back("setgid");
  if (lost & S_ISVTX) bits.emplace_back("sticky");
  std::string out;
  for (std::size_t i = 0; i < bits.size(); ++i)
    out += (i == 0 ? "" : " and ") + bits[i];
  return out + (bits.size() == 1 ? " bit" : " bits");
}

// What a replace gives the new file of the old one, and how it deals with what it cannot give.
struct keeping {
  const struct stat& old;
  const std::vector<attribute>& attrs;
  // An attribute that the new file cannot be given fails the replace (the caller can write in
  // place instead) rather than being left out and noted.
  bool strict;
  std::vector<std::string>& dropped;
};

// A temporary file is locked by its writer for as long as it is written; one that can be locked
// and has not been touched for a while belongs to a save that was killed. (The pause covers the
// moment between creating the file and locking it.)
constexpr int leftoverAge = 10;  // seconds

// removeLeftovers deletes the temporary files of killed saves of the file named base in dir.
void removeLeftovers(const std::string& dir, std::string_view base) {
  const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return;
  DIR* list = ::fdopendir(d);
  if (!list) {
    ::close(d);
    return;
  }
  const std::time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(list)) {
    if (!isTempOf(e->d_name, base)) continue;
    fileDesc f(::openat(d, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (f.get() < 0 || ::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_uid != ::geteuid() || now - st.st_mtime < leftoverAge) continue;
    if (::flock(f.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is still at work
    ::unlinkat(d, e->d_name, 0);
  }
  ::closedir(list);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A file whose last name a rename takes is given back to the system inside the rename: its pages
// in the cache and its blocks on the disk, which for a file of a gigabyte takes a tenth of a
// second. heldOld keeps a large one open across the rename and lets it go on a thread of its own
// afterwards, so that the save does not wait for that.
class heldOld {
 public:
  explicit heldOld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= heldFrom) {
      fd_ = fd;
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  heldOld(const heldOld&) = delete;
  heldOld& operator=(const heldOld&) = delete;
  ~heldOld() {
    if (fd_ >= 0) ::close(fd_);
  }
  // release lets the file go in the background (here, where no thread is to be had).
  void release() {
    if (fd_ < 0) return;
    try {
      std::thread([fd = fd_] { ::close(fd); }).detach();
      fd_ = -1;
    } catch (const std::exception&) {
    }
  }

 private:
  static constexpr off_t heldFrom = off_t{64} << 20;
  int fd_ = -1;
};

// replaceFile is writeNewFrom, and when keep is given, the new file also gets what the old one
// had: its owner and group where the system lets it (a file shared through its group stays
// shared after a save), its special permission bits with its owner, its attributes.
base::Status replaceFile(const std::string& path, const byteSource& src, unsigned perm,
                         const keeping* keep, failedAt* where = nullptr) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = folderOf(path);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  auto failed = [&](failedAt at) {
    if (where) *where = at;
  };
  removeLeftovers(dir, base);

  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    temp = joinPath(dir, tempName(base));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || tries >= 1000)) {
      failed(failedAt::create);
      return failOS("create", path);
    }
  }
  fileDesc file(fd);
  // Held until the file is closed: it tells the next save that this one is still at work.
  (void)::flock(file.get(), LOCK_EX | LOCK_NB);

  auto fail = [&](std::string_view op, failedAt at, int err = errno) -> base::Status {
    failed(at);
    if (file.get() >= 0) file.close();
    ::unlink(temp.c_str());
    return failOS(op, path, err);
  };
  std::vector<std::string> dropped;
  // giveAll gives the new file the attributes (all but the capabilities, or those alone): false
  // when one cannot be given and the replace is to fail for it.
  auto giveAll = [&](bool caps) {
    for (const attribute& a : keep->attrs) {
      if ((a.name == capabilities) != caps || giveAttribute(file.get(), a)) continue;
      if (keep->strict) return false;
      dropped.push_back(attributeWords(a.name));
    }
    return true;
  };
  if (keep) {
    // Before the data, so that a file whose attributes cannot be reproduced costs no writing.
    if (!giveAll(false)) return fail("keep the attributes of", failedAt::attributes);
    // A folder's default access list gives one to every new file; the old file had none.
    const bool listed = std::any_of(keep->attrs.begin(), keep->attrs.end(),
                                    [](const attribute& a) { return a.name == accessList; });
    if (!listed) (void)::fremovexattr(file.get(), std::string(accessList).c_str());
  }
  blockWriter writer(file.get());
  const bool wrote = src([&](std::string_view block) { return writer.put(block); });
  if (!writer.finish() || !wrote) {
    return fail("write", failedAt::write, writer.err() ? writer.err() : EIO);
  }
  mode_t mode = static_cast<mode_t>(perm);
  if (keep) {
    // Only the superuser may give a file away; anyone may keep its group when they belong to it.
    const struct stat& old = keep->old;
    if (::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
      (void)!::fchown(file.get(), static_cast<uid_t>(-1), old.st_gid);
    }
    struct stat now;
    if (::fstat(file.get(), &now) != 0) return fail("stat", failedAt::write);
    if (now.st_uid != old.st_uid) dropped.emplace_back("owner");
    if (now.st_gid != old.st_gid) dropped.emplace_back("group");
    // The special bits belong with the owner: a setuid program must not become this user's.
    const mode_t special = old.st_mode & (S_ISUID | S_ISGID | S_ISVTX);
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) {
      mode |= special;
    } else if (special) {
      dropped.push_back(bitsWords(special));
    }
  }
  // The bits are set before the flush so that they reach the disk together with the data.
  if (::fchmod(file.get(), mode) != 0) return fail("chmod", failedAt::write);
  if (keep && !giveAll(true)) return fail("keep the capabilities of", failedAt::attributes);
  if (::fsync(file.get()) != 0) return fail("sync", failedAt::write);
  if (file.close() != 0) return fail("close", failedAt::write);
  heldOld old(path);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    // A mount point cannot be renamed over, on its own file system or from another.
    const int err = errno;
    const bool mounted = err == EBUSY || err == EXDEV;
    return fail("rename", mounted ? failedAt::mountPoint : failedAt::rename, err);
  }
  old.release();
  if (keep) keep->dropped.insert(keep->dropped.end(), dropped.begin(), dropped.end());

  // The rename lives in the folder: flush it too, so the new name survives a crash. The file is
  // already in place, so a folder that cannot be flushed is no failure of the save.
  if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return base::ok;
}

// keepsOwner: a new file made by this process can be given the old file's owner and group.
bool keepsOwner(const struct stat& st) {
  if (::geteuid() == 0) return true;
  if (st.st_uid != ::geteuid()) return false;
  if (st.st_gid == ::getegid()) return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)) + 1);
  const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
  return std::find(groups.begin(), groups.begin() + std::max(n, 0), st.st_gid) !=
         groups.begin() + std::max(n, 0);
}

// mountPoint: the file at path is mounted there (a bind mount of a single file, as containers
// have for /etc/hosts), so that no rename can replace it. The system says so where it can; else a
// file on another device than its folder is one.
bool mountPoint(const std::string& path, const struct stat& st) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &sx) == 0 &&
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  struct stat folder;
  return ::stat(folderOf(path).c_str(), &folder) == 0 && folder.st_dev != st.st_dev;
}

// copyBytes copies the first size bytes of the file open at from to the same places in the file
// open at to; 0, or the errno of the failed read or write.
int copyBytes(int from, int to, off_t size) {
  std::string buf(std::size_t{1} << 20, '\0');
  for (off_t at = 0; at < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, buf.size()));
    const ssize_t got = ::pread(from, buf.data(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;  // the copy is shorter than it was written
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          ::pwrite(to, buf.data() + done, static_cast<std::size_t>(got - done), at + done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      done += put;
    }
    at += got;
  }
  return 0;
}

// readerOf is a byteSource of the first size bytes of the file open at fd; a failed read leaves
// its errno in err.
byteSource readerOf(int fd, off_t size, int& err) {
  return [fd, size, &err](const byteSink& out) {
    std::string buf(std::size_t{1} << 20, '\0');
    for (off_t at = 0; at < size;) {
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, buf.size()));
      const ssize_t got = ::pread(fd, buf.data(), want, at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        err = got < 0 ? errno : EIO;
        return false;
      }
      if (!out(std::string_view(buf.data(), static_cast<std::size_t>(got)))) return false;
      at += got;
    }
    return true;
  };
}

}  // namespace

base::Result<std::string> OSFiles::Abs(const std::string& path) {
  if (path.starts_with('/')) return clean(path);
  std::string cwd(PATH_MAX, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return failOS("getcwd", path);
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(std::strlen(cwd.c_str()));
  return clean(cwd + "/" + path);
}

std::vector<std::string> OSFiles::Drives() {
  return {};
}

Files::Listing OSFiles::ReadDir(const std::string& dir) {
  Listing out;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    out.err = osError("open", dir, errno);
    return out;
  }
  DIR* d = ::fdopendir(fd);
  if (!d) {
    out.err = osError("open", dir, errno);
    ::close(fd);
    return out;
  }
  struct entry {
    std::string name;
    unsigned char type;
  };
  std::vector<entry> found;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) out.err = osError("readdir", dir, errno);
      break;
    }
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    found.push_back({std::string(name), e->d_type});
  }
  std::sort(found.begin(), found.end(),
            [](const entry& a, const entry& b) { return a.name < b.name; });
  for (entry& e : found) {
    bool isDir = e.type == DT_DIR;
    if (e.type == DT_LNK || e.type == DT_UNKNOWN) {
      // stat follows the link: a link to a folder lists as a folder, a dangling one does not.
      struct stat st;
      isDir = ::fstatat(::dirfd(d), e.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    out.entries.push_back({std::move(e.name), isDir});
  }
  ::closedir(d);
  return out;
}

base::Result<std::string> readRegular(const std::string& path, std::uint64_t limit, bool follow,
                                      const readProgress* told) {
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come; the type is
  // then known from the open file itself, so nothing can be swapped in between.
  fileDesc file(::open(path.c_str(),
                       O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW)));
  if (file.get() < 0) {
    const int err = errno;
    if (err == ELOOP && !follow) return std::unexpected(notRegular(path));
    // A socket cannot be opened at all (ENXIO); say what it is, not how opening it failed.
    struct stat st;
    if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return std::unexpected(notRegular(path));
    }
    return failOS("open", path, err);
  }
  struct stat st;
  if (::fstat(file.get(), &st) != 0) return failOS("stat", path);
  if (!S_ISREG(st.st_mode)) return std::unexpected(notRegular(path));
  if (const int flags = ::fcntl(file.get(), F_GETFL); flags >= 0) {
    ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
  }
  auto tooLarge = [&] { return base::fail("read " + path + ": the file is too large to open"); };
  if (static_cast<std::uint64_t>(st.st_size) > limit) return tooLarge();

  // A regular file is read straight into one string of its size: no second buffer, no zero fill.
  // What follows the expected size (a file still growing, or one whose size says nothing, as in
  // /proc) is read in chunks.
  const auto size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::string data;
  int err = 0;
  bool stopped = false;
  try {
    data.resize_and_overwrite(size, [&](char* buf, std::size_t n) {
      return readPieces(file.get(), buf, n, told, stopped, err);
    });
    if (stopped) return base::fail("read " + path + ": stopped");
    if (err != 0) return failOS("read", path, err);
    if (data.size() < size) return data;  // the file shrank while it was read
    // The pieces were read at their places, which leaves the file's offset at the start.
    if (::lseek(file.get(), static_cast<off_t>(size), SEEK_SET) < 0) return failOS("seek", path);
    if (!readAll(file.get(), data, limit)) {
      if (errno == EFBIG) return tooLarge();
      return failOS("read", path);
    }
  } catch (const std::bad_alloc&) {
    // The standard library reports a file too big for memory this way; the editor must not end,
    // and lose what it holds, because of one.
    return tooLarge();
  } catch (const std::length_error&) {
    return tooLarge();
  }
  return data;
}

base::Result<FileInfo> OSFiles::Stat(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return failOS("stat", path);
  return FileInfo{
      .Size = st.st_size, .ModTime = toTime(st.st_mtim), .Regular = S_ISREG(st.st_mode)};
}

namespace {

// resolveLinks follows every symbolic link in an absolute path. A link whose target does not
// exist yet resolves to that target, so that saving through a dangling link creates the file it
// names and leaves the link in place.
base::Result<std::string> resolveLinks(const std::string& abs) {
  std::string p = abs;
  for (int hops = 0; hops < 40; ++hops) {
    if (char* real = ::realpath(p.c_str(), nullptr)) {
      std::string out = real;
      std::free(real);
      return out;
    }
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
    if (n < 0) return failOS("readlink", abs);
    to.resize(static_cast<std::size_t>(n));
    if (!to.starts_with('/')) to = p.substr(0, p.rfind('/') + 1) + to;
    p = to;
  }
  return failOS("resolve", abs, ELOOP);
}

}  // namespace

base::Status OSFiles::WriteFileNoted(const std::string& path, const byteSource& src,
                                     saveNotes& notes) {
  notes = {};
  auto abs = Abs(path);
  if (!abs) return std::unexpected(abs.error());
  auto target = resolveLinks(*abs);
  if (!target) return std::unexpected(target.error());
  struct stat st;
  if (::stat(target->c_str(), &st) != 0) {
    if (errno != ENOENT) return failOS("stat", path);
    return replaceFile(*target, src, 0666 & ~creationMask(), nullptr);
  }
  if (!S_ISREG(st.st_mode)) return std::unexpected(notRegular(path));
  const bool inPlaceOK = ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) == 0;
  // A replace would split the file from its other names, or cannot replace a mount point at all.
  const bool linked = st.st_nlink > 1;
  const bool mounted = mountPoint(*target, st);
  auto attrs = attributesOf(*target);
  if (inPlaceOK && (!keepsOwner(st) || linked || mounted || !attrs)) {
    return writeInPlace(path, *target, src, notes);
  }
  // A file this user may not write is replaced as before, when the folder allows it; what the
  // new file cannot have of the old is noted.
  if (!attrs) notes.dropped.emplace_back("extended attributes");
  if (linked) notes.dropped.emplace_back("hard links (they keep the old text)");
  const std::vector<attribute> none;
  const keeping keep{st, attrs ? *attrs : none, inPlaceOK, notes.dropped};
  failedAt where = failedAt::nothing;
  auto replaced = replaceFile(*target, src, st.st_mode & 0777, &keep, &where);
  if (replaced || !inPlaceOK) {
    if (!replaced) notes.dropped.clear();
    return replaced;
  }
  // The folder lets the file be written but not replaced (it is closed to new files, or it is
  // sticky and the file is someone else's), or the file is a mount point after all, or it has an
  // attribute that no new file of this user's can have: only writing in place can save it.
  const bool refused = replaced.error().kind == base::ErrorKind::Permission &&
                       (where == failedAt::create || where == failedAt::rename);
  if (refused || where == failedAt::mountPoint || where == failedAt::attributes) {
    notes.dropped.clear();
    return writeInPlace(path, *target, src, notes);
  }
  return replaced;
}

base::Status OSFiles::writeInPlace(const std::string& path, const std::string& target,
                                   const byteSource& src, saveNotes& notes) {
  // Read and written through one descriptor: the old bytes that are kept are those of the file
  // that is written over.
  fileDesc file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0 && errno == EACCES &&
      ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0) {
    // Writable but not readable: nothing could put the old bytes back after a failure.
    return base::fail("write " + path + ": its old text can't be read to keep it meanwhile (" +
                      std::strerror(EACCES) + ")");
  }
  if (file.get() < 0) return failOS("open", path);
  struct stat st;
  if (::fstat(file.get(), &st) != 0) return failOS("stat", path);
  if (!S_ISREG(st.st_mode)) return std::unexpected(notRegular(path));
  // The new text first goes to the recovery copy: a write that fails part-way, or a crash while
  // it runs, then loses nothing of it. (Failures of other files than the document read "write
  // PATH: what failed (why)", so that their reason is not taken for one about the document.)
  if (auto kept = SaveRecoveryFrom(path, src); !kept) {
    return base::fail("write " + path + ": no copy of the new text could be kept first (" +
                      kept.error().text + ")");
  }
  auto paths = recoveryPath(path);
  if (!paths) return std::unexpected(paths.error());
  auto attrs = attributesOf(file.get(), path);
  if (!attrs) return std::unexpected(attrs.error());

  // The old bytes, on stable storage before the first byte of the file is written over.
  int readErr = 0;
  if (auto kept = writeNewFrom(paths->old, readerOf(file.get(), st.st_size, readErr), 0600);
      !kept) {
    if (readErr) return failOS("read", path, readErr);
    return base::fail("write " + path + ": no copy of the old text could be kept first (" +
                      kept.error().text + ")");
  }
  // Writing takes the setuid and setgid bits and the capabilities from a file: they go back
  // where this user may give them. Gives what could not be put back.
  auto giveBack = [&] {
    std::vector<std::string> lost;
    struct stat now;
    if (::fstat(file.get(), &now) == 0 && (now.st_mode & 07777) != (st.st_mode & 07777) &&
        ::fchmod(file.get(), st.st_mode & 07777) != 0) {
      if (const mode_t gone = st.st_mode & ~now.st_mode & 07000) lost.push_back(bitsWords(gone));
    }
    if (auto after = attributesOf(file.get(), path)) {
      for (const attribute& a : *attrs) {
        const bool there = std::any_of(after->begin(), after->end(), [&](const attribute& b) {
          return b.name == a.name && b.value == a.value;
        });
        if (!there && !giveAttribute(file.get(), a)) lost.push_back(attributeWords(a.name));
      }
    }
    return lost;
  };
  // restore puts back the old bytes after a failed write, and says what became of the file.
  auto restore = [&](const base::Error& err) -> base::Status {
    notes.copyHeld = true;
    fileDesc old(::open(paths->old.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // The cut comes first: it gives back the room a longer new text took.
    int why = old.get() < 0 ? errno : 0;
    if (why == 0 && ::ftruncate(file.get(), st.st_size) != 0) why = errno;
    if (why == 0) why = copyBytes(old.get(), file.get(), st.st_size);
    if (why == 0) (void)giveBack();
    if (why == 0 && ::fsync(file.get()) != 0) why = errno;
    if (why == 0) {
      (void)removeFile(paths->old);
      return std::unexpected(err);
    }
    return base::fail(err.text + "; its old text could not be put back (" + std::strerror(why) +
                      ") and is kept in " + paths->old);
  };
  off_t size = 0;
  blockWriter writer(file.get());
  const bool wrote = src([&](std::string_view block) {
    size += static_cast<off_t>(block.size());
    return writer.put(block);
  });
  if (!writer.finish() || !wrote) {
    return restore(osError("write", path, writer.err() ? writer.err() : EIO));
  }
  if (::ftruncate(file.get(), size) != 0) return restore(osError("truncate", path, errno));

  notes.dropped = giveBack();
  if (::fsync(file.get()) != 0) return restore(osError("sync", path, errno));
  if (file.close() != 0) {
    notes.copyHeld = true;
    return base::fail(osError("close", path, errno).text + "; its old text is kept in " +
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
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool absent(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

namespace {

// The time the process started, in clock ticks since the system started (field 22 of
// /proc/PID/stat); empty where there is no such file.
std::string startTime(long pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (!f) return {};
  char buf[1024];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  const std::string_view stat(buf, n);
  // The command name in parentheses may hold spaces; the fields after it are plain.
  std::size_t at = stat.rfind(')');
  if (at == std::string_view::npos) return {};
  for (int field = 2; field < 22 && at != std::string_view::npos; ++field)
    at = stat.find(' ', at + 1);
  if (at == std::string_view::npos) return {};
  const std::size_t end = stat.find(' ', at + 1);
  return std::string(stat.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
}

}  // namespace

std::string processMark() {
  const long pid = static_cast<long>(::getpid());
  return std::to_string(pid) + " " + startTime(pid);
}

bool processRunning(std::string_view mark) {
  long pid = 0;
  std::size_t i = 0;
  for (; i < mark.size() && mark[i] >= '0' && mark[i] <= '9'; ++i)
    pid = pid * 10 + (mark[i] - '0');
  if (i == 0 || pid <= 0 || pid > (1L << 30)) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  // A number given to a newer process since: the start time tells them apart.
  const std::string_view started = i < mark.size() ? mark.substr(i + 1) : std::string_view();
  const std::string now = startTime(pid);
  return started.empty() || now.empty() || started == now;
}

base::Status removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return failOS("remove", path);
  return base::ok;
}

}  // namespace editor

namespace editor {

base::Result<std::string> readHead(const std::string& path, std::size_t n) {
  fileDesc file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0) return failOS("open", path);
  struct stat st;
  if (::fstat(file.get(), &st) != 0) return failOS("stat", path);
  if (!S_ISREG(st.st_mode)) return std::unexpected(notRegular(path));
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(file.get(), out.data() + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return failOS("read", path);
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  out.resize(got);
  return out;
}

base::Status appendAt(const std::string& path, std::uint64_t at, std::string_view data) {
  fileDesc file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0) return failOS("open", path);
  struct stat st;
  if (::fstat(file.get(), &st) != 0) return failOS("stat", path);
  if (!S_ISREG(st.st_mode)) return std::unexpected(notRegular(path));
  if (static_cast<std::uint64_t>(st.st_size) < at) {
    return base::fail(path + " is shorter than the copy that was written to it");
  }
  // Whatever lies past `at` is a record that a failed write left cut short.
  if (static_cast<std::uint64_t>(st.st_size) > at &&
      ::ftruncate(file.get(), static_cast<off_t>(at)) != 0) {
    return failOS("truncate", path);
  }
  if (::lseek(file.get(), static_cast<off_t>(at), SEEK_SET) < 0) return failOS("seek", path);
  if (!writeAll(file.get(), data)) return failOS("write", path);
  if (::fdatasync(file.get()) != 0) return failOS("sync", path);
  if (file.close() != 0) return failOS("close", path);
  return base::ok;
}

}  // namespace editor
