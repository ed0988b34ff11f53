// Copies between surfaces, which the texture loader asks the device for.

#include <algorithm>

#include "headless/d3d9/device.h"
#include "headless/d3d9/rules.h"
#include "headless/pixels/transfer.h"

namespace Sarnel::Headless::D3D9 {
namespace {

/// Whether a surface is there to be copied from or to.
bool IsAtHand(const Surface* surface, D3DPOOL pool) {
  return surface && surface->Shape().pool == pool && !surface->IsLent() && !surface->Shape().format->IsDepth();
}

// Pool and usage are left out, since the levels compared in `UpdateTexture` lie in different pools
// by design.
bool AreAlike(const SurfaceShape& first, const SurfaceShape& second) {
  return first.format == second.format && first.width == second.width && first.height == second.height;
}

/// A null rectangle is the whole surface.
HRESULT Copy(const Surface& source, const RECT* sourceRect, Surface& destination, const RECT* destinationRect,
             Pixels::Filter filter = Pixels::Filter::Point) {
  // The destination is only read until both rectangles have passed, so a refused copy never asks
  // for a writable view of it.
  const Pixels::ConstView from = source.Read(), to = destination.Read();
  const RECT fromRect = sourceRect ? *sourceRect : from.Bounds();
  const RECT toRect = destinationRect ? *destinationRect : to.Bounds();
  if (!from.Contains(fromRect) || !from.IsBlockAligned(fromRect) || !to.Contains(toRect) ||
      !to.IsBlockAligned(toRect)) {
    return D3DERR_INVALIDCALL;
  }
  return Guarded([&] {
    Pixels::Transfer(destination.Write(), toRect, from, fromRect, {.filter = filter, .mirrorU = true, .mirrorV = true});
    return D3D_OK;
  });
}

}  // namespace

HRESULT Device::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                              const POINT* corner) {
  const auto* from = Own<Surface>(source);
  auto* to = Own<Surface>(destination);
  // The copy goes one way, from system memory to the default pool, and does not convert between
  // formats.
  if (!IsAtHand(from, D3DPOOL_SYSTEMMEM) || !IsAtHand(to, D3DPOOL_DEFAULT) ||
      from->Shape().format != to->Shape().format) {
    return D3DERR_INVALIDCALL;
  }
  const RECT fromRect = sourceRect ? *sourceRect : from->Read().Bounds();
  const auto [x, y] = corner ? *corner : POINT{};
  // The source rectangle is checked before its sides are subtracted. Bounding the corner keeps the
  // sums below from overflowing, as a corner near the largest LONG would. A negative corner gets
  // through here and is refused by the bounds check in `Copy`.
  if (!from->Read().Contains(fromRect) || x > LONG{MaxTextureSide} || y > LONG{MaxTextureSide})
    return D3DERR_INVALIDCALL;
  const RECT toRect{x, y, x + (fromRect.right - fromRect.left), y + (fromRect.bottom - fromRect.top)};
  return Copy(*from, &fromRect, *to, &toRect);
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) {
  auto* from = Own<Texture>(source);
  auto* to = Own<Texture>(destination);
  if (!from || !to) return D3DERR_INVALIDCALL;
  // The source may begin with larger levels than the destination has.
  UINT first = 0;
  while (first < from->LevelCount() && !AreAlike(from->Level(first).Shape(), to->Shape())) ++first;
  const UINT count = to->LevelCount();
  // With a source of 256x256 in 9 levels and a destination of 64x64 in 7, `first` is 2 and 2 + 7
  // just fits. If no level matched, `first` equals the source's level count and the sum is too
  // large.
  if (first + count > from->LevelCount()) return D3DERR_INVALIDCALL;
  // Every level is checked before any is copied, so a lent level further down cannot leave the
  // destination half updated.
  for (UINT i = 0; i < count; ++i) {
    if (!IsAtHand(&from->Level(first + i), D3DPOOL_SYSTEMMEM) || !IsAtHand(&to->Level(i), D3DPOOL_DEFAULT)) {
      return D3DERR_INVALIDCALL;
    }
  }
  HRESULT status = D3D_OK;
  for (UINT i = 0; i < count && SUCCEEDED(status); ++i)
    status = Copy(from->Level(first + i), nullptr, to->Level(i), nullptr);
  return status;
}

HRESULT Device::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                            const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) {
  const auto* from = Own<Surface>(source);
  auto* to = Own<Surface>(destination);
  // The filters up to linear are none, point and linear; none is treated as point below. A surface
  // cannot be stretched onto itself.
  if (!IsAtHand(from, D3DPOOL_DEFAULT) || !IsAtHand(to, D3DPOOL_DEFAULT) || from == to || filter > D3DTEXF_LINEAR) {
    return D3DERR_INVALIDCALL;
  }
  // Anything can be copied to a render target; to a plain surface, only another of its format.
  const auto isPlain = [](const Surface& surface) { return surface.Shape().usage == 0 && surface.Shape().isLockable; };
  // Usage 0 alone would also fit a static texture in the default pool, but `CreateTexture` marks
  // that as not lockable, which tells it from a plain surface.
  const bool arePlainTwins = isPlain(*from) && isPlain(*to) && from->Shape().format == to->Shape().format;
  if (!HasAny(to->Shape().usage, D3DUSAGE_RENDERTARGET) && !arePlainTwins) return D3DERR_INVALIDCALL;
  return Copy(*from, sourceRect, *to, destinationRect,
              filter == D3DTEXF_LINEAR ? Pixels::Filter::Linear : Pixels::Filter::Point);
}

}  // namespace Sarnel::Headless::D3D9
