/*
 * Replaces global allocation operators with ones that count per thread and can be made to throw.
 * They go through Allocate and Free, which keep the counters, and FailingAllocations sets the
 * limit that Allocate checks.
 */
#include "tests/support/allocations.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t made = 0;
thread_local std::size_t freed = 0;
thread_local std::size_t limit = SIZE_MAX;

void* Allocate(std::size_t size, std::align_val_t alignment = std::align_val_t{alignof(std::max_align_t)}) {
  void* memory = nullptr;
  // posix_memalign takes no alignment below the size of a pointer, so 4 becomes 8 on a 64-bit
  // platform.
  const std::size_t boundary = std::max(static_cast<std::size_t>(alignment), sizeof memory);
  // A request refused at the limit leaves `made` as it was, so the next one is refused too.
  if (made >= limit || posix_memalign(&memory, boundary, size) != 0) throw std::bad_alloc();
  ++made;
  return memory;
}

void Free(void* memory) noexcept {
  // Deleting null is allowed and matches no allocation, so counting it would spoil the live count.
  if (memory) ++freed;
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return Allocate(size, alignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept try {
  return Allocate(size);
} catch (const std::bad_alloc&) {
  return nullptr;
}
void operator delete(void* memory) noexcept { Free(memory); }
void operator delete[](void* memory) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { Free(memory); }

namespace Sarnel::Testing {

std::size_t AllocationCount() { return made; }
std::size_t LiveAllocationCount() { return made - freed; }

// With 5 made and 2 successes the limit is 7: two more pass and the next throws.
FailingAllocations::FailingAllocations(std::size_t successes) { limit = made + successes; }
FailingAllocations::~FailingAllocations() { limit = SIZE_MAX; }

}  // namespace Sarnel::Testing
