#pragma once

#include <array>

#include "headless/d3d9/buffer.h"
#include "headless/d3d9/limits.h"
#include "headless/d3d9/shader.h"
#include "headless/d3d9/texture.h"
#include "headless/d3d9/vertex_layout.h"

namespace Sarnel::Headless::D3D9 {

/// Whether a number is one of the platform's render states, and not a gap between them.
bool IsRenderState(D3DRENDERSTATETYPE state);

struct StreamSource {
  Binding<VertexBuffer> buffer;
  UINT offset = 0;
};

/// All that has been set on a device. A new one has the platform's defaults, and nothing bound.
///
/// Plain values are kept where the pipeline reads them, unchecked, as on the platform. The pipeline's views of what is
/// bound are good only during a draw, which renews them.
struct State : Raster::State {
  State();

  std::array<Binding<Texture>, SamplerCount> textures;

  VertexLayout layout;
  std::array<StreamSource, StreamCount> sources;
  Binding<IndexBuffer> indices;

  Binding<VertexShader> vertexShader;
  Binding<PixelShader> pixelShader;

  Binding<Surface> target;  ///< Empty only after a reset that found no memory.
  Binding<Surface> depthStencil;

  bool isInScene = false;
};

}  // namespace Sarnel::Headless::D3D9
