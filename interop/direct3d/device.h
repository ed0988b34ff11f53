#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "interop/direct3d/buffers.h"
#include "interop/direct3d/present_parameters.h"
#include "interop/direct3d/shaders.h"
#include "interop/direct3d/states.h"
#include "interop/direct3d/surface.h"
#include "interop/direct3d/swap_chain.h"
#include "interop/direct3d/texture.h"
#include "interop/direct3d/vertex_layout.h"

struct IDirect3DDevice9;

namespace Sarnel::Interop::Direct3D {

/// A rendering device, from `Direct3DLibrary9::CreateDevice`. Each operation is one call of the platform's, and the
/// wrapper remembers nothing: not the states, nor the resources that it made, nor whether it is lost.
class SARNEL_API Direct3DDevice9 {
public:
  /// Takes over the caller's reference.
  explicit Direct3DDevice9(IDirect3DDevice9* device) noexcept;
  virtual ~Direct3DDevice9();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  IDirect3DDevice9* NativeHandle() const noexcept { return _handle.Get(); }

  // Presenting, and losing the device

  /// Shows the next back buffer. An absent rectangle is the whole buffer or the whole client area, and a null window
  /// is the device's own.
  HResult Present(const std::optional<Rectangle>& sourceRect, const std::optional<Rectangle>& destRect,
                  void* destWindowOverride);

  /// 0 while all is well; `D3DError_DeviceLost` while nothing can be done; `D3DError_DeviceNotReset` when it is time
  /// for `Reset`.
  HResult TestCooperativeLevel();

  /// Remakes the swap chain and restores the default states. First dispose everything in the `Default` pool, and every
  /// additional swap chain, back buffer and depth-stencil surface that the device has handed out.
  HResult Reset(const PresentParameters& presentParams);

  // What the device has

  /// The platform's estimate, in bytes.
  std::uint32_t GetAvailableTextureMem();

  /// The swap chains that came with the device; additional ones are not counted.
  std::uint32_t GetNumberOfSwapChains();

  /// Each call gives a new wrapper with a reference of its own.
  HResult GetSwapChain(std::uint32_t iSwapChain, std::unique_ptr<Direct3DSwapChain9>& result);
  HResult GetBackBuffer(std::uint32_t iSwapChain, std::uint32_t BackBuffer, std::unique_ptr<Direct3DSurface9>& result);

  /// The one that is bound; `D3DError_NotFound` if there is none.
  HResult GetDepthStencilSurface(std::unique_ptr<Direct3DSurface9>& result);

  // Making resources

  /// For a further window.
  HResult CreateAdditionalSwapChain(const PresentParameters& presentParams,
                                    std::unique_ptr<Direct3DSwapChain9>& result);

  /// `levels` of 0 asks for a chain down to 1 by 1.
  HResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, D3DUsage usage,
                        D3DFormat format, D3DPool pool, std::unique_ptr<Direct3DTexture9>& result);

  /// `length` is in bytes. `fvf` may be `None`.
  HResult CreateVertexBuffer(std::uint32_t length, D3DUsage usage, D3DFVF fvf, D3DPool pool,
                             std::unique_ptr<Direct3DVertexBuffer9>& result);

  /// `length` is in bytes. `format` is `INDEX16` or `INDEX32`.
  HResult CreateIndexBuffer(std::uint32_t length, D3DUsage usage, D3DFormat format, D3DPool pool,
                            std::unique_ptr<Direct3DIndexBuffer9>& result);

  /// In the `Default` pool. Any `lockable` but 0 asks for a target that can be locked.
  HResult CreateRenderTarget(std::uint32_t width, std::uint32_t height, D3DFormat format,
                             D3DMultisampleType multisample, std::uint32_t multisampleQuality, std::int32_t lockable,
                             std::unique_ptr<Direct3DSurface9>& result);

  /// In the `Default` pool. With `Discard`, its contents need not outlast a `Present` or a change of depth surface.
  HResult CreateDepthStencilSurface(std::uint32_t Width, std::uint32_t Height, D3DFormat format,
                                    D3DMultisampleType MultiSample, std::uint32_t MultisampleQuality, bool Discard,
                                    std::unique_ptr<Direct3DSurface9>& result);

