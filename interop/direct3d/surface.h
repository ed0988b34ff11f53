#pragma once

#include <cstdint>

#include "interop/direct3d/resource_types.h"
#include "interop/export.h"
#include "interop/geometry.h"
#include "interop/owned.h"

struct _D3DSURFACE_DESC;
struct IDirect3DSurface9;

namespace Sarnel::Interop::Direct3D {

/// How a surface is locked. `D3DLock{}` asks for a plain lock.
enum class D3DLock : std::int32_t {
  ReadOnly = 0x10,
  NoSysLock = 0x800,
  NoDirtyUpdate = 0x8000,
  Discard = 0x2000,
  DoNotWait = 0x4000,
};
void IsFlagSet(D3DLock);

/// What a surface is.
class SARNEL_API SurfaceDesc {
public:
  explicit SurfaceDesc(const _D3DSURFACE_DESC* pDesc) noexcept;

  D3DFormat Format;
  D3DResourceType Type;
  D3DUsage Usage;
  D3DPool Pool;
  D3DMultisampleType MultiSampleType;
  std::uint32_t MultiSampleQuality;
  std::uint32_t Width;
  std::uint32_t Height;
};

/// The platform's memory behind a locked rectangle, valid until `UnlockRect`.
struct D3DLockedRect {
  std::int32_t Pitch = 0;  ///< Bytes from the start of one row to the start of the next.
  void* pBits = nullptr;
};

/// A rectangle of pixels: a level of a texture, a back buffer, a render target, a depth buffer or a plain image.
class SARNEL_API Direct3DSurface9 {
public:
  /// Takes over the caller's reference.
  explicit Direct3DSurface9(IDirect3DSurface9* handle) noexcept;
  virtual ~Direct3DSurface9();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  IDirect3DSurface9* NativeHandle() const noexcept { return _handle.Get(); }

  /// Read from the platform once, when the wrapper was made. All zero if that failed.
  SurfaceDesc& Description() noexcept { return _description; }
  const SurfaceDesc& Description() const noexcept { return _description; }

  /// For the whole surface, pass the size in `Description`. `lockedRect` is zero unless the status is 0.
  HResult LockRect(const Rectangle& rectToLock, D3DLock lockFlags, D3DLockedRect& lockedRect);
  HResult UnlockRect();

  /// Lends a GDI device context, to be given back to `ReleaseDC`. `hDC` is null unless the status is 0.
  HResult GetDC(void*& hDC);
  HResult ReleaseDC(void* hDC);

private:
  Detail::Owned<IDirect3DSurface9> _handle;
  SurfaceDesc _description;
};

}  // namespace Sarnel::Interop::Direct3D
