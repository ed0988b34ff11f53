/*
 * Reads filter flags and gives access to the pixels of surfaces. OutlineOf describes a surface
 * without its data, which is enough to check a rectangle, and SurfaceLock adds the address and
 * pitch for as long as it holds the lock.
 */
#include "headless/d3dx/surface_access.h"

namespace Sarnel::Headless::D3dx {

std::optional<Pixels::TransferOptions> ParseFilter(DWORD filter, D3DCOLOR colorKey, DWORD defaultFilter) {
  using enum Pixels::Filter;
  // The order follows the values of D3DX_FILTER_NONE to D3DX_FILTER_BOX, which are consecutive, so
  // the kind serves as an index.
  constexpr Pixels::Filter Kinds[] = {None, Point, Linear, Triangle, Box};
  constexpr DWORD FirstUnknownBit = 0x800000;
  if (filter == D3DX_DEFAULT) filter = defaultFilter;
  const DWORD kind = FilterKind(filter);
  if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX || filter >= FirstUnknownBit) return std::nullopt;
  return Pixels::TransferOptions{.filter = Kinds[kind - D3DX_FILTER_NONE],
                                 .mirrorU = (filter & D3DX_FILTER_MIRROR_U) != 0,
                                 .mirrorV = (filter & D3DX_FILTER_MIRROR_V) != 0,
                                 .dither = (filter & D3DX_FILTER_DITHER) != 0,
                                 .colorKey = colorKey};
}

SurfaceLock::~SurfaceLock() {
  if (_surface) _surface->UnlockRect();
}

HRESULT SurfaceLock::Lock(IDirect3DSurface9& surface, DWORD flags) {
  D3DSURFACE_DESC description;
  if (const HRESULT status = surface.GetDesc(&description); FAILED(status)) return status;
  D3DLOCKED_RECT locked;
  if (const HRESULT status = surface.LockRect(&locked, nullptr, flags); FAILED(status)) return status;
  // Set only once the lock has succeeded, so the destructor never unlocks a surface that was not
  // locked, and after a failure the same object can try another surface. The shared reference also
  // keeps a level alive after LockLevel drops its own.
  _surface = Reference<IDirect3DSurface9>::Share(&surface);
  _pixels = OutlineOf(description);
  _pixels.data = static_cast<std::uint8_t*>(locked.pBits);
  _pixels.pitch = static_cast<std::size_t>(locked.Pitch);
  return D3D_OK;
}

HRESULT SurfaceLock::LockLevel(IDirect3DTexture9& texture, UINT level) {
  Reference<IDirect3DSurface9> surface;
  const HRESULT status = texture.GetSurfaceLevel(level, surface.Put());
  return FAILED(status) ? status : Lock(*surface);
}

// A null format marks a depth surface or an unknown format, and has to be tested for before the
// outline is used.
Pixels::View OutlineOf(const D3DSURFACE_DESC& description) {
  const Pixels::Format* format = Pixels::FindFormat(description.Format);
  return {.format = format && !format->IsDepth() ? format : nullptr,
          .width = description.Width,
          .height = description.Height};
}

}  // namespace Sarnel::Headless::D3dx
