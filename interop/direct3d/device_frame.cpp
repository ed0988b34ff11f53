// The operations of the device that a frame is made of.

#include <d3d9.h>

#include "interop/direct3d/device.h"
#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

namespace {

// The memory layout that `D3DFVF_XYZ | D3DFVF_DIFFUSE` describes: position first, then colour.
// `DebugDraw` hands these bytes straight to the platform, so fields and format code must change
// together.
struct Vertex {
  float x, y, z;
  D3DCOLOR color;
};
// Three floats and a colour of 4 bytes each. The size doubles as the stride in `DebugDraw`, and
// padding would no longer match the format.
static_assert(sizeof(Vertex) == 16);

/// Runs `call(device, object)` with the platform object of a wrapper that must be given.
template <class Wrapper, class Function>
HResult CallWith(const Owned<IDirect3DDevice9>& handle, const Wrapper* wrapper, Function&& call) {
  auto* native = NativeOf(wrapper);
  // Stops a null object before it reaches the device, so a binding made through here can be
  // replaced but not cleared.
  if (!native) [[unlikely]] {
    return HResult::D3DError_InvalidCall;
  }
  return handle.Call([&](auto& device) { return call(device, native); });
}

// The two setters are template arguments, so one body serves floats, integers and booleans.
// `Value` is deduced from `data` and has to suit both setters. The type is tested inside the
// lambda, where the branches share the return type `HRESULT`.
template <auto SetForVertexShader, auto SetForPixelShader, class Value>
HResult SetConstants(const Owned<IDirect3DDevice9>& handle, ShaderType type, UINT start, const Value* data,
                     UINT count) {
  return handle.Call([&](auto& device) {
    if (type == ShaderType::VertexShader) return (device.*SetForVertexShader)(start, data, count);
    if (type == ShaderType::PixelShader) return (device.*SetForPixelShader)(start, data, count);
    return E_NOTIMPL;
  });
}

}  // namespace

HResult Direct3DDevice9::BeginScene() {
  return _handle.Call([](auto& device) { return device.BeginScene(); });
}

// Belongs before `Present`, which as a rule fails while a scene is still open.
HResult Direct3DDevice9::EndScene() {
  return _handle.Call([](auto& device) { return device.EndScene(); });
}

HResult Direct3DDevice9::Clear(const std::optional<Rectangle>& rectangle, D3DClearFlags Flags, std::uint32_t Color,
                               float Z, std::uint32_t Stencil) {
  D3DRECT area;
  return _handle.Call([&](auto& device) {
    // Count and pointer have to agree: 1 with a rectangle, 0 with null. Asking for depth or
    // stencil in `Flags` fails if no depth-stencil surface is bound.
    return device.Clear(rectangle ? 1 : 0, ToRect(rectangle, area), As<DWORD>(Flags), Color, Z, Stencil);
  });
}

HResult Direct3DDevice9::SetVertexDeclaration(const Direct3DVertexDeclaration9* vertexDeclaration) {
  return CallWith(_handle, vertexDeclaration,
                  [&](auto& device, auto* native) { return device.SetVertexDeclaration(native); });
}

HResult Direct3DDevice9::SetIndices(const Direct3DIndexBuffer9* indexBuffer) {
  return CallWith(_handle, indexBuffer, [&](auto& device, auto* native) { return device.SetIndices(native); });
}

HResult Direct3DDevice9::SetStreamSource(std::uint32_t streamNumber, const Direct3DVertexBuffer9* streamData,
                                         std::uint32_t offsetInBytes, std::uint32_t stride) {
  return CallWith(_handle, streamData, [&](auto& device, auto* native) {
    // With an offset of 64 and a stride of 16, vertex 2 begins at byte 64 + 2 * 16 = 96 of the
    // buffer.
    return device.SetStreamSource(streamNumber, native, offsetInBytes, stride);
  });
}

HResult Direct3DDevice9::SetRenderTarget(std::uint32_t renderTargetIndex, const Direct3DSurface9* renderTargetSurface) {
  // A new target at index 0 also resets the viewport to the full size of that surface, so a
  // viewport of one's own has to be set afterwards.
  return CallWith(_handle, renderTargetSurface,
                  [&](auto& device, auto* native) { return device.SetRenderTarget(renderTargetIndex, native); });
}

HResult Direct3DDevice9::SetDepthStencilSurface(const Direct3DSurface9* surface) {
  // Goes past `CallWith` on purpose: a null pointer is a valid argument here and unbinds the
  // surface. The same holds for the texture and the two shaders below.
  return _handle.Call([&](auto& device) { return device.SetDepthStencilSurface(NativeOf(surface)); });
}

HResult Direct3DDevice9::SetTexture(std::uint32_t Sampler, const Direct3DTexture9* texture) {
  return _handle.Call([&](auto& device) { return device.SetTexture(Sampler, NativeOf(texture)); });
}

HResult Direct3DDevice9::SetVertexShader(const Direct3DVertexShader9* vertexShader) {
  // Without a vertex shader the platform falls back to its fixed-function vertex processing.
  return _handle.Call([&](auto& device) { return device.SetVertexShader(NativeOf(vertexShader)); });
}

