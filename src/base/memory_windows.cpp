#include "base/memory.h"

namespace base {

// Large pages on Windows need a privilege that editors do not hold; nothing to ask for.
void preferHugePages(void*, std::size_t) noexcept {}

}  // namespace base
