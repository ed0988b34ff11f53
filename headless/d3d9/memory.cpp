#include "headless/d3d9/memory.h"

#include <cstdlib>

namespace Sarnel::Headless::D3D9 {

Memory::Memory(Budget& budget, D3DPOOL pool, std::size_t size)
    : _charged(pool == D3DPOOL_DEFAULT ? &budget : nullptr), _size(size) {
  if (size > (_charged ? budget.available : VideoMemoryBytes)) {
    if (pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED) throw OutOfVideoMemory();
    throw std::bad_alloc();
  }
  // Large blocks come from the system as zero pages, which cost nothing until they are written.
  _bytes = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (!_bytes) throw std::bad_alloc();
  if (_charged) _charged->available -= size;
}

Memory::~Memory() {
  if (_charged) _charged->available += _size;
  std::free(_bytes);
}

}  // namespace Sarnel::Headless::D3D9
