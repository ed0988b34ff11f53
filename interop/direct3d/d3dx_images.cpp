/*
 * Creates textures from image files held in memory and copies pixels into surfaces, leaving the
 * decoding, scaling and format conversion to D3DX. The engine's argument types become the
 * platform's through `As`, `NativeOf` and `ToRect`, and the D3DX status goes back to the caller as
 * an `HResult`. The texture path runs through `HandOut`, since it yields a new interface for the
 * caller's `unique_ptr`; the two surface paths write into a surface that already exists.
 */
#include <d3dx9.h>

#include <limits>

#include "interop/direct3d/d3dx.h"
#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

HResult D3DX::CreateTextureFromFileInMemoryEx(const Direct3DDevice9* device, std::span<const std::uint8_t> srcData,
                                              std::uint32_t width, std::uint32_t height, std::uint32_t mipLevels,
                                              D3DUsage usage, D3DFormat format, D3DPool pool, D3DXImageFilter filter,
                                              D3DXImageFilter mipFilter, std::uint32_t colorKey,
                                              std::unique_ptr<Direct3DTexture9>& result) {
  return HandOut(result, [&](auto** texture) {
    // Pairs a null pointer with a length of 0, whatever size the span reports.
    const std::size_t size = srcData.data() ? srcData.size() : 0;
    // In a 64-bit build `std::size_t` is wider than `UINT`: the cast below would cut a length of
    // 0x100000010 bytes to 16.
    if (size > std::numeric_limits<UINT>::max()) return D3DERR_INVALIDCALL;
    return D3DXCreateTextureFromFileInMemoryEx(NativeOf(device), srcData.data(), static_cast<UINT>(size), width, height,
                                               mipLevels, As<DWORD>(usage), As<D3DFORMAT>(format), As<D3DPOOL>(pool),
                                               As<DWORD>(filter), As<DWORD>(mipFilter), colorKey, nullptr, nullptr,
                                               texture);
  });
}

HResult D3DX::LoadSurfaceFromMemory(const Direct3DSurface9* destSurface, const Rectangle& destRect,
                                    const void* pSrcMemory, D3DFormat srcFormat, std::uint32_t srcPitch,
                                    const Rectangle& srcRect, std::uint32_t filter, std::uint32_t colorKey) {
  const RECT destination = ToRect(destRect), source = ToRect(srcRect);
  // The null arguments are palettes, which matter to palettized formats alone.
  return HResult(D3DXLoadSurfaceFromMemory(NativeOf(destSurface), nullptr, &destination, pSrcMemory,
                                           As<D3DFORMAT>(srcFormat), srcPitch, nullptr, &source, filter, colorKey));
}

HResult D3DX::LoadSurfaceFromSurface(const Direct3DSurface9* destSurface, const Rectangle& destRect,
                                     const Direct3DSurface9* srcSurface, const Rectangle& srcRect, std::uint32_t filter,
                                     std::uint32_t colorKey) {
  const RECT destination = ToRect(destRect), source = ToRect(srcRect);
  return HResult(D3DXLoadSurfaceFromSurface(NativeOf(destSurface), nullptr, &destination, NativeOf(srcSurface), nullptr,
                                            &source, filter, colorKey));
}

}  // namespace Sarnel::Interop::Direct3D
