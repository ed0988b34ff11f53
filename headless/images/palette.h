#pragma once

#include <vector>

#include "headless/images/image.h"

namespace Sarnel::Headless::Images {

class Palette {
public:
  /// `entries` are pixels of the format `stored`, and stand for the indices from `first` up. There must be at least
  /// one, and none beyond index 255.
  Palette(const Pixels::Format& stored, Bytes entries, std::uint32_t first = 0);

  /// The format that suits an image with this palette. L8 and R3G3B2 mean that each index is its own colour.
  D3DFORMAT Format() const;

  /// Throws `InvalidImage` for an index that has no entry.
  D3DCOLOR At(std::uint8_t index) const;

  /// Fills `pixels`, which is in the format that `Format` gives, from one index for each pixel.
  void Expand(const Pixels::View& pixels, Bytes indices) const;

private:
  std::vector<D3DCOLOR> _colors;
  std::uint32_t _first;
};

}  // namespace Sarnel::Headless::Images