  /// A surface that can always be locked, in any pool but `Managed`.
  HResult CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFormat format, D3DPool pool,
                                      std::unique_ptr<Direct3DSurface9>& result);

  /// `pFunction` is byte code, as a rule `D3DXBuffer::GetBufferPointer()`. It is read during the call only.
  HResult CreateVertexShader(const void* pFunction, std::unique_ptr<Direct3DVertexShader9>& result);
  HResult CreatePixelShader(const void* pFunction, std::unique_ptr<Direct3DPixelShader9>& result);

  /// `elements` ends with `D3DVertexElement::End`; an array without it never reaches the platform.
  HResult CreateVertexDeclaration(std::span<const D3DVertexElement> elements,
                                  std::unique_ptr<Direct3DVertexDeclaration9>& result);

  // The hardware cursor

  /// `surface` is required: an `A8R8G8B8` image whose sides are powers of two.
  HResult SetCursorProperties(std::int32_t hotSpotX, std::int32_t hotSpotY, const Direct3DSurface9* surface);

  /// The result is a flag, not a status: 1 (`IsFalse`) if the cursor was visible before, 0 (`IsSuccess`) if hidden.
  HResult ShowCursor(bool show);

  /// In screen coordinates.
  void SetCursorPosition(std::int32_t x, std::int32_t y);

  // The scene

  /// Drawing happens between the two. Scenes do not nest.
  HResult BeginScene();
  HResult EndScene();

  /// An absent rectangle is the whole viewport. `Color` is ARGB.
  HResult Clear(const std::optional<Rectangle>& rectangle, D3DClearFlags Flags, std::uint32_t Color, float Z,
                std::uint32_t Stencil);

  // Bindings. The platform keeps what is bound alive, so its wrapper may be disposed meanwhile.

  /// These four need their wrapper.
  HResult SetVertexDeclaration(const Direct3DVertexDeclaration9* vertexDeclaration);
  HResult SetIndices(const Direct3DIndexBuffer9* indexBuffer);
  HResult SetStreamSource(std::uint32_t streamNumber, const Direct3DVertexBuffer9* streamData,
                          std::uint32_t offsetInBytes, std::uint32_t stride);
  HResult SetRenderTarget(std::uint32_t renderTargetIndex, const Direct3DSurface9* renderTargetSurface);

  /// For these four, none clears the binding.
  HResult SetDepthStencilSurface(const Direct3DSurface9* surface);
  HResult SetTexture(std::uint32_t Sampler, const Direct3DTexture9* texture);
  HResult SetVertexShader(const Direct3DVertexShader9* vertexShader);
  HResult SetPixelShader(const Direct3DPixelShader9* pixelShader);

  /// Takes the place of the vertex declaration.
  HResult SetFVF(D3DFVF fvf);

  // States

  /// A state whose value is a float takes its bits: `std::bit_cast<std::uint32_t>(0.5f)`.
  HResult SetRenderState(D3DRenderState state, std::uint32_t value);

  /// A template, so that only a true `bool` comes here and a plain `1` is not ambiguous.
  template <std::same_as<bool> Bool>
  HResult SetRenderState(D3DRenderState state, Bool value) {
    return SetRenderState(state, value ? 1u : 0u);
  }

  template <std::floating_point Float>
  HResult SetRenderState(D3DRenderState state, Float value) = delete;

  /// Samplers are numbered as for `SetTexture`.
  HResult SetSamplerState(std::uint32_t sampler, D3DSamplerState state, std::uint32_t value);

  /// Takes effect while `SCISSORTESTENABLE` is on.
  HResult SetScissorRect(const Rectangle& rect);

  /// Shader constants by register, as an update handler receives them. A `type` that is neither member gives E_NOTIMPL.
  HResult SetShaderConstantF(ShaderType type, std::uint32_t startRegister, const float* pData,
                             std::uint32_t vector4fCount);
  HResult SetShaderConstantI(ShaderType type, std::uint32_t startRegister, const std::int32_t* pData,
                             std::uint32_t vector4iCount);
  HResult SetShaderConstantB(ShaderType type, std::uint32_t startRegister, const std::int32_t* pData,
                             std::uint32_t boolCount);

  // Drawing

  /// Draws consecutive vertices of the bound streams.
  HResult DrawPrimitive(D3DPrimitiveType Type, std::uint32_t StartVertex, std::uint32_t PrimitiveCount);

  /// `BaseVertexIndex` is added to each index. Before that, the indices lie among the `NumVertices` from `MinIndex` on.
  HResult DrawIndexedPrimitive(D3DPrimitiveType Type, std::int32_t BaseVertexIndex, std::uint32_t MinIndex,
                               std::uint32_t NumVertices, std::uint32_t StartIndex, std::uint32_t PrimitiveCount);

  /// Draws a line from white at (0, 0, 0) to red at (300, 300, 0), untransformed, within the caller's scene. Its vertex
  /// format stays set. No failure is reported.
  void DebugDraw();

  /// Sets the viewport to 100 by 100 pixels at (100, 100). No failure is reported.
  void DebugViewport();

private:
  Detail::Owned<IDirect3DDevice9> _handle;
};

}  // namespace Sarnel::Interop::Direct3D
