#pragma once

#include <functional>

#include "headless/pixels/view.h"

namespace Sarnel::Headless::Images {

using Bytes = std::span<const std::uint8_t>;

/// An image file whose header is sound, and whose length could hold the pixels that the header claims. The pixels are
/// decoded on request, so that they can go straight to where they are wanted. It refers to the file's bytes.
struct Image {
  /// The format in which the pixels are decoded. A palette has been looked up, and 24-bit colour widened to 32.
  const Pixels::Format* format = nullptr;
  bool isWidenedFrom24Bits = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t levelCount = 1;

  /// The work of `Decode`, which throws `InvalidImage` instead of returning false.
  std::function<void(const Pixels::View&, std::uint32_t level)> decoder{};

  /// Fills a view of the image's format and the level's size. Returns false if the file turns out to be corrupt.
  [[nodiscard]] bool Decode(const Pixels::View& pixels, std::uint32_t level) const;
};

/// Tries BMP, PPM, DDS, JPEG, PNG, PFM, Radiance HDR, TGA and DIB, in that order.
std::optional<Image> Open(Bytes file);

}  // namespace Sarnel::Headless::Images
