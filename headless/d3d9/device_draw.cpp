// Drawing.

#include "headless/d3d9/device.h"

namespace Sarnel::Headless::D3D9 {
namespace {

/// What a draw may read of a buffer, from an offset on: nothing while it is locked.
template <class T>
std::span<const std::uint8_t> Readable(const Binding<T>& buffer, std::size_t offset) {
  if (!buffer || buffer->IsLocked() || offset > buffer->Bytes().size()) return {};
  return buffer->Bytes().subspan(offset);
}

std::span<const std::uint8_t> Readable(const StreamSource& source) { return Readable(source.buffer, source.offset); }

}  // namespace

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  return Draw({type, primitiveCount, startVertex}, Readable(_state.sources[0]));
}

// The range of the indices is only a hint, and the indices themselves are checked.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT /*minIndex*/, UINT /*vertexCount*/,
                                     UINT startIndex, UINT primitiveCount) {
  if (!_state.indices) return D3DERR_INVALIDCALL;
  const std::size_t indexBytes = _state.indices->IndexBytes();
  return Draw({type, primitiveCount, baseVertex, indexBytes, Readable(_state.indices, startIndex * indexBytes)},
              Readable(_state.sources[0]));
}

// As on the platform, stream 0 is left without a buffer.
HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  const Raster::DrawCall call{type, primitiveCount};
  if (!vertices || !call.IsWellFormed() || FAILED(SetStreamSource(0, nullptr, 0, stride))) return D3DERR_INVALIDCALL;
  return Draw(call, {static_cast<const std::uint8_t*>(vertices), std::size_t{call.IndexCount()} * stride});
}

HRESULT Device::Draw(const Raster::DrawCall& call, std::span<const std::uint8_t> firstStream) {
  State& state = _state;
  if (!state.isInScene || !state.target || state.target->IsLent() ||
      (state.depthStencil && state.depthStencil->IsLent())) {
    return D3DERR_INVALIDCALL;
  }
  return Guarded([&] {
    state.elements = state.layout.Elements();
    state.streams[0].bytes = firstStream;
    for (UINT i = 1; i < StreamCount; ++i) state.streams[i].bytes = Readable(state.sources[i]);
    state.vertexProgram.shader = state.vertexShader ? &state.vertexShader->Code() : nullptr;
    state.pixelProgram.shader = state.pixelShader ? &state.pixelShader->Code() : nullptr;
    for (UINT i = 0; i < SamplerCount; ++i) {
      state.samplers[i].levels =
          state.textures[i] ? state.textures[i]->MipChain() : std::span<const Pixels::ConstView>();
    }
    // After the mip chains, lest one of them take this draw's change for done.
    state.colorBuffer = state.target->Write();
    state.depthBuffer = state.depthStencil ? state.depthStencil->Write() : Pixels::View();
    return _pipeline.Draw(state, call);
  });
}

}  // namespace Sarnel::Headless::D3D9
