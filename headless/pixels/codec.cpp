/*
 * Turns pixels between their stored bits and floating-point colour, one run or one 4 by 4 block at
 * a time. Decode and Encode pick a path by format: a direct one for D3DCOLOR layouts, a copy of
 * floats or halves, or a generic one that loads a whole word and works through its channels.
 * Compressed formats go through DecodeBlock and EncodeBlock instead, which leave the work to
 * squish and deal in bytes.
 */
#include "headless/pixels/codec.h"

#include <squish.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "headless/pixels/word.h"

namespace Sarnel::Headless::Pixels {
namespace {

float ReadFixed(Channel channel, std::uint64_t word) {
  const auto field = static_cast<std::int32_t>(word >> channel.shift & channel.Mask());
  if (!channel.isSigned) return static_cast<float>(field) / channel.Unit();
  // Shifting the field to the top of the word and back copies its sign bit downwards. The lowest
  // code lies just beyond -1, so it is raised: 0x80 in 8 bits gives -128 / 127, which becomes -1.
  const int spare = 32 - channel.bits;
  return std::max(static_cast<float>(field << spare >> spare) / channel.Unit(), -1.0f);
}

std::uint64_t WriteFixed(Channel channel, float value) {
  const double clamped = std::isnan(value) ? 0 : std::clamp(value, channel.isSigned ? -1.0f : 0.0f, 1.0f);
  // The cast truncates towards zero, so a half with the value's own sign makes it round to
  // nearest: -0.5 in 8 bits is -63.5 - 0.5, or -64. The mask below then cuts off the sign
  // extension, leaving 0xC0.
  const auto field = static_cast<std::int64_t>(clamped * channel.Unit() + std::copysign(0.5, clamped));
  return (static_cast<std::uint64_t>(field) & channel.Mask()) << channel.shift;
}

Rgba DecodeFixed(const Format& format, std::uint64_t word) {
  Rgba color = format.channels[0].bits == 0 ? Rgba{0, 0, 0, 1} : Rgba{1, 1, 1, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    if (format.channels[i].bits != 0) color[i] = ReadFixed(format.channels[i], word);
  }
  if (format.encoding == Encoding::Luminance) color[1] = color[2] = color[0];
  if (format.encoding == Encoding::Normal) {
    // Stored x and y can be longer than 1 together, and the root of a negative number would not be
    // a number.
    color[2] = std::sqrt(std::max(1 - color[0] * color[0] - color[1] * color[1], 0.0f));
  }
  return color;
}

std::uint64_t EncodeFixed(const Format& format, Rgba color) {
  if (format.encoding == Encoding::Luminance) color[0] = 0.2125f * color[0] + 0.7154f * color[1] + 0.0721f * color[2];
  std::uint64_t word = ~std::uint64_t{0};
  for (std::size_t i = 0; i < 4; ++i) {
    const Channel channel = format.channels[i];
    // The word starts as all ones, so a channel's bits have to be cleared before its value is
    // merged in.
    if (channel.bits != 0) word = (word & ~channel.PlacedMask()) | WriteFixed(channel, color[i]);
  }
  return word;
}

Rgba DecodeFloat(const Format& format, const std::uint8_t* pixel) {
  Rgba color{1, 1, 1, 1};
  if (format.channels[0].bits == 32) {
    std::memcpy(color.data(), pixel, format.blockBytes);
  } else {
    std::array<std::uint16_t, 4> halves{};
    std::memcpy(halves.data(), pixel, format.blockBytes);
    // Only the halves that were read are converted, so that channels the format lacks keep their
    // 1.
    std::transform(halves.begin(), halves.begin() + format.blockBytes / 2, color.begin(), HalfToFloat);
  }
  return color;
}

void EncodeFloat(const Format& format, Rgba color, std::uint8_t* pixel) {
  if (format.channels[0].bits == 32) {
    std::memcpy(pixel, color.data(), format.blockBytes);
  } else {
    std::array<std::uint16_t, 4> halves{};
    std::ranges::transform(color, halves.begin(), FloatToHalf);
    std::memcpy(pixel, halves.data(), format.blockBytes);
  }
}

int SquishKind(const Format& format) {
  // Alpha precision is enough to tell the three layouts apart. DXT2 and DXT4 share those of DXT3
  // and DXT5; their multiplied colour is left to the caller.
  const int alphaBits = format.channels[3].bits;
  return alphaBits == 1 ? squish::kDxt1 : alphaBits == 4 ? squish::kDxt3 : squish::kDxt5;
}

int SquaredColorError(const DecodedBlock& one, const DecodedBlock& other) {
  int sum = 0;
  for (std::size_t i = 0; i < one.size(); ++i) {
    if (i % 4 != 3) sum += (one[i] - other[i]) * (one[i] - other[i]);
  }
  return sum;
}

}  // namespace

float HalfToFloat(std::uint16_t half) {
  const std::uint32_t sign = (half & 0x8000u) << 16;
  const std::uint32_t magnitude = (half & 0x7FFFu) << 13;
  // Infinity and NaN are kept from the scaling below, which would make finite numbers of them.
  if ((half & 0x7C00) == 0x7C00) return std::bit_cast<float>(sign | 0x7F800000 | magnitude);
  // The product moves the exponent to a float's bias, and normalises a subnormal half on the way.
  return std::bit_cast<float>(sign | magnitude) * 0x1p112f;
}

std::uint16_t FloatToHalf(float value) {
  const std::uint32_t sign = std::bit_cast<std::uint32_t>(value) >> 16 & 0x8000;
  const float magnitude = std::abs(value);
  std::uint32_t half = 0x7E00;  // Not a number.
  if (magnitude < 0x1p-14f) {
    // A half's subnormals count in steps of 2^-24. Rounding up to 1024 gives 0x400, which is just
    // the smallest normal half.
    half = static_cast<std::uint32_t>(std::nearbyint(magnitude * 0x1p24f));
  } else if (!std::isnan(magnitude)) {
    const std::uint32_t rebiased = std::bit_cast<std::uint32_t>(magnitude) - (112u << 23);
    // Adding 0xFFF, and one more if the last kept bit is odd, sends ties to even. A carry runs on
    // into the exponent: 65520 becomes 0x7C00, infinity, and the minimum holds anything larger
    // there.
    half = std::min((rebiased + 0xFFF + (rebiased >> 13 & 1)) >> 13, 0x7C00u);
  }
  return static_cast<std::uint16_t>(sign | half);
}

void Decode(const Format& format, const std::uint8_t* pixels, std::span<Rgba> colors) {
  if (format.IsArgb()) {
    const D3DCOLOR unused = format.MissingAlpha();
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = FromArgb(Word<4>::Load(pixels, i) | unused);
  } else if (format.encoding == Encoding::Float) {
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = DecodeFloat(format, pixels + i * format.blockBytes);
  } else {
    WithWord(format.blockBytes, [&](auto word) {
      for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = DecodeFixed(format, word.Load(pixels, i));
    });
  }
}

void Encode(const Format& format, std::span<const Rgba> colors, std::uint8_t* pixels) {
  if (format.IsArgb()) {
    const D3DCOLOR unused = format.MissingAlpha();
    for (std::size_t i = 0; i < colors.size(); ++i) Word<4>::Store(pixels, i, ToArgb(colors[i]) | unused);
  } else if (format.encoding == Encoding::Float) {
    for (std::size_t i = 0; i < colors.size(); ++i) EncodeFloat(format, colors[i], pixels + i * format.blockBytes);
  } else {
    WithWord(format.blockBytes, [&](auto word) {
      for (std::size_t i = 0; i < colors.size(); ++i) word.Store(pixels, i, EncodeFixed(format, colors[i]));
    });
  }
}

DecodedBlock DecodeBlock(const Format& format, const std::uint8_t* block) {
  DecodedBlock pixels;
  squish::Decompress(pixels.data(), block, SquishKind(format));
  return pixels;
}

void EncodeBlock(const Format& format, const DecodedBlock& pixels, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* block) {
  // One bit for each pixel that counts, row by row from the lowest: a width of 2 and a height of 3
  // give 0x3333 & 0xFFF, or 0x333.
  const int mask = ((1 << std::min(width, 4u)) - 1) * 0x1111 & ((1 << 4 * std::min(height, 4u)) - 1);
  // The quick fit is kept if it is within half a step of a 5-bit channel on the whole. The thorough one takes tens of
  // times as long.
  constexpr int GoodEnough = 16 * 3 * 4 * 4;
  squish::CompressMasked(pixels.data(), mask, block, SquishKind(format) | squish::kColourRangeFit);
  if (SquaredColorError(pixels, DecodeBlock(format, block)) <= GoodEnough) return;
  squish::CompressMasked(pixels.data(), mask, block, SquishKind(format) | squish::kColourClusterFit);
}

}  // namespace Sarnel::Headless::Pixels
