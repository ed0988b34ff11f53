#pragma once

#include "headless/bytecode/shader.h"
#include "headless/raster/lanes.h"

namespace Sarnel::Headless::Raster {

/// The values that are interpolated across a primitive, by their place in a vertex. The fog factor is in x.
inline constexpr std::size_t Diffuse = 0, Specular = 1, FirstTexCoord = 2, FogFactor = 10, VaryingCount = 11;

constexpr bool IsTexCoord(std::size_t varying) { return FirstTexCoord <= varying && varying < FogFactor; }

/// The register of a colour or a texture coordinate, given the files in which a kind of shader has them.
constexpr Bytecode::Register RegisterOf(std::size_t varying, Bytecode::RegisterFile colors,
                                        Bytecode::RegisterFile texCoords) {
  if (IsTexCoord(varying)) return {texCoords, static_cast<std::uint16_t>(varying - FirstTexCoord)};
  return {colors, static_cast<std::uint16_t>(varying)};
}

/// The varyings that a draw's pixels read. No others are computed.
class Varyings {
public:
  /// Each is added once at most.
  void Add(std::size_t varying) { _used[_count++] = varying; }

  const std::size_t* begin() const { return _used.data(); }
  const std::size_t* end() const { return _used.data() + _count; }

private:
  std::array<std::size_t, VaryingCount> _used{};
  std::size_t _count = 0;
};

/// Window coordinates are snapped to this many steps in a pixel, so that coverage is decided exactly.
inline constexpr int SubpixelBits = 8;
inline constexpr std::int32_t Subpixels = 1 << SubpixelBits;

/// A place in the render target. Pixel centres lie on whole pixels.
struct WindowPosition {
  std::int32_t x, y;  ///< In subpixels.
  float depth;
  float inverseW;
};

/// A vertex that has been shaded. Here the lanes of a `Float4` are x, y, z and w.
struct Vertex {
  Float4 clip;
  WindowPosition window;  ///< Means nothing unless `outside` is 0.
  std::uint32_t outside;  ///< A bit for each clipping plane that the vertex is beyond.
  float pointSize;
  std::array<Float4, VaryingCount> varyings;
};

}  // namespace Sarnel::Headless::Raster
