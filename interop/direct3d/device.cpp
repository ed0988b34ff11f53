/*
 * Carries out the device's presenting, resetting, resource creation and cursor work through the
 * Direct3D 9 interface. Arguments are converted to the platform's types and a lambda is run
 * through `_handle`, which supplies the device: `Call` for operations that give a status, `Query`
 * for plain numbers, `HandOut` for those that yield an interface to be wrapped in the caller's
 * `unique_ptr`. The handle is the one piece of state, so the order of calls is the platform's:
 * after a loss, `TestCooperativeLevel` tells when `Reset` may be tried.
 */
#include "interop/direct3d/device.h"

#include <d3d9.h>

#include <algorithm>

#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

Direct3DDevice9::Direct3DDevice9(IDirect3DDevice9* device) noexcept : _handle(device) {}
// Defaulted here and not in the header, where `IDirect3DDevice9` is merely declared: giving up the
// reference needs the full type from `d3d9.h`.
Direct3DDevice9::~Direct3DDevice9() = default;
void Direct3DDevice9::Dispose() noexcept { _handle.Release(); }

HResult Direct3DDevice9::Present(const std::optional<Rectangle>& sourceRect, const std::optional<Rectangle>& destRect,
                                 void* destWindowOverride) {
  // `ToRect` converts into these and yields the pointers that `Present` reads, so they have to
  // outlive the call.
  RECT source, destination;
  return _handle.Call([&](auto& device) {
    // The platform accepts rectangles for a swap chain with the copy swap effect; with other
    // effects both must be absent. The final null is the dirty region, meaning that no part is
    // singled out for updating.
    return device.Present(ToRect(sourceRect, source), ToRect(destRect, destination),
                          static_cast<HWND>(destWindowOverride), nullptr);
  });
}

HResult Direct3DDevice9::TestCooperativeLevel() {
  return _handle.Call([](auto& device) { return device.TestCooperativeLevel(); });
}

HResult Direct3DDevice9::Reset(const PresentParameters& presentParams) {
  // `Reset` takes a pointer to non-const and may fill in values that it settles on, such as the
  // number of back buffers. They land in this local and are dropped with it; `presentParams` stays
  // as the caller wrote it.
  D3DPRESENT_PARAMETERS parameters = presentParams.ToD3DPRESENT_PARAMETERS();
  return _handle.Call([&](auto& device) { return device.Reset(&parameters); });
}

std::uint32_t Direct3DDevice9::GetAvailableTextureMem() {
  return _handle.Query([](auto& device) { return device.GetAvailableTextureMem(); });
}

std::uint32_t Direct3DDevice9::GetNumberOfSwapChains() {
  return _handle.Query([](auto& device) { return device.GetNumberOfSwapChains(); });
}

HResult Direct3DDevice9::GetSwapChain(std::uint32_t iSwapChain, std::unique_ptr<Direct3DSwapChain9>& result) {
  // Indices start at 0 and stay below `GetNumberOfSwapChains()`: when that is 1, the valid index
  // is 0. A chain from `CreateAdditionalSwapChain` has no index here and is reached through its
  // own wrapper.
  return _handle.HandOut(result, [&](auto& device, auto** chain) { return device.GetSwapChain(iSwapChain, chain); });
}

HResult Direct3DDevice9::GetBackBuffer(std::uint32_t iSwapChain, std::uint32_t BackBuffer,
                                       std::unique_ptr<Direct3DSurface9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** surface) {
    // Direct3D 9 has no stereo views, so mono is the one buffer type to ask for.
    return device.GetBackBuffer(iSwapChain, BackBuffer, D3DBACKBUFFER_TYPE_MONO, surface);
  });
}

HResult Direct3DDevice9::GetDepthStencilSurface(std::unique_ptr<Direct3DSurface9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** surface) { return device.GetDepthStencilSurface(surface); });
}

HResult Direct3DDevice9::CreateAdditionalSwapChain(const PresentParameters& presentParams,
                                                   std::unique_ptr<Direct3DSwapChain9>& result) {
  // A local for the same reason as in `Reset`: the platform may write to it.
  D3DPRESENT_PARAMETERS parameters = presentParams.ToD3DPRESENT_PARAMETERS();
  return _handle.HandOut(
      result, [&](auto& device, auto** chain) { return device.CreateAdditionalSwapChain(&parameters, chain); });
}

HResult Direct3DDevice9::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, D3DUsage usage,
                                       D3DFormat format, D3DPool pool, std::unique_ptr<Direct3DTexture9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** texture) {
    // The trailing null is the shared-handle parameter, which plain Direct3D 9 reserves. The other
    // resource creators below pass it the same way.
    return device.CreateTexture(width, height, levels, As<DWORD>(usage), As<D3DFORMAT>(format), As<D3DPOOL>(pool),
                                texture, nullptr);
  });
}

