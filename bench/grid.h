/*
 * Prepares a complete drawing that can be repeated at will. The constructor fills the vertices,
 * indices, texture, sampler and blend states of the canvas once, and DrawAll then issues a single
 * indexed draw with the counts kept from it. Nothing has to be set between two draws, so a timed
 * loop can hold DrawAll alone.
 */
#pragma once

#include <vector>

#include "tests/support/canvas.h"

namespace Sarnel::Testing {

/// A grid of squares, each of two triangles, that is textured through the linear filter, modulated, depth-tested and
/// blended.
class Grid : public Canvas {
public:
  static constexpr int TargetSide = 1024;

  // `squareSide` is in pixels of the target. Neighbouring squares share their corners: 225 by 223
  // squares take 226 * 224 = 50,624 vertices and 100,350 triangles.
  Grid(unsigned columns, unsigned rows, float squareSide)
      : Canvas(TargetSide), _vertexCount((columns + 1) * (rows + 1)), _triangleCount(2 * columns * rows) {
    Vertices vertices;
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = 0; i < _vertexCount; ++i) {
      // `above` is the vertex one row up. It wraps around in row 0, where the test below keeps it
      // from being used. For a single square, i = 3 has above = 1 and gives the triangles 0, 1, 2
      // and 2, 1, 3.
      const std::uint32_t column = i % (columns + 1), row = i / (columns + 1), above = i - columns - 1;
      const float u = float(column) * squareSide / TargetSide, v = float(row) * squareSide / TargetSide;
      // Clip space runs from -1 to 1 with y upwards, while v runs down the target, hence the
      // flipped sign.
      vertices.push_back({.x = 2 * u - 1, .y = 1 - 2 * v, .diffuse = 0xC0804020 + i * 0x070503, .u = u, .v = v});
      if (column != 0 && row != 0) indices.insert(indices.end(), {above - 1, above, i - 1, i - 1, above, i});
    }
    SetVertices(vertices, Space::Clip);
    SetIndices(D3DFMT_INDEX32, BytesOf(indices));

    constexpr unsigned TextureSide = 256;
    std::vector<std::uint32_t> texels(std::size_t{TextureSide} * TextureSide);
    // The seed starts at zero and wraps around as it is summed, so the texels vary yet are the
    // same in every run.
    for (std::uint32_t seed = 0; std::uint32_t & texel : texels) texel = seed += 0x9E3779B9;
    SetTexture(D3DFMT_A8R8G8B8, TextureSide, {BytesOf(texels)});
    SetSampler({{D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MINFILTER, D3DTEXF_LINEAR}});
    Set({{D3DRS_ALPHABLENDENABLE, true}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}});
  }

  /// One square over the whole target.
  Grid() : Grid(1, 1, TargetSide) {}

  void DrawAll() {
    Require(Device().DrawIndexedPrimitive(D3DPrimitiveType::TriangleList, 0, 0, _vertexCount, 0, _triangleCount));
  }

private:
  std::uint32_t _vertexCount, _triangleCount;
};

}  // namespace Sarnel::Testing
