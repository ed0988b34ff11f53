#pragma once

#include "headless/images/image.h"

// How files lay their pixels out: what the readers have in common.

namespace Sarnel::Headless::Images {

/// Starts the image of a file whose pixels are in the format `stored`, which need not be in the table of formats.
/// This is where every size is checked: once it returns, no product of the sides and a pixel's size can overflow.
Image Describe(const Pixels::Format& stored, std::int64_t width, std::int64_t height);
Image Describe(D3DFORMAT stored, std::int64_t width, std::int64_t height);

inline std::uint64_t PixelCount(const Image& image) { return std::uint64_t{image.width} * image.height; }

/// The format that masks for red, green, blue and alpha describe: a row of the table if there is one. Each mask must be
/// one run of bits, within the pixel and clear of the others.
Pixels::Format FormatOfMasks(Pixels::Encoding encoding, std::uint32_t pixelBits,
                             const std::array<std::uint32_t, 4>& masks);

/// Fills `pixels` from rows in the format `stored` that lie `pitch` bytes apart.
void ConvertRows(const Pixels::View& pixels, const Pixels::Format& stored, const std::uint8_t* rows, std::size_t pitch);

void FlipTopToBottom(const Pixels::View& pixels);
void FlipLeftToRight(const Pixels::View& pixels);

}  // namespace Sarnel::Headless::Images
