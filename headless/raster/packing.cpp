/*
 * Prepares, for a pixel format, the field of each channel and the scale that goes with it.
 */
#include "headless/raster/packing.h"

namespace Sarnel::Headless::Raster {

Packing::Packing(const Pixels::Format& format) : _leastAlpha(Splat(format.HasAlpha() ? 0.0f : 1.0f)) {
  for (std::size_t i = 0; i < 4; ++i) _fields[i] = Field(format.ChannelFor(i));
  // A 5-bit channel gets 1/31. The bound of 1 avoids dividing by zero where the largest value is
  // 0.
  _scale = EachComponent([](Float4 largest) { return 1 / Max(largest, Splat(1.0f)); }, Isolate(Splat(-1)));
}

}  // namespace Sarnel::Headless::Raster
