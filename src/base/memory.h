// Hints about big buffers to the operating system's memory manager.
#pragma once

#include <cstddef>

namespace base {

// preferHugePages asks for large pages under a big buffer that is about to be filled. Filling
// 100 MB of fresh memory otherwise takes some 25 000 page faults, which can cost more than the
// copying itself. Only a hint: where the system has no such thing it does nothing.
void preferHugePages(void* buf, std::size_t size) noexcept;

}  // namespace base
