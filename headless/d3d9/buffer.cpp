/*
 * Implements locking for both kinds of buffer: `Lock` gives out a pointer straight into the
 * buffer's memory, and `Unlock` only lowers the count of open locks.
 */
#include "headless/d3d9/buffer.h"

#include <algorithm>

#include "headless/d3d9/rules.h"

namespace Sarnel::Headless::D3D9 {

template <class Interface>
Buffer<Interface>::Buffer(Family& family, UINT length, DWORD usage, D3DPOOL pool)
    : ChildObject<Interface>(family, pool == D3DPOOL_DEFAULT), _memory(family.budget, pool, length), _usage(usage) {}

template <class Interface>
HRESULT Buffer<Interface>::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  const std::span bytes = _memory.Bytes();
  // Checking at least one byte keeps `bytes[offset]` valid: in a buffer of 64 bytes, size 0 passes
  // at offset 63 and fails at 64.
  if (!data || !IsRangeWithin(offset, std::max(size, 1u), bytes.size())) return D3DERR_INVALIDCALL;
  if (!AreLockFlagsValid(flags, _usage)) return D3DERR_INVALIDCALL;
  *data = &bytes[offset];
  ++_locks;
  return D3D_OK;
}

template <class Interface>
HRESULT Buffer<Interface>::Unlock() {
  if (_locks == 0) return D3DERR_INVALIDCALL;
  --_locks;
  return D3D_OK;
}

template class Buffer<IDirect3DVertexBuffer9>;
template class Buffer<IDirect3DIndexBuffer9>;

}  // namespace Sarnel::Headless::D3D9
