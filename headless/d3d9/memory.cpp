#include "headless/d3d9/memory.h"

namespace Sarnel::Headless::D3D9 {
namespace {

/// Gives `size` back, unless the pool has no room for it.
std::size_t Admitted(const Budget& budget, D3DPOOL pool, std::size_t size) {
  if (size <= (pool == D3DPOOL_DEFAULT ? budget.available : VideoMemoryBytes)) return size;
  if (pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED) throw OutOfVideoMemory();
  throw std::bad_alloc();
}

}  // namespace

Memory::Memory(Budget& budget, D3DPOOL pool, std::size_t size)
    : _charged(pool == D3DPOOL_DEFAULT ? &budget : nullptr), _storage(Admitted(budget, pool, size)) {
  if (_charged) _charged->available -= size;
}

Memory::~Memory() {
  if (_charged) _charged->available += Bytes().size();
}

}  // namespace Sarnel::Headless::D3D9
