// Clearing the render target and the depth-stencil surface.

#include "headless/d3d9/device.h"
#include "headless/d3d9/rules.h"
#include "headless/pixels/codec.h"

namespace Sarnel::Headless::D3D9 {
namespace {

/// Gives the bits under `mask` of each pixel their values in `bits`.
template <class Pixel>
void FillAs(const Pixels::View& view, std::uint32_t bits, std::uint32_t mask) {
  for (std::uint32_t y = 0; y < view.height; ++y) {
    for (Pixel& pixel : std::span(reinterpret_cast<Pixel*>(view.At(0, y)), view.width)) {
      // Bits outside `mask` keep what the pixel had: 0xABCD filled with 0x1234 under 0x00FF
      // becomes 0xAB34.
      pixel = static_cast<Pixel>((pixel & ~mask) | (bits & mask));
    }
  }
}

/// Every format that can be drawn on has pixels of 16 or 32 bits.
void Fill(Surface& surface, const RECT& area, std::uint32_t bits, std::uint32_t mask) {
  const Pixels::View view = surface.Write();
  // A depth surface is bound without comparing its size to the target's, so the area is cut to the
  // surface that is really filled.
  const RECT within = Raster::Intersect(area, view.Bounds());
  if (!view.Contains(within)) return;
  (view.format->blockBytes == 2 ? FillAs<std::uint16_t> : FillAs<std::uint32_t>)(view.Crop(within), bits, mask);
}

std::uint32_t PixelOf(const Surface& surface, const Pixels::Rgba& channels) {
  // A 2-byte format fills just the low half of the word, so the rest has to start at zero.
  std::uint32_t bits = 0;
  Pixels::Encode(*surface.Shape().format, {&channels, 1}, reinterpret_cast<std::uint8_t*>(&bits));
  return bits;
}

}  // namespace

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  const bool clearsTarget = HasAny(flags, D3DCLEAR_TARGET), clearsDepth = HasAny(flags, D3DCLEAR_ZBUFFER),
             clearsStencil = HasAny(flags, D3DCLEAR_STENCIL);
  Surface* const target = _state.target.Get();
  Surface* const depth = _state.depthStencil.Get();
  // All checks come before the first pixel changes. A target must be bound even when only depth is
  // cleared, and `depth` is tested for null ahead of its use. Flags of zero pass and clear
  // nothing.
  if (!HasOnly(flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL) || (count == 0) != (rects == nullptr) ||
      !target || (clearsTarget && target->IsLent()) ||
      ((clearsDepth || clearsStencil) && (!depth || depth->IsLent())) ||
      (clearsStencil && !depth->Shape().format->HasStencil())) {
    return D3DERR_INVALIDCALL;
  }

  const auto clear = [&](const RECT& area) {
    if (clearsTarget) Fill(*target, area, PixelOf(*target, Pixels::FromArgb(color)), ~0u);
    if (clearsDepth || clearsStencil) {
      const auto& channels = depth->Shape().format->channels;
      // Depth and stencil share a pixel, so clearing one must leave the bits of the other alone.
      const auto mask = static_cast<std::uint32_t>((clearsDepth ? channels[0].PlacedMask() : 0) |
                                                   (clearsStencil ? channels[1].PlacedMask() : 0));
      // The stencil is encoded as a fraction of 255 from its low 8 bits: 0x180 counts as 0x80,
      // which is 128 / 255.
      Fill(*depth, area, PixelOf(*depth, {z, static_cast<float>(stencil & 0xFF) / 255}), mask);
    }
  };
  const RECT drawable = _state.DrawableArea();
  if (count == 0) clear(drawable);
  for (const D3DRECT& rect : std::span(rects, count))
    clear(Raster::Intersect(drawable, {rect.x1, rect.y1, rect.x2, rect.y2}));
  return D3D_OK;
}

}  // namespace Sarnel::Headless::D3D9
