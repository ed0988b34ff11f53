#pragma once

#include <array>

#include "headless/d3d9/buffer.h"
#include "headless/d3d9/shader.h"
#include "headless/d3d9/texture.h"
#include "headless/d3d9/vertex_layout.h"

namespace Sarnel::Headless::D3D9 {

/// By state. The values are stored unchecked, as on the platform.
using RenderStates = std::array<DWORD, D3DRS_BLENDOPALPHA + 1>;
using SamplerStates = std::array<DWORD, D3DSAMP_DMAPOFFSET + 1>;

/// Whether a number is one of the platform's render states, and not a gap between them.
bool IsRenderState(D3DRENDERSTATETYPE state);

RenderStates DefaultRenderStates();
SamplerStates DefaultSamplerStates();

struct Sampler {
  Binding<Texture> texture;
  SamplerStates states = DefaultSamplerStates();
};

struct Stream {
  Binding<VertexBuffer> buffer;
  UINT offset = 0;
  UINT stride = 0;
};

template <std::size_t FloatCount>
struct Constants {
  std::array<std::array<float, 4>, FloatCount> floats{};
  std::array<std::array<INT, 4>, 16> integers{};
  std::array<BOOL, 16> booleans{};
};

/// All that has been set on a device. A new one has the platform's defaults, and nothing bound.
struct State {
  RenderStates render = DefaultRenderStates();
  std::array<Sampler, SamplerCount> samplers;

  VertexLayout layout;
  std::array<Stream, StreamCount> streams;
  Binding<IndexBuffer> indices;

  Binding<VertexShader> vertexShader;
  Binding<PixelShader> pixelShader;
  Constants<VertexConstantCount> vertexConstants;
  Constants<PixelConstantCount> pixelConstants;

  Binding<Surface> target;  ///< Empty only after a reset that found no memory.
  Binding<Surface> depthStencil;
  D3DVIEWPORT9 viewport{};
  RECT scissor{};

  bool isInScene = false;

  /// The viewport, cut to the scissor rectangle while that is on. It lies within the target, and may be empty.
  RECT DrawableArea() const;
};

/// May be empty, or inside out.
RECT Intersect(const RECT& first, const RECT& second);

}  // namespace Sarnel::Headless::D3D9
