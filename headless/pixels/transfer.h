#pragma once

#include "headless/pixels/view.h"

namespace Sarnel::Headless::Pixels {

enum class Filter : std::uint8_t {
  None,      ///< No scaling: what lies beyond the source is transparent black.
  Point,     ///< The source pixel under each pixel's centre.
  Linear,    ///< A blend of the four source pixels around it.
  Triangle,  ///< The same, widened when shrinking so that every source pixel counts equally.
  Box,       ///< The mean of the area that each pixel covers.
};

struct TransferOptions {
  Filter filter = Filter::Point;
  bool mirrorU = false;  ///< A filter that reaches past the left or right edge is mirrored, not wrapped.
  bool mirrorV = false;
  bool dither = false;
  D3DCOLOR colorKey = 0;  ///< Source pixels of exactly this colour become transparent black; 0 turns it off.
};

/// Converts and scales a rectangle of `source` into a rectangle of `destination`, and touches nothing outside it.
/// Each view contains its rectangle and is no depth format. The rectangles may overlap, and may cut blocks; a block
/// that is cut is encoded again, which keeps its other pixels as nearly as the format can.
void Transfer(const View& destination, const RECT& destinationRect, const ConstView& source, const RECT& sourceRect,
              const TransferOptions& options = {});

/// The same, from the whole of one view to the whole of another.
inline void Transfer(const View& destination, const ConstView& source, const TransferOptions& options = {}) {
  Transfer(destination, destination.Bounds(), source, source.Bounds(), options);
}

}  // namespace Sarnel::Headless::Pixels
