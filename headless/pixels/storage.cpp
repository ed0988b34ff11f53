/*
 * Provides zeroed memory, from calloc below the size of a huge page and from mmap otherwise;
 * _block keeps the address to release, which can lie below the usable bytes.
 */
#include "headless/pixels/storage.h"

#include <sys/mman.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace Sarnel::Headless::Pixels {
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

}  // namespace

Storage::Storage(std::size_t size) {
  void* start = nullptr;
  if (size < HugePage) {
    start = _block = std::calloc(size, 1);
  } else if (std::size_t room = size + HugePage; room > size) {
    // The extra room lets the start move up to a huge page boundary.
    _block = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (_block != MAP_FAILED) {
      start = _block;
      madvise(std::align(HugePage, size, start, room), size, MADV_HUGEPAGE);  // A hint, which may be declined.
    }
  }
  if (!start) throw std::bad_alloc();
  _bytes = {static_cast<std::uint8_t*>(start), size};
}

Storage::~Storage() {
  // This test must match the constructor's, since the size alone tells which allocator was used.
  if (_bytes.size() < HugePage) {
    std::free(_block);
  } else {
    munmap(_block, _bytes.size() + HugePage);
  }
}

}  // namespace Sarnel::Headless::Pixels
