/*
 * Gives callers direct access to the memory of vertex and index buffers. Each class owns one
 * reference and sends `Lock` and `Unlock` through the same two templates, so a change there
 * affects both kinds. A successful `Lock` must be matched by an `Unlock` before the buffer is
 * drawn from.
 */
#include "interop/direct3d/buffers.h"

#include <d3d9.h>

#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

namespace {

template <class Buffer>
HResult LockBuffer(const Owned<Buffer>& handle, UINT offset, UINT size, void*& data, D3DLockFlags flags) {
  // Cleared first, so that a call which fails without writing `data` leaves null and not a pointer
  // from an earlier lock.
  data = nullptr;
  return handle.Call([&](Buffer& buffer) { return buffer.Lock(offset, size, &data, As<DWORD>(flags)); });
}

template <class Buffer>
HResult UnlockBuffer(const Owned<Buffer>& handle) {
  return handle.Call([](Buffer& buffer) { return buffer.Unlock(); });
}

}  // namespace

Direct3DVertexBuffer9::Direct3DVertexBuffer9(IDirect3DVertexBuffer9* handle) noexcept : _handle(handle) {}
Direct3DVertexBuffer9::~Direct3DVertexBuffer9() = default;
void Direct3DVertexBuffer9::Dispose() noexcept { _handle.Release(); }

// With vertices of 16 bytes, an offset of 32 and a size of 48 lock vertices 2 to 4.
HResult Direct3DVertexBuffer9::Lock(std::uint32_t offsetToLock, std::uint32_t sizeToLock, void*& pData,
                                    D3DLockFlags lockFlags) {
  return LockBuffer(_handle, offsetToLock, sizeToLock, pData, lockFlags);
}

HResult Direct3DVertexBuffer9::Unlock() { return UnlockBuffer(_handle); }

Direct3DIndexBuffer9::Direct3DIndexBuffer9(IDirect3DIndexBuffer9* handle) noexcept : _handle(handle) {}
Direct3DIndexBuffer9::~Direct3DIndexBuffer9() = default;
void Direct3DIndexBuffer9::Dispose() noexcept { _handle.Release(); }

// Offsets are in bytes here too, not in indices: with 16-bit indices, index 6 starts at offset 12.
HResult Direct3DIndexBuffer9::Lock(std::uint32_t offsetToLock, std::uint32_t sizeToLock, void*& pData,
                                   D3DLockFlags lockFlags) {
  return LockBuffer(_handle, offsetToLock, sizeToLock, pData, lockFlags);
}

HResult Direct3DIndexBuffer9::Unlock() { return UnlockBuffer(_handle); }

}  // namespace Sarnel::Interop::Direct3D
