/*
 * Holds the steps that the format readers share. `Describe` picks the decoded format and bounds
 * the size while a file is being opened; the decoders later convert rows into the caller's view
 * and flip them in place.
 */
#include "headless/images/layout.h"

#include <algorithm>
#include <bit>

#include "headless/images/reader.h"
#include "headless/pixels/bitmap.h"
#include "headless/pixels/transfer.h"

namespace Sarnel::Headless::Images {
namespace {

using Pixels::Channel;
using Pixels::Format;

constexpr std::int64_t MaxSide = 65536;
constexpr std::size_t MaxBytes = std::size_t{1} << 30;

// A format in the table stays as it is, except for 24-bit colour. One without an id widens to 8
// bits a channel, or to 16 if any channel has more, as 10-bit red would.
D3DFORMAT DecodedFormat(const Format& stored) {
  if (stored.id != D3DFMT_UNKNOWN && stored.id != D3DFMT_R8G8B8) return stored.id;
  if (std::ranges::max(stored.channels, {}, &Channel::bits).bits > 8) return D3DFMT_A16B16G16R16;
  return stored.HasAlpha() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

}  // namespace

Image Describe(const Format& stored, std::int64_t width, std::int64_t height) {
  Require(0 < width && width <= MaxSide && 0 < height && height <= MaxSide);
  Image image{.format = Pixels::FindFormat(DecodedFormat(stored)),
              .isWidenedFrom24Bits = stored.id == D3DFMT_R8G8B8,
              .width = static_cast<std::uint32_t>(width),
              .height = static_cast<std::uint32_t>(height)};
  // A size that overflows becomes `SIZE_MAX`, and so fails the limit too.
  Require(Pixels::PackedSize(*image.format, image.width, image.height).value_or(SIZE_MAX) <= MaxBytes);
  return image;
}

Image Describe(D3DFORMAT stored, std::int64_t width, std::int64_t height) {
  return Describe(*Pixels::FindFormat(stored), width, height);
}

Format FormatOfMasks(Pixels::Encoding encoding, std::uint32_t pixelBits, const std::array<std::uint32_t, 4>& masks) {
  Require(pixelBits == 8 || pixelBits == 16 || pixelBits == 24 || pixelBits == 32);
  Format format{D3DFMT_UNKNOWN, encoding, static_cast<std::uint8_t>(pixelBits / 8), {}};
  for (const Format& known : Pixels::AllFormats()) {
    if (known.encoding == encoding && known.blockBytes == format.blockBytes &&
        std::ranges::equal(known.channels, masks, {}, &Channel::PlacedMask)) {
      return known;
    }
  }

  Require(encoding == Pixels::Encoding::Color && masks[0] != 0 && masks[1] != 0 && masks[2] != 0);
  // Bits beyond the pixel count as taken from the start: at 16 bits, a mask with bit 16 set is
  // rejected. Shifting a 64-bit value keeps this defined for 32-bit pixels.
  std::uint64_t taken = ~std::uint64_t{0} << pixelBits;
  for (std::size_t i = 0; i < 4 && masks[i] != 0; ++i) {
    format.channels[i] = {static_cast<std::uint8_t>(std::popcount(masks[i])),
                          static_cast<std::uint8_t>(std::countr_zero(masks[i]))};
    // Rebuilding the mask from its bit count and shift exposes gaps: 0x0F0F has 8 bits at shift 0,
    // which gives 0x00FF and fails.
    Require(format.channels[i].PlacedMask() == masks[i] && (masks[i] & taken) == 0);
    taken |= masks[i];
  }
  return format;
}

void ConvertRows(const Pixels::View& pixels, const Format& stored, const std::uint8_t* rows, std::size_t pitch) {
  Pixels::Transfer(pixels, {&stored, rows, pitch, pixels.width, pixels.height});
}

void FlipTopToBottom(const Pixels::View& pixels) {
  // Halving leaves the middle row of an odd height where it is.
  for (std::uint32_t y = 0; y < pixels.height / 2; ++y) {
    std::swap_ranges(pixels.At(0, y), pixels.At(pixels.width, y), pixels.At(0, pixels.height - 1 - y));
  }
}

void FlipLeftToRight(const Pixels::View& pixels) {
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    for (std::uint32_t x = 0; x < pixels.width / 2; ++x) {
      // Swaps the bytes of whole pixels, so the channels within a pixel keep their order.
      std::swap_ranges(pixels.At(x, y), pixels.At(x + 1, y), pixels.At(pixels.width - 1 - x, y));
    }
  }
}

}  // namespace Sarnel::Headless::Images
