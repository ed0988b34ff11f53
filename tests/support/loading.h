/*
 * Gathers the many arguments of the in-memory texture loader in a struct of defaults, so that a
 * test names just those it varies, and gives access to the pixels that result. Load returns the
 * status unchecked, so that a test can examine a failure, while the surface helpers throw through
 * Require.
 */
#pragma once

#include "tests/support/rig.h"

namespace Sarnel::Testing {

inline constexpr HResult InvalidData(static_cast<std::int32_t>(0x88760B59));

/// The arguments of the texture loader, each with its usual value.
struct Loading {
  std::uint32_t width = D3DX::Default;
  std::uint32_t height = D3DX::Default;
  std::uint32_t levels = D3DX::Default;
  D3DUsage usage = D3DUsage::None;
  D3DFormat format = D3DFormat::Unknown;
  D3DPool pool = D3DPool::Managed;
  D3DXImageFilter filter = D3DXImageFilter::Default;
  D3DXImageFilter mipFilter = D3DXImageFilter::Default;
  // A key of 0 turns colour keying off, so no pixels are made transparent.
  std::uint32_t colorKey = 0;
};

inline HResult Load(const Rig& rig, std::span<const std::uint8_t> file, const Loading& how,
                    std::unique_ptr<Direct3DTexture9>& result) {
  return D3DX::CreateTextureFromFileInMemoryEx(rig.device.get(), file, how.width, how.height, how.levels, how.usage,
                                               how.format, how.pool, how.filter, how.mipFilter, how.colorKey, result);
}

inline std::unique_ptr<Direct3DSurface9> MakeSurface(const Rig& rig, std::uint32_t width, std::uint32_t height,
                                                     D3DPool pool = D3DPool::SystemMemory) {
  std::unique_ptr<Direct3DSurface9> surface;
  Require(rig.device->CreateOffscreenPlainSurface(width, height, D3DFormat::A8R8G8B8, pool, surface));
  return surface;
}

/// The pixels of a surface of any format, as ARGB.
inline std::vector<std::uint32_t> ColorsOf(const Rig& rig, const Direct3DSurface9& surface) {
  // ReadPixels takes pixels to be 32 bits wide, so other formats are first converted into an
  // A8R8G8B8 surface. It has the size of the source, so nothing is scaled and pixels correspond
  // one to one.
  const auto copy = MakeSurface(rig, surface.Description().Width, surface.Description().Height);
  Require(D3DX::LoadSurfaceFromSurface(copy.get(), BoundsOf(surface), &surface, BoundsOf(surface), D3DX::Default, 0));
  return ReadPixels(*copy);
}

}  // namespace Sarnel::Testing
