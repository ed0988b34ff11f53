#pragma once

#include "headless/pixels/format.h"

// Between a format's bits and floating-point colour.

namespace Sarnel::Headless::Pixels {

/// Red, green, blue, alpha.
using Rgba = std::array<float, 4>;

/// A block of a compressed format once decoded: 16 pixels, row by row, each as the bytes red, green, blue, alpha.
using DecodedBlock = std::array<std::uint8_t, 64>;

constexpr float FromByte(std::uint8_t value) { return static_cast<float>(value) / 255; }

/// The nearest byte; 0 for what is not a number.
constexpr std::uint8_t ToByte(float value) {
  const float scaled = value * 255 + 0.5f;
  const float positive = scaled > 0 ? scaled : 0;
  return static_cast<std::uint8_t>(positive < 255 ? positive : 255);
}

constexpr Rgba FromArgb(D3DCOLOR color) {
  const auto channel = [color](int shift) { return FromByte(static_cast<std::uint8_t>(color >> shift)); };
  return {channel(16), channel(8), channel(0), channel(24)};
}

constexpr D3DCOLOR ToArgb(const Rgba& color) {
  const auto channel = [&color](std::size_t i) -> D3DCOLOR { return ToByte(color[i]); };
  return channel(3) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
}

float HalfToFloat(std::uint16_t half);

/// Rounds to nearest, ties to even.
std::uint16_t FloatToHalf(float value);

/// Reads a run of pixels of an uncompressed format as a shader would see them: a channel that the format lacks is 1,
/// except that a format with alpha alone is black.
void Decode(const Format& format, const std::uint8_t* pixels, std::span<Rgba> colors);

/// Writes a run of pixels of an uncompressed format, each channel at the nearest value that it can hold. Bits that
/// belong to no channel are set.
void Encode(const Format& format, std::span<const Rgba> colors, std::uint8_t* pixels);

DecodedBlock DecodeBlock(const Format& format, const std::uint8_t* block);

/// `width` and `height` run from the block's corner to the image's edges; pixels beyond those do not count.
void EncodeBlock(const Format& format, const DecodedBlock& pixels, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* block);

}  // namespace Sarnel::Headless::Pixels
