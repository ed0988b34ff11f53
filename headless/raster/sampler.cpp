#include "headless/raster/sampler.h"

#include <algorithm>
#include <type_traits>

namespace Sarnel::Headless::Raster {
namespace {

Vector Lerp(const Vector& from, const Vector& to, Int4 steps) {
  return from + (to - from) * (ToFloat(steps) / float{Subtexels});
}

/// Brings a coordinate into the texture, or near it if there is a border.
inline Float4 Fold(DWORD mode, Float4 coordinate) {
  if (mode == D3DTADDRESS_WRAP) return Fraction(coordinate);
  if (mode == D3DTADDRESS_CLAMP) return Saturate(coordinate);
  if (mode == D3DTADDRESS_MIRROR) return 1 - Abs(1 - 2 * Fraction(coordinate / 2));
  return mode == D3DTADDRESS_MIRRORONCE ? Saturate(Abs(coordinate)) : Clamp(coordinate, -1, 2);
}

/// A column or row of texels for each lane, brought within the level.
struct Tap {
  Tap(DWORD mode, std::uint32_t size, Int4 wanted) {
    const Int4 last = Splat(static_cast<std::int32_t>(size - 1));
    const Int4 isBefore = wanted < 0;
    const Int4 isAfter = wanted > last;
    index = std::bit_cast<Word4>(
        Select(isBefore | isAfter, last & (mode == D3DTADDRESS_WRAP ? isBefore : isAfter), wanted));
    isBorder = mode == D3DTADDRESS_BORDER ? isBefore | isAfter : Int4{};
  }

