#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "base/memory.h"

namespace base {

void preferHugePages(void* buf, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
  // Below a few huge pages the faults saved are not worth a system call.
  constexpr std::size_t huge = 2 << 20;
  if (size < 4 * huge) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(buf);
  const std::uintptr_t begin = (at + page - 1) & ~(page - 1);
  const std::uintptr_t end = (at + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)buf;
  (void)size;
#endif
}

}  // namespace base
