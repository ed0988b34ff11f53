#pragma once

#include <cstdint>

#include "interop/export.h"
#include "interop/flags.h"
#include "interop/owned.h"

struct IDirect3DIndexBuffer9;
struct IDirect3DVertexBuffer9;

namespace Sarnel::Interop::Direct3D {

/// How a buffer is locked.
enum class D3DLockFlags : std::int32_t {
  None = 0,
  ReadOnly = 0x10,
  NoSysLock = 0x800,
  NoOverrite = 0x1000,  ///< No overwrite: nothing that is being drawn from will be changed.
  Disacrd = 0x2000,     ///< Discard: the old contents are not needed.
  NoDirtyUpdate = 0x8000,
};
void IsFlagSet(D3DLockFlags);

/// Memory for vertices.
class SARNEL_API Direct3DVertexBuffer9 {
public:
  /// Takes over the caller's reference.
  explicit Direct3DVertexBuffer9(IDirect3DVertexBuffer9* handle) noexcept;
  virtual ~Direct3DVertexBuffer9();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  IDirect3DVertexBuffer9* NativeHandle() const noexcept { return _handle.Get(); }

  /// Offset and size are in bytes; both 0 lock the whole buffer. On status 0, `pData` is valid until `Unlock`.
  HResult Lock(std::uint32_t offsetToLock, std::uint32_t sizeToLock, void*& pData, D3DLockFlags lockFlags);
  HResult Unlock();

private:
  Detail::Owned<IDirect3DVertexBuffer9> _handle;
};

/// Memory for indices.
class SARNEL_API Direct3DIndexBuffer9 {
public:
  /// Takes over the caller's reference.
  explicit Direct3DIndexBuffer9(IDirect3DIndexBuffer9* handle) noexcept;
  virtual ~Direct3DIndexBuffer9();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  IDirect3DIndexBuffer9* NativeHandle() const noexcept { return _handle.Get(); }

  /// As for a vertex buffer.
  HResult Lock(std::uint32_t offsetToLock, std::uint32_t sizeToLock, void*& pData, D3DLockFlags lockFlags);
  HResult Unlock();

private:
  Detail::Owned<IDirect3DIndexBuffer9> _handle;
};

}  // namespace Sarnel::Interop::Direct3D