  Word4 index;
  Int4 isBorder;
};

/// A value that means nothing is taken for the default.
DWORD AddressMode(DWORD state) {
  return D3DTADDRESS_WRAP <= state && state <= D3DTADDRESS_MIRRORONCE ? state : D3DTADDRESS_WRAP;
}

}  // namespace

Sampler::Sampler(const SamplerSetup& setup, BlockCache& cache)
    : _levels(setup.levels),
      _cache(&cache),
      _border(Pixels::FromArgb(setup.states[D3DSAMP_BORDERCOLOR])),
      _addressU(AddressMode(setup.states[D3DSAMP_ADDRESSU])),
      _addressV(AddressMode(setup.states[D3DSAMP_ADDRESSV])),
      _magnifiesLinearly(setup.states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR),
      _minifiesLinearly(setup.states[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR),
      _blendsLevels(setup.states[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR),
      _bias(AsFloat(setup.states[D3DSAMP_MIPMAPLODBIAS])) {
  if (_levels.empty()) return;
  if (setup.states[D3DSAMP_MIPFILTER] != D3DTEXF_NONE) {
    _lastLevel = static_cast<float>(_levels.size() - 1);
    _firstLevel = std::min(static_cast<float>(setup.states[D3DSAMP_MAXMIPLEVEL]), _lastLevel);
  }
  const Pixels::Format& format = *_levels[0].format;
  if (format.IsCompressed()) {
    cache.Clear();
    _packing = Packing(*Pixels::FindFormat(D3DFMT_A8B8G8R8));
  } else if (Packing::Suits(format)) {
    _packing = Packing(format);
  }
}

void Sampler::Sample(std::span<const Vector> coordinates, bool isBiased, Vector* colors) const {
  if (_levels.empty()) {
    std::fill_n(colors, coordinates.size(), Broadcast(Pixels::Rgba{0, 0, 0, 1}));
    return;
  }
  const auto with = [&](auto texels) { SampleWith(texels, coordinates, isBiased, colors); };
  const Pixels::Format& format = *_levels[0].format;
  if (format.IsCompressed()) return with(CompressedTexels{_packing, *_cache});
  if (format.IsArgb()) return with(ArgbTexels{{_packing}});
  if (!Packing::Suits(format)) return with(DecodedTexels{});
  switch (format.blockBytes) {
    case 1: return with(PackedTexels<1>{_packing});
    case 2: return with(PackedTexels<2>{_packing});
    case 3: return with(PackedTexels<3>{_packing});
    default: return with(PackedTexels<4>{_packing});
  }
}

template <class Texels>
void Sampler::SampleWith(Texels texels, std::span<const Vector> coordinates, bool isBiased, Vector* colors) const {
  if (_lastLevel == 0 && _magnifiesLinearly == _minifiesLinearly) {
    const auto sampleTop = [&, level = _levels[0]](auto isLinear) {
      // Two short loops overlap their turns far better than one long one.
      std::array<TexelPlace, BatchGroups> places;
      for (std::size_t i = 0; i < coordinates.size(); ++i) places[i] = Locate(level, isLinear, coordinates[i]);
      for (std::size_t i = 0; i < coordinates.size(); ++i) colors[i] = Filter(texels, level, isLinear, places[i]);
    };
    return _magnifiesLinearly ? sampleTop(std::true_type{}) : sampleTop(std::false_type{});
  }
  for (const Vector& coordinate : coordinates) {
    const Float4 detail = LevelOfDetail(coordinate[X], coordinate[Y]) + (isBiased ? coordinate[W] : Float4{});
    const bool isLinear = Any(detail > _firstLevel) ? _minifiesLinearly : _magnifiesLinearly;
    Float4 level = Clamp(detail, _firstLevel, _lastLevel);
    if (!_blendsLevels) level = ToFloat(Round(level));

    // A level counts for as much as it is near: one or two of them, unless the lanes are biased differently.
    Vector color{};
    const auto [finest, coarsest] = std::minmax({level[0], level[1], level[2], level[3]});
    for (auto index = static_cast<std::uint32_t>(finest); static_cast<float>(index) - 1 < coarsest; ++index) {
      const Float4 weight = Max(1 - Abs(level - static_cast<float>(index)), Float4{});
      color = color + Filter(texels, _levels[index], isLinear, Locate(_levels[index], isLinear, coordinate)) * weight;
    }
    *colors++ = color;
  }
}

inline TexelPlace Sampler::Locate(const Pixels::ConstView& level, bool isLinear, const Vector& coordinate) const {
  // To the nearest step, from the texel before the first: from its centre for the linear filter, and otherwise from its
  // edge. Truncation rounds a negative value the wrong way, but only where all is border.
  const float start = (isLinear ? 0.5f : 1.0f) * Subtexels + 0.5f;
  const Int4 x = Truncate(Fold(_addressU, coordinate[X]) * static_cast<float>(level.width * Subtexels) + start);
  const Int4 y = Truncate(Fold(_addressV, coordinate[Y]) * static_cast<float>(level.height * Subtexels) + start);
  return {(x >> SubtexelBits) - 1, (y >> SubtexelBits) - 1, x & (Subtexels - 1), y & (Subtexels - 1)};
}

template <class Texels>
inline Vector Sampler::Filter(Texels texels, const Pixels::ConstView& level, bool isLinear,
                              const TexelPlace& place) const {
  const auto& [left, top, across, down] = place;
  if (!isLinear) return Texel(texels, level, left, top);
  if constexpr (std::is_same_v<Texels, ArgbTexels>) {
    // Negative where the square reaches over an edge.
    const Int4 margins = left | top | (static_cast<std::int32_t>(level.width - 2) - left) |
                         (static_cast<std::int32_t>(level.height - 2) - top);
    if (!Any(margins < 0)) return texels.Mix(level, place);
  }
  const auto row = [&](Int4 y) {
    return Lerp(Texel(texels, level, place.left, y), Texel(texels, level, place.left + 1, y), place.across);
  };
  return Lerp(row(top), row(top + 1), down);
}

template <class Texels>
Vector Sampler::Texel(Texels texels, const Pixels::ConstView& level, Int4 x, Int4 y) const {
  const Tap column(_addressU, level.width, x), row(_addressV, level.height, y);
  const Vector color = texels(level, column.index, row.index);
  const Int4 isBorder = column.isBorder | row.isBorder;
  if (!Any(isBorder)) return color;
  return EachComponent([isBorder](float border, Float4 texel) { return Select(isBorder, Splat(border), texel); },
                       _border, color);
}

/// The base-2 logarithm of the longer of a quad's two steps, in texels of the largest level; with the sampler's bias.
float Sampler::LevelOfDetail(Float4 u, Float4 v) const {
  const Float4 across = (u - u[0]) * static_cast<float>(_levels[0].width);
  const Float4 down = (v - v[0]) * static_cast<float>(_levels[0].height);
  const Float4 squared = across * across + down * down;
  return std::log2(std::max(squared[1], squared[2])) / 2 + _bias;
}

}  // namespace Sarnel::Headless::Raster
