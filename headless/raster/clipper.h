#pragma once

#include "headless/raster/state.h"
#include "headless/raster/vertex.h"

namespace Sarnel::Headless::Raster {

/// Takes vertices from clip space to the window, and cuts primitives down to what can be rasterised: between the near
/// and far planes, and within a guard band around the viewport that is so wide that few primitives reach its edge.
class Clipper {
public:
  Clipper(const State& state, const Varyings& varyings);

  /// Sets a vertex's positions and its `outside` bits from what the vertex stage gave: a position in clip space or,
  /// if the vertices are pre-transformed, in the window.
  void Place(Vertex& vertex, Float4 position) const;

  /// The part of a line or a triangle that is left: its ends, or its corners in order, or nothing. They last until the
  /// next call.
  std::span<const Vertex* const> Clip(const Vertex& a, const Vertex& b);
  std::span<const Vertex* const> Clip(const Vertex& a, const Vertex& b, const Vertex& c);

private:
  // Rounding can leave a polygon slightly concave, so a plane may cut every edge and add half as many corners again.
  static constexpr std::size_t MaxCorners = 28, MaxCuts = 54;

  Float4 Project(Float4 clip) const;
  const Vertex* Cut(const Vertex& inside, const Vertex& outside, std::size_t plane);

  const Varyings& _varyings;
  Float4 _scale, _offset;  ///< From clip space, divided by w, to the window.
  bool _isPretransformed;
  std::size_t _planeCount;
  std::array<const Vertex*, MaxCorners> _corners;
  std::array<Vertex, MaxCuts> _cuts;
  std::size_t _cutCount = 0;
};

}  // namespace Sarnel::Headless::Raster
