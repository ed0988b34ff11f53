/*
 * Hands out a texture's mip levels as surface wrappers, through a handle that Dispose empties.
 */
#include "interop/direct3d/texture.h"

#include <d3d9.h>

namespace Sarnel::Interop::Direct3D {

Direct3DTexture9::Direct3DTexture9(IDirect3DTexture9* handle) noexcept : _handle(handle) {}
Direct3DTexture9::~Direct3DTexture9() = default;
void Direct3DTexture9::Dispose() noexcept { _handle.Release(); }

HResult Direct3DTexture9::GetSurfaceLevel(std::uint32_t level, std::unique_ptr<Direct3DSurface9>& result) {
  // GetSurfaceLevel adds a reference for its caller; the new wrapper takes that one, so disposing
  // the texture leaves it valid.
  return _handle.HandOut(result,
                         [&](auto& texture, auto** surface) { return texture.GetSurfaceLevel(level, surface); });
}

}  // namespace Sarnel::Interop::Direct3D