HResult Direct3DDevice9::SetPixelShader(const Direct3DPixelShader9* pixelShader) {
  return _handle.Call([&](auto& device) { return device.SetPixelShader(NativeOf(pixelShader)); });
}

HResult Direct3DDevice9::SetFVF(D3DFVF fvf) {
  return _handle.Call([&](auto& device) { return device.SetFVF(As<DWORD>(fvf)); });
}

HResult Direct3DDevice9::SetRenderState(D3DRenderState state, std::uint32_t value) {
  // The `bool` template in the header ends up here as well, with 1 or 0.
  return _handle.Call([&](auto& device) { return device.SetRenderState(As<D3DRENDERSTATETYPE>(state), value); });
}

HResult Direct3DDevice9::SetSamplerState(std::uint32_t sampler, D3DSamplerState state, std::uint32_t value) {
  return _handle.Call(
      [&](auto& device) { return device.SetSamplerState(sampler, As<D3DSAMPLERSTATETYPE>(state), value); });
}

HResult Direct3DDevice9::SetScissorRect(const Rectangle& rect) {
  const RECT scissor = ToRect(rect);
  return _handle.Call([&](auto& device) { return device.SetScissorRect(&scissor); });
}

HResult Direct3DDevice9::SetShaderConstantF(ShaderType type, std::uint32_t startRegister, const float* pData,
                                            std::uint32_t vector4fCount) {
  // The count is in registers of four floats: for a 4 by 4 matrix it is 4, and `pData` must hold
  // 16 floats.
  return SetConstants<&IDirect3DDevice9::SetVertexShaderConstantF, &IDirect3DDevice9::SetPixelShaderConstantF>(
      _handle, type, startRegister, pData, vector4fCount);
}

HResult Direct3DDevice9::SetShaderConstantI(ShaderType type, std::uint32_t startRegister, const std::int32_t* pData,
                                            std::uint32_t vector4iCount) {
  // Also counted in registers of four: a count of 2 reads 8 integers.
  return SetConstants<&IDirect3DDevice9::SetVertexShaderConstantI, &IDirect3DDevice9::SetPixelShaderConstantI>(
      _handle, type, startRegister, pData, vector4iCount);
}

HResult Direct3DDevice9::SetShaderConstantB(ShaderType type, std::uint32_t startRegister, const std::int32_t* pData,
                                            std::uint32_t boolCount) {
  // Booleans are counted singly, and each fills 32 bits as a `BOOL` does: a count of 3 reads 12
  // bytes, not 3.
  return SetConstants<&IDirect3DDevice9::SetVertexShaderConstantB, &IDirect3DDevice9::SetPixelShaderConstantB>(
      _handle, type, startRegister, pData, boolCount);
}

HResult Direct3DDevice9::DrawPrimitive(D3DPrimitiveType Type, std::uint32_t StartVertex, std::uint32_t PrimitiveCount) {
  // Counts primitives, not vertices: 2 triangles take 6 vertices as a list but 4 as a strip.
  return _handle.Call(
      [&](auto& device) { return device.DrawPrimitive(As<D3DPRIMITIVETYPE>(Type), StartVertex, PrimitiveCount); });
}

HResult Direct3DDevice9::DrawIndexedPrimitive(D3DPrimitiveType Type, std::int32_t BaseVertexIndex,
                                              std::uint32_t MinIndex, std::uint32_t NumVertices,
                                              std::uint32_t StartIndex, std::uint32_t PrimitiveCount) {
  return _handle.Call([&](auto& device) {
    // With a `BaseVertexIndex` of 100, an index of 5 fetches vertex 105. `StartIndex` is the
    // position in the index buffer where reading begins, while `MinIndex` and `NumVertices`
    // describe the range in use and shift nothing.
    return device.DrawIndexedPrimitive(As<D3DPRIMITIVETYPE>(Type), BaseVertexIndex, MinIndex, NumVertices, StartIndex,
                                       PrimitiveCount);
  });
}

void Direct3DDevice9::DebugDraw() {
  // The colour's top byte is alpha, so both ends are opaque: 0xFFFF0000 is alpha FF, red FF, green
  // 00, blue 00.
  static constexpr Vertex line[] = {{0, 0, 0, 0xFFFFFFFF}, {300, 300, 0, 0xFFFF0000}};
  if (auto* device = _handle.Get()) {
    // Has to come before the draw, as the platform reads the vertices by the format set at that
    // moment.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Draws from memory, without a vertex buffer. The platform leaves stream 0 unbound afterwards,
    // so a caller who goes on drawing from buffers must call `SetStreamSource` again.
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(Vertex));
  }
}

void Direct3DDevice9::DebugViewport() {
  // Covers pixels 100 to 199 in both directions, with the full depth range.
  static constexpr D3DVIEWPORT9 viewport{.X = 100, .Y = 100, .Width = 100, .Height = 100, .MinZ = 0, .MaxZ = 1};
  if (auto* device = _handle.Get()) device->SetViewport(&viewport);
}

}  // namespace Sarnel::Interop::Direct3D
