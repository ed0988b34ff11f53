#include "headless/raster/rasterizer.h"

#include <algorithm>

namespace Sarnel::Headless::Raster {
namespace {

// A pixel is covered if its centre is at or after a shape's top or left edge, and before its bottom or right edge. So
// the first pixel inside and the first one beyond are both found by rounding up, which is the top-left fill rule.

constexpr std::int64_t PixelAtOrAfter(std::int64_t subpixels) { return (subpixels + Subpixels - 1) >> SubpixelBits; }
constexpr std::int64_t NearestPixel(std::int64_t subpixels) { return PixelAtOrAfter(subpixels - Subpixels / 2); }

/// A straight line that runs from `u0` to a greater `u1` along one axis, and from `v0` to `v1` along the other.
class Edge {
public:
  Edge(std::int64_t u0, std::int64_t v0, std::int64_t u1, std::int64_t v1)
      : _start(v0 * (u1 - u0) - u0 * (v1 - v0)), _step((v1 - v0) * Subpixels), _divisor((u1 - u0) * Subpixels) {}
  Edge(const WindowPosition& upper, const WindowPosition& lower) : Edge(upper.y, upper.x, lower.y, lower.x) {}

  /// The first pixel at or after the line, in the row or column `u`.
  std::int64_t Crossing(std::int64_t u) const {
    const std::int64_t dividend = _start + u * _step;
    return dividend / _divisor + (dividend % _divisor > 0 ? 1 : 0);
  }

private:
  std::int64_t _start, _step, _divisor;
};

/// Twice the area, in square subpixels; positive if the corners run clockwise on the screen.
std::int64_t Area(const WindowPosition& a, const WindowPosition& b, const WindowPosition& c) {
  return std::int64_t{b.x - a.x} * (c.y - a.y) - std::int64_t{c.x - a.x} * (b.y - a.y);
}

/// How the shares of `b` and `c` grow across a triangle, which has an area.
std::array<Gradient, 2> Shares(const WindowPosition& a, const WindowPosition& b, const WindowPosition& c) {
  const Float4 shares =
      ToFloat(Int4{c.y - a.y, a.x - c.x, a.y - b.y, b.x - a.x}) * float{Subpixels} / static_cast<float>(Area(a, b, c));
  return {{{shares[0], shares[1]}, {shares[2], shares[3]}}};
}

}  // namespace

Rasterizer::Rasterizer(const State& state, Clipper& clipper, PixelStage& pixels)
    : _render(state.render), _area(state.DrawableArea()), _clipper(clipper), _pixels(pixels) {}

void Rasterizer::Draw(const Vertex& a, const Vertex& b, const Vertex& c) {
  const std::span<const Vertex* const> polygon = _clipper.Clip(a, b, c);

  // The polygon is filled as a fan, whose widest piece tells its winding and its slope best.
  std::int64_t area = 0;
  std::size_t widest = 0;
  for (std::size_t i = 2; i < polygon.size(); ++i) {
    const std::int64_t piece = Area(polygon[0]->window, polygon[i - 1]->window, polygon[i]->window);
    if (std::abs(piece) <= std::abs(area)) continue;
    area = piece;
    widest = i;
  }
  if (area == 0 || _render[D3DRS_CULLMODE] == (area > 0 ? D3DCULL_CW : D3DCULL_CCW)) return;

  const Face face{&a, area < 0, DepthBias(*polygon[0], *polygon[widest - 1], *polygon[widest])};
  switch (_render[D3DRS_FILLMODE]) {
    case D3DFILL_POINT:
      for (const Vertex* corner : {&a, &b, &c}) DrawPoint(*corner, face);
      break;
    case D3DFILL_WIREFRAME:
      DrawLine(a, b, face, false);
      DrawLine(b, c, face, false);
      DrawLine(c, a, face, false);
      break;
    default:
      for (std::size_t i = 2; i < polygon.size(); ++i) Fill(*polygon[0], *polygon[i - 1], *polygon[i], face);
  }
}

void Rasterizer::DrawPoint(const Vertex& vertex, const Face& face) {
  if (vertex.outside != 0) return;
  const float wanted = std::fmin(std::fmax(vertex.pointSize, AsFloat(_render[D3DRS_POINTSIZE_MIN])),
                                 AsFloat(_render[D3DRS_POINTSIZE_MAX]));
  const std::int64_t reach = std::lround(std::fmin(std::fmax(wanted, 0.0f), MaxPointSize) * Subpixels / 2);
  const WindowPosition& centre = vertex.window;
  const Span span = Confine(PixelAtOrAfter(centre.x - reach), PixelAtOrAfter(centre.x + reach));
  _pixels.Begin({{&vertex, &vertex, &vertex}}, face);
  CoverRows(PixelAtOrAfter(centre.y - reach), PixelAtOrAfter(centre.y + reach), [span](std::int64_t) { return span; });
}

/// Steps along the axis on which the line is longer, and covers the nearest pixel at each step.
void Rasterizer::DrawLine(const Vertex& a, const Vertex& b, const Face& face, bool hasLastPixel) {
  const std::span<const Vertex* const> ends = _clipper.Clip(a, b);
  if (ends.empty()) return;
  const WindowPosition &from = ends[0]->window, &to = ends[1]->window;
  const bool isSteep = std::abs(to.y - from.y) > std::abs(to.x - from.x);
  auto [u0, v0] = isSteep ? std::pair(from.y, from.x) : std::pair(from.x, from.y);
  auto [u1, v1] = isSteep ? std::pair(to.y, to.x) : std::pair(to.x, to.y);
  if (u0 == u1) return;

  // A pixel centre may lie far beyond the ends of a line shorter than a pixel, where its values would run wild.
  const float step = std::clamp(float{Subpixels} / static_cast<float>(u1 - u0), -1.0f, 1.0f);
  _pixels.Begin({{ends[0], ends[1], ends[0]}, {isSteep ? Gradient{0, step} : Gradient{step, 0}}}, face);

  const std::int64_t skipped = hasLastPixel ? INT64_MIN : NearestPixel(u1);
  if (u0 > u1) {
    std::swap(u0, u1);
    std::swap(v0, v1);
  }
  const Edge line(u0, v0 - Subpixels / 2, u1, v1 - Subpixels / 2);
  const std::int64_t end = std::min<std::int64_t>(NearestPixel(u1) + 1, isSteep ? _area.bottom : _area.right);
  for (std::int64_t u = std::max<std::int64_t>(NearestPixel(u0), isSteep ? _area.top : _area.left); u < end; ++u) {
    if (u == skipped) continue;
    const std::int64_t v = line.Crossing(u), x = isSteep ? v : u, y = isSteep ? u : v;
    CoverRows(y, y + 1, [&](std::int64_t) { return Confine(x, x + 1); });
  }
}

void Rasterizer::Fill(const Vertex& a, const Vertex& b, const Vertex& c, const Face& face) {
  const WindowPosition *top = &a.window, *middle = &b.window, *bottom = &c.window;
  if (middle->y < top->y) std::swap(top, middle);
  if (bottom->y < middle->y) std::swap(middle, bottom);
  if (middle->y < top->y) std::swap(top, middle);
  const std::int64_t area = Area(*top, *middle, *bottom);
  if (area == 0) return;

  _pixels.Begin({{&a, &b, &c}, Shares(a.window, b.window, c.window)}, face);
  // An edge that is level crosses no row, so it is never asked.
  const Edge longEdge(*top, *bottom), upperEdge(*top, *middle), lowerEdge(*middle, *bottom);
  const std::int64_t middleRow = PixelAtOrAfter(middle->y);
  CoverRows(PixelAtOrAfter(top->y), PixelAtOrAfter(bottom->y), [&](std::int64_t y) {
    const std::int64_t straight = longEdge.Crossing(y), bent = (y < middleRow ? upperEdge : lowerEdge).Crossing(y);
    return area > 0 ? Confine(straight, bent) : Confine(bent, straight);
  });
}

float Rasterizer::DepthBias(const Vertex& a, const Vertex& b, const Vertex& c) const {
  const float bias = AsFloat(_render[D3DRS_DEPTHBIAS]), slopeScale = AsFloat(_render[D3DRS_SLOPESCALEDEPTHBIAS]);
  if (slopeScale == 0) return bias;
  const auto [second, third] = Shares(a.window, b.window, c.window);
  const float toSecond = b.window.depth - a.window.depth, toThird = c.window.depth - a.window.depth;
  return bias + slopeScale * std::max(std::abs(second.across * toSecond + third.across * toThird),
                                      std::abs(second.down * toSecond + third.down * toThird));
}

/// Covers the rows from `top` up to but not including `bottom`, two at a time.
template <class SpanOfRow>
void Rasterizer::CoverRows(std::int64_t top, std::int64_t bottom, SpanOfRow spanOfRow) {
  top = std::max<std::int64_t>(top, _area.top);
  bottom = std::min<std::int64_t>(bottom, _area.bottom);
  if (top >= bottom) return;
  for (std::int64_t y = top & ~1; y < bottom; y += 2) {
    _pixels.Cover(static_cast<std::int32_t>(y), y >= top ? spanOfRow(y) : Span{},
                  y + 1 < bottom ? spanOfRow(y + 1) : Span{});
  }
}

Span Rasterizer::Confine(std::int64_t left, std::int64_t right) const {
  left = std::max<std::int64_t>(left, _area.left);
  right = std::min<std::int64_t>(right, _area.right);
  return left < right ? Span{static_cast<std::int32_t>(left), static_cast<std::int32_t>(right)} : Span{};
}

}  // namespace Sarnel::Headless::Raster
