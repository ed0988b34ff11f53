#include "headless/raster/clipper.h"

#include <utility>

namespace Sarnel::Headless::Raster {
namespace {

/// A point is inside while `sign * point[axis] <= reach * w`.
struct Plane {
  std::size_t axis;
  float sign;
  float reach;

  double Distance(Float4 clip) const { return double{reach} * clip[W] - sign * clip[axis]; }
};

constexpr float GuardBand = 32;
constexpr Plane Planes[] = {{X, -1, GuardBand}, {X, 1, GuardBand}, {Y, -1, GuardBand},
                            {Y, 1, GuardBand},  {Z, -1, 0},        {Z, 1, 1}};
constexpr std::size_t SidePlaneCount = 4;

/// In `Vertex::outside`, marks a position that is infinite or not a number. Its primitives are not drawn.
constexpr std::uint32_t Nowhere = 1 << std::size(Planes);

/// Beyond the guard band of any viewport, yet products of two coordinates in subpixels fit 64 bits.
constexpr float WindowLimit = 0x1p20f;

WindowPosition Snap(Float4 window) {
  const Int4 snapped = RoundDown(Clamp(window, -WindowLimit, WindowLimit) * float{Subpixels} + 0.5f);
  return {snapped[X], snapped[Y], window[Z], window[W]};
}

}  // namespace

Clipper::Clipper(const State& state, const Varyings& varyings)
    : _varyings(varyings),
      _isPretransformed(state.IsPretransformed()),
      // The depth of a pre-transformed vertex means nothing unless it is tested.
      _planeCount(_isPretransformed && !state.TestsDepth() ? SidePlaneCount : std::size(Planes)) {
  const D3DVIEWPORT9& viewport = state.viewport;
  const float halfWidth = static_cast<float>(viewport.Width) / 2, halfHeight = static_cast<float>(viewport.Height) / 2;
  _scale = Float4{halfWidth, -halfHeight, 1, 1};
  _offset = Float4{static_cast<float>(viewport.X) + halfWidth, static_cast<float>(viewport.Y) + halfHeight, 0, 0};
  if (!_isPretransformed) {
    _scale[Z] = viewport.MaxZ - viewport.MinZ;
    _offset[Z] = viewport.MinZ;
  }
}

void Clipper::Place(Vertex& vertex, Float4 position) const {
  if (_isPretransformed) {
    if (position[W] == 0) position[W] = 1;  // Programs that want no perspective often leave it at 0.
    vertex.window = Snap(position);
    vertex.clip = (position - _offset) / _scale / position[W];
    vertex.clip[W] = 1 / position[W];
  } else {
    vertex.window = Snap(Project(position));
    vertex.clip = position;
  }
  vertex.outside = Any(vertex.clip * 0 != 0) ? Nowhere : 0;
  for (std::size_t plane = 0; plane < _planeCount; ++plane) {
    vertex.outside |= std::uint32_t{Planes[plane].Distance(vertex.clip) < 0} << plane;
  }
}

std::span<const Vertex* const> Clipper::Clip(const Vertex& a, const Vertex& b) {
  if ((a.outside | b.outside) & Nowhere) return {};
  const Vertex*& start = _corners[0] = &a;
  const Vertex*& end = _corners[1] = &b;
  _cutCount = 0;
  for (std::size_t plane = 0; plane < _planeCount; ++plane) {
    const bool keepsStart = Planes[plane].Distance(start->clip) >= 0, keepsEnd = Planes[plane].Distance(end->clip) >= 0;
    if (!keepsStart && !keepsEnd) return {};
    if (!keepsStart) start = Cut(*end, *start, plane);
    if (!keepsEnd) end = Cut(*start, *end, plane);
  }
  return {_corners.data(), 2};
}

std::span<const Vertex* const> Clipper::Clip(const Vertex& a, const Vertex& b, const Vertex& c) {
  const std::uint32_t crossed = a.outside | b.outside | c.outside;
  if (crossed & Nowhere || a.outside & b.outside & c.outside) return {};
  _corners[0] = &a;
  _corners[1] = &b;
  _corners[2] = &c;
  _cutCount = 0;
  std::size_t count = 3;
  for (std::size_t plane = 0; crossed != 0 && plane < _planeCount; ++plane) {
    const auto before = _corners;
    const std::size_t countBefore = std::exchange(count, 0);
    for (std::size_t i = 0; i < countBefore; ++i) {
      const Vertex &from = *before[i], &to = *before[(i + 1) % countBefore];
      const bool keepsFrom = Planes[plane].Distance(from.clip) >= 0, keepsTo = Planes[plane].Distance(to.clip) >= 0;
      if (keepsFrom) _corners[count++] = &from;
      if (keepsFrom != keepsTo) _corners[count++] = keepsFrom ? Cut(from, to, plane) : Cut(to, from, plane);
    }
  }
  return {_corners.data(), count};
}

Float4 Clipper::Project(Float4 clip) const {
  Float4 window = clip / clip[W] * _scale + _offset;
  window[W] = 1 / clip[W];
  return window;
}

/// Always measured from the inside, so that triangles that share an edge cut it at the very same point.
const Vertex* Clipper::Cut(const Vertex& inside, const Vertex& outside, std::size_t plane) {
  const Plane& by = Planes[plane];
  const double near = by.Distance(inside.clip), far = by.Distance(outside.clip);
  const double share = near / (near - far);
  const auto between = [share](Float4 from, Float4 to) {
    return EachLane([share](double a, double b) { return static_cast<float>(a + (b - a) * share); }, from, to);
  };
  Vertex& cut = _cuts[_cutCount++];
  cut.clip = between(inside.clip, outside.clip);
  cut.clip[by.axis] = by.sign * by.reach * cut.clip[W];  // On the plane, however far away the ends are.
  cut.window = Snap(Project(cut.clip));
  for (const std::size_t varying : _varyings) {
    cut.varyings[varying] = between(inside.varyings[varying], outside.varyings[varying]);
  }
  return &cut;
}

}  // namespace Sarnel::Headless::Raster
