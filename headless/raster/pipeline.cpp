/*
 * Takes one draw through its checks and then its stages. The clipper, vertex stage, pixel stage
 * and rasterizer are built anew for each draw that passes, and the assembler drives them on memory
 * kept between draws. Every failure returns before the assembler starts, so a rejected draw covers
 * no pixel.
 */
#include "headless/raster/pipeline.h"

#include "headless/raster/assembler.h"

namespace Sarnel::Headless::Raster {

struct Pipeline::Workspace {
  Assembler assembler;
  Machine vertexMachine{Bytecode::Profile::Vs20};
  PixelStage::Workspace pixels;
};

Pipeline::Pipeline() = default;
Pipeline::~Pipeline() = default;

HRESULT Pipeline::Draw(const State& state, const DrawCall& call) {
  if (state.elements.empty() || !call.IsWellFormed()) return D3DERR_INVALIDCALL;
  const Usage usage(state);
  if (const HRESULT status = CheckStates(state, usage, call.type); status != D3D_OK) return status;
  if (call.primitiveCount == 0) return D3D_OK;
  if (!_workspace) _workspace = std::make_unique<Workspace>();

  Clipper clipper(state, usage.varyings);
  VertexStage vertices(state, usage.varyings, clipper, _workspace->vertexMachine);
  const std::optional<std::uint32_t> lastVertex = LastVertex(call);
  if (!lastVertex || !vertices.CanRead(*lastVertex)) return D3DERR_INVALIDCALL;

  PixelStage pixels(state, usage, _workspace->pixels);
  Rasterizer rasterizer(state, clipper, pixels);
  _workspace->assembler.Draw(call, vertices, rasterizer);
  // The last batch may be only part full, and nothing else would send it on.
  pixels.Flush();
  return D3D_OK;
}

}  // namespace Sarnel::Headless::Raster
