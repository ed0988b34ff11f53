#pragma once

#include "headless/pixels/view.h"

namespace Sarnel::Headless::Pixels {

enum class Filter : std::uint8_t {
  None,  ///< No scaling: what lies beyond the source is transparent black.
  Point,
  Linear,
  Triangle,
  Box,
};

struct TransferOptions {
  Filter filter = Filter::Point;
  bool mirrorU = false;  ///< A filter that reaches past the left or right edge is mirrored, not wrapped.
  bool mirrorV = false;
  bool dither = false;
  D3DCOLOR colorKey = 0;  ///< Source pixels of exactly this colour become transparent black; 0 turns it off.
};

/// Converts and scales a rectangle of `source` into a rectangle of `destination`, and touches nothing outside it.
/// Each view contains its rectangle and is no depth format. The rectangles may overlap, and may cut blocks.
void Transfer(const View& destination, const RECT& destinationRect, const ConstView& source, const RECT& sourceRect,
              const TransferOptions& options = {});

}  // namespace Sarnel::Headless::Pixels
