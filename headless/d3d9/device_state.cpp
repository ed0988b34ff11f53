// States and bindings.

#include <cstring>

#include "headless/d3d9/device.h"
#include "headless/d3d9/rules.h"

namespace Sarnel::Headless::D3D9 {
namespace {

// For bindings that accept any object of the right class.
constexpr auto Any = [](const auto&) { return true; };

// `start`, `count` and `limit` are in whole registers, not bytes. `limit` can be lower than the
// array is long, which holds callers to fewer registers than there is storage for.
template <class Register, std::size_t Size>
HRESULT Store(std::array<Register, Size>& registers, UINT start, const void* data, UINT count, UINT limit = Size) {
  if (!data || !IsRangeWithin(start, count, limit)) return D3DERR_INVALIDCALL;
  std::memcpy(registers.data() + start, data, count * sizeof(Register));
  return D3D_OK;
}

}  // namespace

// Null unbinds. An object that `Own` does not recognise gives null as well, so `object` is tested
// too, lest a foreign object silently unbind what was there. On failure the old binding stays.
template <class T, class Interface, class Predicate>
HRESULT Device::Bind(Binding<T>& binding, Interface* object, Predicate&& isSuitable) {
  T* own = Own<T>(object);
  if (object && !(own && isSuitable(*own))) return D3DERR_INVALIDCALL;
  binding = own;
  return D3D_OK;
}

// The exchange sets the flag even when the call fails: a second `BeginScene` in a row is an error,
// but the scene stays open. `EndScene` mirrors this.
HRESULT Device::BeginScene() { return std::exchange(_state.isInScene, true) ? D3DERR_INVALIDCALL : D3D_OK; }

HRESULT Device::EndScene() { return std::exchange(_state.isInScene, false) ? D3D_OK : D3DERR_INVALIDCALL; }

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  auto* target = Own<Surface>(surface);
  // Null is refused, so a target can be replaced through this call but not taken away.
  if (index != 0 || !target || !HasAny(target->Shape().usage, D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  _state.target = target;
  // A new target resets the viewport and scissor to its full size, so callers must set their own
  // after this call, not before.
  _state.viewport = {0, 0, target->Shape().width, target->Shape().height, 0, 1};
  _state.scissor = target->Read().Bounds();
  return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  return Bind(_state.depthStencil, surface, [](const Surface& own) { return own.Shape().format->IsDepth(); });
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** result) {
  return _state.depthStencil ? HandOut(result, *_state.depthStencil) : D3DERR_NOTFOUND;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport || !_state.target) return D3DERR_INVALIDCALL;
  const SurfaceShape& target = _state.target->Shape();
  // Each range is tested without adding its two parts, which could wrap around. On a target 640
  // wide, X 600 with width 40 fits and with width 41 does not.
  if (!IsRangeWithin(viewport->X, viewport->Width, target.width) ||
      !IsRangeWithin(viewport->Y, viewport->Height, target.height)) {
    return D3DERR_INVALIDCALL;
  }
  _state.viewport = *viewport;
  return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  _state.scissor = *rect;
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The state is used as an index into `render`, so it must be checked before the write.
  if (!IsRenderState(state)) return D3DERR_INVALIDCALL;
  _state.render[state] = value;
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) {
  // Both numbers index arrays, and sampler states start at 1, so there is a lower bound to check
  // as well.
  if (sampler >= SamplerCount || state < D3DSAMP_ADDRESSU || state > D3DSAMP_DMAPOFFSET) return D3DERR_INVALIDCALL;
  _state.samplers[sampler].states[state] = value;
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) {
  // Must come before `textures[sampler]` is formed for `Bind`.
  if (sampler >= SamplerCount) return D3DERR_INVALIDCALL;
  // The device cannot see the other two pools.
  return Bind(_state.textures[sampler], texture, [](const Texture& own) {
    return own.Shape().pool == D3DPOOL_DEFAULT || own.Shape().pool == D3DPOOL_MANAGED;
  });
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  const VertexDeclaration* own = Own<VertexDeclaration>(declaration);
  if (declaration && !own) return D3DERR_INVALIDCALL;
  // Null goes back to an empty layout. The layout is kept in one place for this call and `SetFVF`,
  // so whichever came last counts.
  _state.layout = own ? own->Layout() : VertexLayout();
  return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
  const std::optional<VertexLayout> layout = VertexLayout::FromFvf(fvf);
  if (!layout) return D3DERR_INVALIDCALL;
  _state.layout = *layout;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  auto* own = Own<VertexBuffer>(buffer);
  // A null buffer is accepted with any offset, which `DrawPrimitiveUP` uses to set just the
  // stride. An offset equal to the buffer's size is allowed too and leaves a draw no bytes to
  // read.
  if (stream >= StreamCount || stride > MaxStreamStride || (buffer && (!own || offset > own->Bytes().size()))) {
    return D3DERR_INVALIDCALL;
  }
  _state.sources[stream] = {own, offset};
  // The stride is kept apart from the buffer, next to the bytes that `Draw` fills in for each
  // call.
  _state.streams[stream].stride = stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer) { return Bind(_state.indices, buffer, Any); }

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) { return Bind(_state.vertexShader, shader, Any); }

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) { return Bind(_state.pixelShader, shader, Any); }

HRESULT Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
  return Store(_state.vertexProgram.constants.floats, start, data, count);
}

HRESULT Device::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
  return Store(_state.vertexProgram.constants.integers, start, data, count);
}

HRESULT Device::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return Store(_state.vertexProgram.constants.booleans, start, data, count);
}

HRESULT Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  // Pixel shaders get 32 float registers: start 30 with count 2 is stored, with count 3 it is
  // refused whole.
  return Store(_state.pixelProgram.constants.floats, start, data, count, PixelConstantCount);
}

HRESULT Device::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  return Store(_state.pixelProgram.constants.integers, start, data, count);
}

HRESULT Device::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return Store(_state.pixelProgram.constants.booleans, start, data, count);
}

}  // namespace Sarnel::Headless::D3D9