HResult Direct3DDevice9::CreateVertexBuffer(std::uint32_t length, D3DUsage usage, D3DFVF fvf, D3DPool pool,
                                            std::unique_ptr<Direct3DVertexBuffer9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** buffer) {
    // A vertex format code of 0 makes a buffer without a fixed format, whose layout then comes
    // from a vertex declaration.
    return device.CreateVertexBuffer(length, As<DWORD>(usage), As<DWORD>(fvf), As<D3DPOOL>(pool), buffer, nullptr);
  });
}

HResult Direct3DDevice9::CreateIndexBuffer(std::uint32_t length, D3DUsage usage, D3DFormat format, D3DPool pool,
                                           std::unique_ptr<Direct3DIndexBuffer9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** buffer) {
    return device.CreateIndexBuffer(length, As<DWORD>(usage), As<D3DFORMAT>(format), As<D3DPOOL>(pool), buffer,
                                    nullptr);
  });
}

HResult Direct3DDevice9::CreateRenderTarget(std::uint32_t width, std::uint32_t height, D3DFormat format,
                                            D3DMultisampleType multisample, std::uint32_t multisampleQuality,
                                            std::int32_t lockable, std::unique_ptr<Direct3DSurface9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** surface) {
    // `lockable` is a 32-bit integer like the platform's `BOOL`, so it needs no conversion.
    return device.CreateRenderTarget(width, height, As<D3DFORMAT>(format), As<D3DMULTISAMPLE_TYPE>(multisample),
                                     multisampleQuality, lockable, surface, nullptr);
  });
}

HResult Direct3DDevice9::CreateDepthStencilSurface(std::uint32_t Width, std::uint32_t Height, D3DFormat format,
                                                   D3DMultisampleType MultiSample, std::uint32_t MultisampleQuality,
                                                   bool Discard, std::unique_ptr<Direct3DSurface9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** surface) {
    return device.CreateDepthStencilSurface(Width, Height, As<D3DFORMAT>(format), As<D3DMULTISAMPLE_TYPE>(MultiSample),
                                            MultisampleQuality, Discard, surface, nullptr);
  });
}

HResult Direct3DDevice9::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFormat format,
                                                     D3DPool pool, std::unique_ptr<Direct3DSurface9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** surface) {
    return device.CreateOffscreenPlainSurface(width, height, As<D3DFORMAT>(format), As<D3DPOOL>(pool), surface,
                                              nullptr);
  });
}

HResult Direct3DDevice9::CreateVertexShader(const void* pFunction, std::unique_ptr<Direct3DVertexShader9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** shader) {
    // No length goes along: the platform reads tokens up to the end token within the byte code, so
    // `pFunction` must point to one complete shader.
    return device.CreateVertexShader(static_cast<const DWORD*>(pFunction), shader);
  });
}

HResult Direct3DDevice9::CreatePixelShader(const void* pFunction, std::unique_ptr<Direct3DPixelShader9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** shader) {
    // As for vertex shaders, the byte code has to carry its own end token.
    return device.CreatePixelShader(static_cast<const DWORD*>(pFunction), shader);
  });
}

HResult Direct3DDevice9::CreateVertexDeclaration(std::span<const D3DVertexElement> elements,
                                                 std::unique_ptr<Direct3DVertexDeclaration9>& result) {
  return _handle.HandOut(result, [&](auto& device, auto** declaration) {
    // The platform is told no array size and reads on until the end marker, so the span is
    // searched first: three elements without a marker are refused here instead of being read past.
    // Elements behind the first marker do no harm, as reading stops there.
    if (!elements.data() || std::ranges::find(elements, D3DVertexElement::End) == elements.end())
      return D3DERR_INVALIDCALL;
    // Nothing is converted: the cast holds while `D3DVertexElement` matches `D3DVERTEXELEMENT9`
    // field for field, so a change to its layout breaks this call.
    return device.CreateVertexDeclaration(reinterpret_cast<const D3DVERTEXELEMENT9*>(elements.data()), declaration);
  });
}

HResult Direct3DDevice9::SetCursorProperties(std::int32_t hotSpotX, std::int32_t hotSpotY,
                                             const Direct3DSurface9* surface) {
  auto* image = NativeOf(surface);
  // Answered before the device is touched, because the platform has no cursor without an image.
  if (!image) return HResult::D3DError_InvalidCall;
  return _handle.Call([&](auto& device) {
    // Hot spots count pixels from the image's top left corner, so callers pass values of 0 or
    // more; the casts check nothing.
    return device.SetCursorProperties(static_cast<UINT>(hotSpotX), static_cast<UINT>(hotSpotY), image);
  });
}

HResult Direct3DDevice9::ShowCursor(bool show) {
  // The platform returns a `BOOL` here, which passes for a status because both are 32-bit
  // integers.
  return _handle.Call([&](auto& device) { return device.ShowCursor(show); });
}

void Direct3DDevice9::SetCursorPosition(std::int32_t x, std::int32_t y) {
  // There is no status to return, so a missing device is passed over in silence. With flags of 0
  // the platform may hold the move back until the next `Present`.
  if (auto* device = _handle.Get()) device->SetCursorPosition(x, y, 0);
}

}  // namespace Sarnel::Interop::Direct3D
