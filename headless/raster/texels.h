#pragma once

#include "headless/pixels/codec.h"
#include "headless/pixels/view.h"
#include "headless/raster/packing.h"

// The ways to read a texel for each lane, from places that lie within a level.

namespace Sarnel::Headless::Raster {

/// As in hardware, a coordinate is placed to this many steps in a texel.
inline constexpr int SubtexelBits = 8;
inline constexpr std::int32_t Subtexels = 1 << SubtexelBits;

/// The nearest texel or, for the linear filter, the first of a square of four, and how far into that square it is.
struct TexelPlace {
  Int4 left, top;
  Int4 across, down;
};

template <std::size_t Bytes>
struct PackedTexels {
  const Packing& packing;

  Vector operator()(const Pixels::ConstView& level, Word4 x, Word4 y) const {
    const auto word = [&](int lane) {
      std::int32_t value = 0;
      std::memcpy(&value, level.data + y[lane] * level.pitch + x[lane] * Bytes, Bytes);
      return value;
    };
    return packing.Unpack(Int4{word(0), word(1), word(2), word(3)});
  }
};

/// The commonest layout has a quicker linear filter, which weighs two channels at once in the halves of each lane.
struct ArgbTexels : PackedTexels<4> {
  using Halves = std::uint16_t __attribute__((vector_size(16)));
  using Pairs = std::uint64_t __attribute__((vector_size(16)));

  /// The square of texels lies within the level.
  [[gnu::always_inline]] Vector Mix(const Pixels::ConstView& level, const TexelPlace& place) const {
    Halves redBlue{}, alphaGreen{};
    const auto add = [&](Float4 texels, Halves weight) {
      redBlue += (std::bit_cast<Halves>(texels) & 0xFF) * weight;
      alphaGreen += (std::bit_cast<Halves>(texels) >> 8) * weight;
    };
    const auto addRow = [&](const std::uint8_t* rows, Halves leftWeight, Halves rightWeight) {
      const auto pair = [&](int lane) {
        return Read<std::uint64_t>(rows + (static_cast<std::size_t>(place.top[lane]) * level.pitch +
                                           static_cast<std::size_t>(place.left[lane]) * 4));
      };
      const auto first = std::bit_cast<Float4>(Pairs{pair(0), pair(1)});
      const auto last = std::bit_cast<Float4>(Pairs{pair(2), pair(3)});
      add(__builtin_shufflevector(first, last, 0, 2, 4, 6), leftWeight);
      add(__builtin_shufflevector(first, last, 1, 3, 5, 7), rightWeight);
    };

    // The four weights add up to `Subtexels`, so a sum just fits its half.
    const auto right = std::bit_cast<Halves>(place.across | place.across << 16);
    const auto bottom = std::bit_cast<Halves>(place.down | place.down << 16);
    const Halves bottomRight = (right * bottom + Subtexels / 2) >> SubtexelBits, topRight = right - bottomRight;
    addRow(level.data, Subtexels - bottom - topRight, topRight);
    addRow(level.data + level.pitch, bottom - bottomRight, bottomRight);

    const auto channel = [](Word4 sum) { return ToFloat(std::bit_cast<Int4>(sum)) * (1.0f / (255 * Subtexels)); };
    const auto high = [&](Halves both) { return channel(std::bit_cast<Word4>(both) >> 16); };
    const auto low = [&](Halves both) { return channel(std::bit_cast<Word4>(both) & 0xFFFF); };
    return {high(redBlue), low(alphaGreen), low(redBlue), Max(high(alphaGreen), packing.LeastAlpha())};
  }
};

/// The compressed blocks that were decoded last, by their address.
class BlockCache {
public:
  /// Forgets them all, for a texture may have been written since.
  void Clear() { _blocks.fill(nullptr); }

  const Pixels::DecodedBlock& Decode(const Pixels::Format& format, const std::uint8_t* block) {
    constexpr std::uint64_t GoldenRatio = 0x9E3779B97F4A7C15;
    const std::size_t slot = reinterpret_cast<std::uintptr_t>(block) / 8 * GoldenRatio >> (64 - IndexBits);
    if (_blocks[slot] != block) {
      _blocks[slot] = block;
      _decoded[slot] = Pixels::DecodeBlock(format, block);
    }
    return _decoded[slot];
  }

private:
  static constexpr int IndexBits = 10;

  std::array<const std::uint8_t*, 1 << IndexBits> _blocks{};
  std::array<Pixels::DecodedBlock, 1 << IndexBits> _decoded{};
};

struct CompressedTexels {
  const Packing& packing;
  BlockCache& cache;

  Vector operator()(const Pixels::ConstView& level, Word4 x, Word4 y) const {
    const Word4 offsets = (y % 4 * 4 + x % 4) * 4;
    const auto word = [&](int lane) {
      return Read<std::int32_t>(&cache.Decode(*level.format, level.At(x[lane], y[lane]))[offsets[lane]]);
    };
    return packing.Unpack(Int4{word(0), word(1), word(2), word(3)});
  }
};

/// For the formats that no packing suits.
struct DecodedTexels {
  Vector operator()(const Pixels::ConstView& level, Word4 x, Word4 y) const {
    std::array<Pixels::Rgba, 4> colors;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      Pixels::Decode(*level.format, level.At(x[lane], y[lane]), {&colors[lane], 1});
    }
    return Transpose(std::bit_cast<Vector>(colors));
  }
};

}  // namespace Sarnel::Headless::Raster
