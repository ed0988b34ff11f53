/*
 * Holds everything that belongs to one rendering device: its bound state, its swap chain, its
 * memory budget and whether it needs a reset. Resources made by the device share its `Family`,
 * through which they keep it alive while callers have references to them. Entry points take bare
 * interfaces, and `Own` turns them back into this device's own objects. Construction leaves the
 * device lost; `Reset` brings it into use, and is needed again after each loss of the display. The
 * bindings in the state do not count as references, so they never keep the device itself alive.
 */
#pragma once

#include "headless/d3d9/state.h"
#include "headless/d3d9/swap_chain.h"
#include "headless/raster/pipeline.h"
#include "headless/win32/com.h"

namespace Sarnel::Headless::D3D9 {

/// Like the platform's default device, it is for one thread at a time. While it is lost it goes on working in memory,
/// but nothing can be presented.
class Device final : public Object<IDirect3DDevice9> {
public:
  /// It starts out lost, and its first `Reset` makes the swap chain's buffers.
  Device(IDirect3D9& direct3D, HWND focusWindow);

  // The address of the family also serves as the device's identity, which `Own` compares.
  Family& GetFamily() { return _family; }
  // True before the first successful `Reset`, after one that failed partway, and whenever the
  // display has been lost since the last.
  bool IsLost() const;
  // A surface that is bound as the target outside a scene does not count as being drawn on.
  bool IsDrawingOn(const Surface& surface) const { return _state.isInScene && _state.target.Get() == &surface; }

  // device.cpp
  HRESULT GetDirect3D(IDirect3D9** result) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
  // Reports what is left of the family's budget, so it changes as resources come and go.
  UINT GetAvailableTextureMem() override;
  // A caller polls this after a loss: `D3DERR_DEVICELOST` means wait, and `D3DERR_DEVICENOTRESET`
  // means that `Reset` may be tried.
  HRESULT TestCooperativeLevel() override;
  // Callers must first release their references to default-pool objects. All bindings and states
  // go back to their defaults, so whatever the caller had set must be set again afterwards.
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  UINT GetNumberOfSwapChains() override;
  // The caller gets a reference of its own, which keeps the device alive until it is released.
  HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** result) override;
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** result) override;
  HRESULT Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirtyRegion) override;
  // The new swap chain is a child of this device, and unlike the first one it is not bound by the
  // device, so it lives only as long as the caller's references.
  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** result) override;
  HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* image) override;
  void SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL ShowCursor(BOOL show) override;

  // device_resources.cpp
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** result, HANDLE* shared) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** result,
                             HANDLE* shared) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** result,
                            HANDLE* shared) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample, DWORD quality,
                             BOOL lockable, IDirect3DSurface9** result, HANDLE* shared) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                    DWORD quality, BOOL discard, IDirect3DSurface9** result, HANDLE* shared) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** result, HANDLE* shared) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** result) override;
  HRESULT CreateVertexShader(const DWORD* tokens, IDirect3DVertexShader9** result) override;
  HRESULT CreatePixelShader(const DWORD* tokens, IDirect3DPixelShader9** result) override;

  // device_copy.cpp
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const POINT* corner) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                      const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) override;

  // device_state.cpp
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** result) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT SetScissorRect(const RECT* rect) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) override;
  HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;

  // device_clear.cpp
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

  // device_draw.cpp
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount, UINT startIndex,
                               UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;

private:
  /// The object behind an interface, if this device made it; otherwise null.
  template <class T, class Interface>
  T* Own(Interface* object) const {
    // The cast gives null for a null pointer and for an object of another class. The family then
    // tells devices apart: a surface made by a second device has the right class but another
    // family, and is refused. `Owner` is needed because a surface may live within another child,
    // such as a texture.
    T* own = dynamic_cast<T*>(object);
    return own && &own->Owner().GetFamily() == &_family ? own : nullptr;
  }

  /// Binds nothing, or an object of this device that suits.
  template <class T, class Interface, class Predicate>
  HRESULT Bind(Binding<T>& binding, Interface* object, Predicate&& isSuitable);

  /// Draws with what is bound, but for stream 0, whose vertices are given.
  HRESULT Draw(const Raster::DrawCall& call, std::span<const std::uint8_t> firstStream);

  // A reference, so the object that made the device outlives it and `GetDirect3D` can hand it out
  // at any time.
  Reference<IDirect3D9> _direct3D;
  // Kept because each reset, and each additional swap chain, resolves its parameters against it.
  HWND _focusWindow;
  Family _family{*this};  ///< Outlives the bindings below, whose resources give their memory back to it.
  // Must be declared after `_family`: members are built in order, and the constructor makes the
  // swap chain from a device whose family has to exist by then.
  Binding<SwapChain> _swapChain;
  // Null unless the last reset asked for an automatic depth buffer.
  Binding<Surface> _autoDepthStencil;
  // Replaced as a whole by `Reset`, so a new field needs a default that is right for a fresh
  // device.
  State _state;
  Raster::Pipeline _pipeline;
  std::uint64_t _timesDisplayLost = 0;  ///< The desktop's count at the last reset.
  // Starts true because there are no buffers yet. `Reset` sets it before its first irreversible
  // step and clears it only at the end.
  bool _needsReset = true;
  // This device's own last setting, apart from the desktop's cursor, which other code may change.
  bool _isCursorVisible = false;
};

}  // namespace Sarnel::Headless::D3D9
