/*
 * Fits what was asked for and what an image holds to a texture that the device can take.
 * WantedFormat settles the format to aim for, NearestFormat searches for a supported one, and
 * FitShape needs that result, because it rounds the sides to whole blocks of the chosen format. A
 * wanted format may have no id and still describe its channels, which sends NearestFormat straight
 * to its search by distance.
 */
#include "headless/d3dx/fitting.h"

#include <d3dx9.h>

#include <algorithm>
#include <bit>
#include <tuple>

namespace Sarnel::Headless::D3dx {
namespace {

using Pixels::Encoding;
using Pixels::Format;

// An image side of 100 gives 128 by default, but stays 100 for D3DX_DEFAULT_NONPOW2.
UINT AskedSide(UINT asked, UINT imageSide) {
  if (asked == 0 || asked == D3DX_DEFAULT) return std::bit_ceil(imageSide);
  return asked == D3DX_DEFAULT_NONPOW2 ? imageSide : asked;
}

/// How far a format is from the one wanted, weightiest first: whether it loses range, the bits that it loses, its
/// size, and the number of its channels that differ.
using Distance = std::tuple<bool, int, int, int>;

/// Nothing if `candidate` is no stand-in for `wanted`.
std::optional<Distance> DistanceBetween(const Format& wanted, const Format& candidate) {
  const bool isGeneral = candidate.encoding == Encoding::Color || candidate.encoding == Encoding::Float;
  if (candidate.IsCompressed() || (!isGeneral && candidate.encoding != wanted.encoding)) return std::nullopt;
  // Signed and floating-point values can lie outside 0 to 1, and a Color format counts as losing
  // that range.
  const bool passesZeroToOne = wanted.encoding == Encoding::Float || wanted.channels[0].isSigned;
  const bool keepsRange = !passesZeroToOne || candidate.encoding != Encoding::Color;
  int lostBits = 0;
  int unlikeChannels = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Going from 8 bits to 5 loses 3 and going from 5 to 8 loses none, but both count as an unlike
    // channel.
    const int missing = wanted.ChannelFor(i).bits - candidate.ChannelFor(i).bits;
    lostBits += std::max(missing, 0);
    unlikeChannels += missing != 0;
  }
  return Distance{!keepsRange, lostBits, candidate.blockBytes, unlikeChannels};
}

}  // namespace

TextureShape FitShape(const TextureShape& asked, const Images::Image& image, const Format& format,
                      const D3DCAPS9& caps) {
  const auto has = [&](DWORD capability) { return (caps.TextureCaps & capability) != 0; };
  UINT width = std::min(AskedSide(asked.width, image.width), caps.MaxTextureWidth);
  UINT height = std::min(AskedSide(asked.height, image.height), caps.MaxTextureHeight);
  // D3DX_DEFAULT is the largest UINT, so the final std::min cuts it down to the full chain.
  const UINT levels = !has(D3DPTEXTURECAPS_MIPMAP) ? 1 : asked.levels == 0 ? D3DX_DEFAULT : asked.levels;

  if (has(D3DPTEXTURECAPS_SQUAREONLY)) {
    width = height = std::min({std::max(width, height), caps.MaxTextureWidth, caps.MaxTextureHeight});
  }
  const bool isExempt = has(D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && levels == 1 && !format.IsCompressed();
  const auto roundUp = [&](UINT side) {
    if (has(D3DPTEXTURECAPS_POW2) && !isExempt) side = std::bit_ceil(side);
    return static_cast<UINT>(format.Blocks(side)) * format.BlockSide();
  };
  width = roundUp(width);
  height = roundUp(height);
  if (const UINT ratio = caps.MaxTextureAspectRatio; ratio != 0) {
    // The division rounds up: with a height of 1024 and a ratio of 8, the width becomes at least
    // 128.
    width = std::max(width, roundUp((height - 1) / ratio + 1));
    height = std::max(height, roundUp((width - 1) / ratio + 1));
  }
  return {width, height, std::min(levels, Pixels::FullLevelCount(width, height))};
}

Format WantedFormat(D3DFORMAT asked, const Images::Image& image, D3DPOOL pool, bool needsAlpha) {
  if (const Format* known = Pixels::FindFormat(asked)) return *known;
  Format wanted = *image.format;
  if (asked == D3DFMT_P8 || asked == D3DFMT_A8P8) {
    wanted = *Pixels::FindFormat(asked == D3DFMT_A8P8 || wanted.HasAlpha() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
  } else if (image.isWidenedFrom24Bits && pool == D3DPOOL_SCRATCH) {
    wanted = *Pixels::FindFormat(D3DFMT_R8G8B8);
  }
  if (needsAlpha && !wanted.HasAlpha()) {
    // Without its id the format cannot be matched as it stands, and the one bit of alpha makes a
    // candidate without alpha lose a bit.
    wanted.id = D3DFMT_UNKNOWN;
    wanted.channels[3].bits = 1;
  }
  return wanted;
}

const Format* NearestFormat(const Format& wanted, const std::function<bool(D3DFORMAT)>& isSupported) {
  if (wanted.id != D3DFMT_UNKNOWN && isSupported(wanted.id)) return Pixels::FindFormat(wanted.id);
  const Format* nearest = nullptr;
  Distance least;
  for (const Format& candidate : Pixels::AllFormats()) {
    const std::optional<Distance> distance = DistanceBetween(wanted, candidate);
    // Support is asked last, only for a candidate that would win, and the first of equals is kept.
    if (distance && (!nearest || *distance < least) && isSupported(candidate.id)) {
      nearest = &candidate;
      least = *distance;
    }
  }
  return nearest;
}

}  // namespace Sarnel::Headless::D3dx
