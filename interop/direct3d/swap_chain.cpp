/*
 * Shows a swap chain's back buffers and hands them out as surface wrappers. Both operations go
 * through the owned handle, which makes no platform call once Dispose has emptied it.
 */
#include "interop/direct3d/swap_chain.h"

#include <d3d9.h>

#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

Direct3DSwapChain9::Direct3DSwapChain9(IDirect3DSwapChain9* handle) noexcept : _handle(handle) {}
Direct3DSwapChain9::~Direct3DSwapChain9() = default;
void Direct3DSwapChain9::Dispose() noexcept { _handle.Release(); }

HResult Direct3DSwapChain9::Present(const std::optional<Rectangle>& sourceRect,
                                    const std::optional<Rectangle>& destRect, void* destWindowOverride) {
  // Storage for the converted rectangles, declared outside the lambda so that the pointers stay
  // valid throughout the platform call. An absent rectangle leaves its storage unwritten and
  // passes null.
  RECT source, destination;
  return _handle.Call([&](auto& chain) {
    return chain.Present(ToRect(sourceRect, source), ToRect(destRect, destination),
                         static_cast<HWND>(destWindowOverride), nullptr, 0);
  });
}

HResult Direct3DSwapChain9::GetBackBuffer(std::uint32_t BackBuffer, std::unique_ptr<Direct3DSurface9>& result) {
  return _handle.HandOut(result, [&](auto& chain, auto** surface) {
    return chain.GetBackBuffer(BackBuffer, D3DBACKBUFFER_TYPE_MONO, surface);
  });
}

}  // namespace Sarnel::Interop::Direct3D
