// FileSizeLimit makes the disk look full part-way through a write (POSIX): while it lives, a file
// cannot grow past the limit, and the SIGXFSZ that would end the test is ignored, so the write
// fails with EFBIG instead.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ok_ = ::sigaction(SIGXFSZ, &ignore, &oldAction_) == 0 && ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }

  // ok tells whether the limit is in force.
  bool ok() const { return ok_; }

 private:
  struct sigaction oldAction_ {};
  struct rlimit old_ {};
  bool ok_ = false;
};

}  // namespace testsupport
