#pragma once

#include <vector>

#include "headless/pixels/transfer.h"

namespace Sarnel::Headless::Pixels {

/// A source pixel's share in a destination pixel.
struct Tap {
  std::uint32_t index;
  float weight;
};

/// A filter laid out along one axis: which source pixels make up each destination pixel.
class Kernel {
public:
  Kernel(Filter filter, bool mirror, std::uint32_t sourceSize, std::uint32_t destinationSize);

  /// No weight is zero and the weights add up to 1, unless the pixel lies beyond the source and has no taps.
  std::span<const Tap> operator[](std::size_t pixel) const {
    return {_taps.data() + _starts[pixel], _taps.data() + _starts[pixel + 1]};
  }

private:
  std::vector<Tap> _taps;
  std::vector<std::size_t> _starts;
};

}  // namespace Sarnel::Headless::Pixels
