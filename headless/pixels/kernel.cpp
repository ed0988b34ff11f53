#include "headless/pixels/kernel.h"

#include <algorithm>
#include <cmath>

// Positions are in source pixels: pixel i covers [i, i + 1).

namespace Sarnel::Headless::Pixels {
namespace {

/// The pixel that stands for one at most `size` beyond an edge.
std::uint32_t Fold(std::int64_t index, std::int64_t size, bool mirror) {
  if (index < 0) index = mirror ? -1 - index : index + size;
  if (index >= size) index = mirror ? 2 * size - 1 - index : index - size;
  return static_cast<std::uint32_t>(index);
}

/// Appends the taps of a box or a tent that reaches `radius` to each side of `centre`.
void Spread(std::vector<Tap>& taps, bool isBox, double centre, double radius, std::uint32_t size, bool mirror) {
  constexpr double RoundingError = 1e-9;
  const std::size_t first = taps.size();
  const double left = centre - radius;
  const double right = centre + radius;
  double total = 0;
  for (auto index = static_cast<std::int64_t>(std::floor(left)); static_cast<double>(index) < right; ++index) {
    const auto edge = static_cast<double>(index);
    const double weight =
        isBox ? std::min(edge + 1, right) - std::max(edge, left) : radius - std::abs(edge + 0.5 - centre);
    if (weight < RoundingError) continue;
    taps.push_back({Fold(index, size, mirror), static_cast<float>(weight)});
    total += weight;
  }
  for (Tap& tap : std::span(taps).subspan(first)) tap.weight = static_cast<float>(tap.weight / total);
}

}  // namespace

Kernel::Kernel(Filter filter, bool mirror, std::uint32_t sourceSize, std::uint32_t destinationSize) : _starts{0} {
  const double step = static_cast<double>(sourceSize) / destinationSize;
  for (std::uint32_t pixel = 0; pixel < destinationSize; ++pixel) {
    const double centre = (pixel + 0.5) * sourceSize / destinationSize;
    switch (filter) {
      case Filter::None:
        if (pixel < sourceSize) _taps.push_back({pixel, 1});
        break;
      case Filter::Point: _taps.push_back({static_cast<std::uint32_t>(centre), 1}); break;
      case Filter::Linear: Spread(_taps, false, centre, 1, sourceSize, mirror); break;
      case Filter::Triangle: Spread(_taps, false, centre, std::max(step, 1.0), sourceSize, mirror); break;
      case Filter::Box: Spread(_taps, true, centre, step / 2, sourceSize, mirror); break;
    }
    _starts.push_back(_taps.size());
  }
}

}  // namespace Sarnel::Headless::Pixels
