#pragma once

#include <d3d9.h>

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "headless/bytecode/shader.h"
#include "headless/pixels/view.h"

// What a draw is given. The memory and the shaders stay their owners'. A state may hold any value at all.

namespace Sarnel::Headless::Raster {

inline constexpr std::uint32_t SamplerCount = 16;
inline constexpr std::uint32_t StreamCount = 16;
inline constexpr std::uint32_t VertexConstantCount = 256;
inline constexpr std::uint32_t MaxPrimitiveCount = 0x555555;
inline constexpr float MaxPointSize = 64;

/// By state.
using RenderStates = std::array<DWORD, D3DRS_BLENDOPALPHA + 1>;
using SamplerStates = std::array<DWORD, D3DSAMP_DMAPOFFSET + 1>;

/// The value of a state that holds a float's bits.
constexpr float AsFloat(DWORD state) { return std::bit_cast<float>(state); }

struct SamplerSetup {
  std::span<const Pixels::ConstView> levels;  ///< Largest first, and of no depth format; none without a texture.
  SamplerStates states{};
};

struct Stream {
  std::span<const std::uint8_t> bytes;  ///< From vertex 0 to the end of the buffer.
  std::uint32_t stride = 0;
};

struct Constants {
  std::array<std::array<float, 4>, VertexConstantCount> floats{};  ///< A pixel shader has fewer.
  std::array<std::array<std::int32_t, 4>, 16> integers{};
  std::array<BOOL, 16> booleans{};
};

struct Program {
  const Bytecode::Shader* shader = nullptr;  ///< A valid one, or null for the fixed function.
  Constants constants;
};

struct State {
  RenderStates render{};
  std::span<const D3DVERTEXELEMENT9> elements;  ///< Of known types and streams and the default method; no end marker.
  std::array<Stream, StreamCount> streams;
  Program vertexProgram;
  Program pixelProgram;
  std::array<SamplerSetup, SamplerCount> samplers;
  Pixels::View colorBuffer;
  Pixels::View depthBuffer;  ///< Without a format if there is none.
  D3DVIEWPORT9 viewport{};   ///< Within the colour buffer.
  RECT scissor{};

  /// The viewport, cut to the scissor rectangle while that is on. It may be empty, or inside out.
  RECT DrawableArea() const;

  /// Null if the vertices have no such part.
  const D3DVERTEXELEMENT9* FindElement(D3DDECLUSAGE usage, std::size_t usageIndex = 0) const;

  /// Such vertices pass by the vertex shader and the fixed function alike.
  bool IsPretransformed() const { return FindElement(D3DDECLUSAGE_POSITIONT) != nullptr; }

  bool TestsDepth() const { return depthBuffer.format && render[D3DRS_ZENABLE]; }
  bool TestsStencil() const {
    return depthBuffer.format && depthBuffer.format->HasStencil() && render[D3DRS_STENCILENABLE];
  }
};

/// May be empty, or inside out.
RECT Intersect(const RECT& first, const RECT& second);

struct DrawCall {
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  std::uint32_t primitiveCount = 0;
  std::int64_t baseVertex = 0;              ///< Added to every index.
  std::size_t indexBytes = 0;               ///< 2 or 4; or 0, and the indices are 0, 1, 2 and so on.
  std::span<const std::uint8_t> indices{};  ///< From the first index to the end of the buffer.

  bool IsWellFormed() const {
    return D3DPT_POINTLIST <= type && type <= D3DPT_TRIANGLEFAN && primitiveCount <= MaxPrimitiveCount;
  }

  // Of a well-formed call: the corners of a primitive, how far each moves along the indices, and how many all take.
  std::uint32_t CornersEach() const { return type == D3DPT_POINTLIST ? 1 : type <= D3DPT_LINESTRIP ? 2 : 3; }
  std::uint32_t Step() const { return type == D3DPT_LINELIST || type == D3DPT_TRIANGLELIST ? CornersEach() : 1; }
  std::uint32_t IndexCount() const { return primitiveCount == 0 ? 0 : (primitiveCount - 1) * Step() + CornersEach(); }
};

}  // namespace Sarnel::Headless::Raster
