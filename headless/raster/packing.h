#pragma once

#include "headless/pixels/format.h"
#include "headless/raster/lanes.h"

// Pixels that fit a 32-bit word, four at a time.

namespace Sarnel::Headless::Raster {

/// One unsigned channel of a word.
class Field {
public:
  Field() = default;
  explicit Field(Pixels::Channel channel) : _largest(Splat((1 << channel.bits) - 1)), _shift(channel.shift) {}

  Int4 Largest() const { return _largest; }
  Int4 Bits() const { return _bits; }
  Int4 Extract(Int4 words) const { return std::bit_cast<Int4>(std::bit_cast<Word4>(words) >> _shift) & _largest; }
  Int4 Place(Int4 value) const { return std::bit_cast<Int4>(std::bit_cast<Word4>(value) << _shift); }

  /// The nearest value to a fraction of the largest; the fraction lies between 0 and 1.
  Int4 Quantize(Float4 fraction) const { return Round(fraction * _unit); }

private:
  Int4 _largest{};
  Float4 _unit = ToFloat(_largest);
  std::uint64_t _shift = 0;
  Int4 _bits = Place(_largest);
};

/// Between the words of a colour or luminance format and floating-point colour, as `Pixels::Decode` and
/// `Pixels::Encode` have it.
class Packing {
public:
  /// No colour channel may lie in the word's sign bit, or be missing while another is there.
  static bool Suits(const Pixels::Format& format) {
    return format.blockBytes <= 4 && format.id != D3DFMT_G16R16 &&
           (format.encoding == Pixels::Encoding::Color || format.encoding == Pixels::Encoding::Luminance);
  }

  Packing() = default;
  explicit Packing(const Pixels::Format& format);

  const Field& operator[](std::size_t channel) const { return _fields[channel]; }

  /// 1 if the format has no alpha, and otherwise 0.
  Float4 LeastAlpha() const { return _leastAlpha; }

  Vector Unpack(Int4 words) const {
    Vector color = Isolate(words) * _scale;
    color[Alpha] += _leastAlpha;
    return color;
  }

  /// The colour lies between 0 and 1.
  Int4 Pack(const Vector& color) const {
    Int4 words{};
    for (std::size_t i = 0; i < 4; ++i) words |= _fields[i].Place(_fields[i].Quantize(color[i]));
    return words;
  }

private:
  /// The channels, each at some scale of its own.
  Vector Isolate(Int4 words) const {
    return {ToFloat(words & _fields[X].Bits()), ToFloat(words & _fields[Y].Bits()), ToFloat(words & _fields[Z].Bits()),
            ToFloat(_fields[Alpha].Extract(words))};
  }

  std::array<Field, 4> _fields;
  Vector _scale{};
  Float4 _leastAlpha{};
};

}  // namespace Sarnel::Headless::Raster
