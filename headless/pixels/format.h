#pragma once

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace Sarnel::Headless::Pixels {

/// How a format's bits are to be read.
enum class Encoding : std::uint8_t {
  Color,       ///< Fixed-point red, green, blue and alpha, in a little-endian word of up to 64 bits.
  Luminance,   ///< The same, with the first channel standing for red, green and blue.
  Signed,      ///< The same, with the channels so marked running from -1 to 1.
  Normal,      ///< Two signed channels; the third is what makes the vector's length 1.
  Float,       ///< Floating-point channels of 16 or 32 bits.
  Compressed,  ///< Blocks of 4 by 4 pixels.
  Depth,       ///< Fixed-point depth in the first channel, stencil in the second.
};

/// A run of bits within a pixel. A channel that the format lacks has none.
struct Channel {
  std::uint8_t bits = 0;
  std::uint8_t shift = 0;
  bool isSigned = false;

  constexpr std::uint64_t Mask() const { return (std::uint64_t{1} << bits) - 1; }

  /// The same bits, at their place in a pixel.
  constexpr std::uint64_t PlacedMask() const { return Mask() << shift; }

  /// The fixed-point number that stands for 1.
  constexpr float Unit() const { return static_cast<float>(static_cast<std::int64_t>(Mask() >> (isSigned ? 1 : 0))); }
};

/// One row of the table of formats. A "block" of an uncompressed format is one pixel.
struct Format {
  D3DFORMAT id;
  Encoding encoding;
  std::uint8_t blockBytes;
  std::array<Channel, 4> channels;  ///< Red, green, blue, alpha. Of a compressed format, only their precision.
  bool isRenderTarget = false;

  constexpr bool IsCompressed() const { return encoding == Encoding::Compressed; }
  constexpr bool IsDepth() const { return encoding == Encoding::Depth; }
  constexpr bool HasAlpha() const { return channels[3].bits != 0; }
  constexpr bool HasStencil() const { return IsDepth() && channels[1].bits != 0; }

  /// Whether a pixel is laid out as a D3DCOLOR, with or without its alpha.
  constexpr bool IsArgb() const { return id == D3DFMT_A8R8G8B8 || id == D3DFMT_X8R8G8B8; }

  /// The bits to set in a D3DCOLOR for the alpha that the format may lack.
  constexpr D3DCOLOR MissingAlpha() const { return HasAlpha() ? 0 : 0xFF000000; }

  /// Whether the colour is stored multiplied by alpha.
  constexpr bool IsPremultiplied() const { return id == D3DFMT_DXT2 || id == D3DFMT_DXT4; }

  /// The channel that gives red, green, blue or alpha its value.
  constexpr Channel ChannelFor(std::size_t i) const {
    return channels[encoding == Encoding::Luminance && i < 3 ? 0 : i];
  }

  /// The width and height of a block, in pixels.
  constexpr std::uint32_t BlockSide() const { return IsCompressed() ? 4 : 1; }

  /// The number of blocks that cover a run of pixels, across or down.
  constexpr std::size_t Blocks(std::uint32_t pixels) const {
    return IsCompressed() ? (std::size_t{pixels} + 3) / 4 : pixels;
  }

  constexpr std::size_t RowBytes(std::uint32_t width) const { return Blocks(width) * blockBytes; }
};

/// Every format that the layer can store.
std::span<const Format> AllFormats();

/// Null for a format that the layer cannot store.
const Format* FindFormat(D3DFORMAT id);

/// The width or height of a mip level below 32.
constexpr std::uint32_t LevelSide(std::uint32_t side, std::uint32_t level) { return std::max(side >> level, 1u); }

/// The number of mip levels down to 1 by 1.
constexpr std::uint32_t FullLevelCount(std::uint32_t width, std::uint32_t height) {
  return static_cast<std::uint32_t>(std::bit_width(width | height));
}

/// The product of two sizes, or nothing if it overflows.
constexpr std::optional<std::size_t> CheckedProduct(std::size_t left, std::size_t right) {
  if (right != 0 && left > SIZE_MAX / right) return std::nullopt;
  return left * right;
}

}  // namespace Sarnel::Headless::Pixels
