#pragma once

#include "headless/pixels/format.h"

// Between a format's bits and floating-point colour.

namespace Sarnel::Headless::Pixels {

/// Red, green, blue, alpha.
using Rgba = std::array<float, 4>;

/// A block of a compressed format once decoded: 16 pixels, row by row, each as the bytes red, green, blue, alpha.
using DecodedBlock = std::array<std::uint8_t, 64>;

constexpr Rgba FromArgb(D3DCOLOR color) {
  const auto channel = [color](int shift) { return static_cast<float>(color >> shift & 0xFF) / 255; };
  return {channel(16), channel(8), channel(0), channel(24)};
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

}  // namespace Sarnel::Headless::Pixels
