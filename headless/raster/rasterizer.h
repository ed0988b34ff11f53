#pragma once

#include "headless/raster/clipper.h"
#include "headless/raster/pixel_stage.h"

namespace Sarnel::Headless::Raster {

/// Finds the pixels that primitives cover, for one draw. The first vertex of each is the one that flat shading takes.
class Rasterizer {
public:
  Rasterizer(const State& state, Clipper& clipper, PixelStage& pixels);

  void Draw(const Vertex& a) { DrawPoint(a, {&a}); }
  void Draw(const Vertex& a, const Vertex& b) { DrawLine(a, b, {&a}, _render[D3DRS_LASTPIXEL] != 0); }
  void Draw(const Vertex& a, const Vertex& b, const Vertex& c);

private:
  void DrawPoint(const Vertex& vertex, const Face& face);
  void DrawLine(const Vertex& a, const Vertex& b, const Face& face, bool hasLastPixel);
  void Fill(const Vertex& a, const Vertex& b, const Vertex& c, const Face& face);

  float DepthBias(const Vertex& a, const Vertex& b, const Vertex& c) const;

  template <class SpanOfRow>
  void CoverRows(std::int64_t top, std::int64_t bottom, SpanOfRow spanOfRow);
  Span Confine(std::int64_t left, std::int64_t right) const;

  const RenderStates& _render;
  RECT _area;
  Clipper& _clipper;
  PixelStage& _pixels;
};

}  // namespace Sarnel::Headless::Raster
