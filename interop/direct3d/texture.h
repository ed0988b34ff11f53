#pragma once

#include <cstdint>
#include <memory>

#include "interop/direct3d/surface.h"

struct IDirect3DTexture9;

namespace Sarnel::Interop::Direct3D {

/// A two-dimensional texture with its mip levels.
class SARNEL_API Direct3DTexture9 {
public:
  /// Takes over the caller's reference.
  explicit Direct3DTexture9(IDirect3DTexture9* handle) noexcept;
  virtual ~Direct3DTexture9();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  IDirect3DTexture9* NativeHandle() const noexcept { return _handle.Get(); }

  /// Level 0 is the largest. Each call gives a new wrapper, which may outlive this one.
  HResult GetSurfaceLevel(std::uint32_t level, std::unique_ptr<Direct3DSurface9>& result);

private:
  Detail::Owned<IDirect3DTexture9> _handle;
};

}  // namespace Sarnel::Interop::Direct3D
