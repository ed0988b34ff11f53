#pragma once

#include "headless/raster/state.h"
#include "headless/raster/texels.h"

namespace Sarnel::Headless::Raster {

/// A texture with its sampler states, resolved for one draw.
class Sampler {
public:
  Sampler() = default;
  Sampler(const SamplerSetup& setup, BlockCache& cache);

  /// Looks up x and y of each quad of coordinates, with w added to the level of detail if `isBiased`. `colors` is as
  /// long as `coordinates`, and may be the same memory. With no texture the colour is opaque black.
  void Sample(std::span<const Vector> coordinates, bool isBiased, Vector* colors) const;

private:
  template <class Texels>
  void SampleWith(Texels texels, std::span<const Vector> coordinates, bool isBiased, Vector* colors) const;

  [[gnu::always_inline]] TexelPlace Locate(const Pixels::ConstView& level, bool isLinear,
                                           const Vector& coordinate) const;

  template <class Texels>
  [[gnu::always_inline]] Vector Filter(Texels texels, const Pixels::ConstView& level, bool isLinear,
                                       const TexelPlace& place) const;

  template <class Texels>
  Vector Texel(Texels texels, const Pixels::ConstView& level, Int4 x, Int4 y) const;

  float LevelOfDetail(Float4 u, Float4 v) const;

  std::span<const Pixels::ConstView> _levels;
  BlockCache* _cache = nullptr;
  Packing _packing;
  Pixels::Rgba _border{};
  DWORD _addressU = 0, _addressV = 0;
  bool _magnifiesLinearly = false, _minifiesLinearly = false, _blendsLevels = false;
  float _bias = 0;
  float _firstLevel = 0, _lastLevel = 0;
};

using Samplers = std::array<Sampler, SamplerCount>;

}  // namespace Sarnel::Headless::Raster
