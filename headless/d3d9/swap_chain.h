#pragma once

#include <vector>

#include "headless/d3d9/surface.h"

namespace Sarnel::Headless::D3D9 {

class Device;

/// Checks presentation parameters, and fills in what they leave to the platform: window, size, format and count.
HRESULT Resolve(D3DPRESENT_PARAMETERS& parameters, HWND focusWindow);

class SwapChain final : public ChildObject<IDirect3DSwapChain9> {
public:
  /// The device's own swap chain, which has no buffers until it is configured, and outlasts a reset.
  explicit SwapChain(Device& device);

  /// An additional one. The parameters have been resolved, here and below.
  SwapChain(Device& device, const D3DPRESENT_PARAMETERS& parameters);

  HRESULT Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirtyRegion,
                  DWORD flags) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** result) override;

  /// Replaces the buffers. If there is no memory for new ones, it has none.
  void Configure(const D3DPRESENT_PARAMETERS& parameters);

  const D3DPRESENT_PARAMETERS& Parameters() const { return _parameters; }
  Surface& BackBuffer() const { return *_buffers.front(); }

private:
  void Flip();

  Device& _device;
  D3DPRESENT_PARAMETERS _parameters{};
  std::vector<Binding<Surface>> _buffers;  ///< The back buffers in order; then, in a flipping chain, the front one.
};

}  // namespace Sarnel::Headless::D3D9
