#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The pipeline computes on four things at once, one in each lane of a machine vector: four vertices, or the pixels of
// a 2 by 2 quad in reading order. A comparison gives a mask, whose lanes are all ones or all zeros.

namespace Sarnel::Headless::Raster {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using Word4 = std::uint32_t __attribute__((vector_size(16)));

/// A position or a colour for each lane, component by component.
using Vector = std::array<Float4, 4>;
inline constexpr std::size_t X = 0, Y = 1, Z = 2, W = 3, Alpha = 3;

/// Each step of a stage runs over a batch of up to this many groups of four lanes before the next step begins.
inline constexpr std::size_t BatchGroups = 32;
using Batch = std::array<Vector, BatchGroups>;

/// A value from memory of any alignment.
template <class T>
T Read(const std::uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <class T>
void Write(std::uint8_t* bytes, T value) {
  std::memcpy(bytes, &value, sizeof value);
}

constexpr Float4 Splat(float value) { return Float4{value, value, value, value}; }
constexpr Int4 Splat(std::int32_t value) { return Int4{value, value, value, value}; }
constexpr Int4 MaskIf(bool condition) { return Splat(condition ? -1 : 0); }

/// The bits of `set` where the mask has ones, and of `clear` elsewhere.
template <class Lanes>
Lanes Select(Int4 mask, Lanes set, Lanes clear) {
  return std::bit_cast<Lanes>((std::bit_cast<Int4>(set) & mask) | (std::bit_cast<Int4>(clear) & ~mask));
}

/// Applies a function that has no vector form.
template <class Function, class... Lanes>
Float4 EachLane(Function function, Lanes... lanes) {
  return Float4{function(lanes[0]...), function(lanes[1]...), function(lanes[2]...), function(lanes[3]...)};
}

// Where `value` is not a number, `Min` and `Max` give the bound and `Clamp` the lower one, so that what they return is
// safe to convert. Compilers do not find the single instruction for these four by themselves.
#ifdef __SSE2__
inline Float4 Min(Float4 value, Float4 bound) { return _mm_min_ps(value, bound); }
inline Float4 Max(Float4 value, Float4 bound) { return _mm_max_ps(value, bound); }
inline Float4 Sqrt(Float4 value) { return _mm_sqrt_ps(value); }
inline bool Any(Int4 mask) { return _mm_movemask_ps(std::bit_cast<Float4>(mask)) != 0; }
#else
inline Float4 Min(Float4 value, Float4 bound) { return value < bound ? value : bound; }
inline Float4 Max(Float4 value, Float4 bound) { return value > bound ? value : bound; }
inline Float4 Sqrt(Float4 value) { return EachLane(sqrtf, value); }
inline bool Any(Int4 mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }
#endif

inline Float4 Clamp(Float4 value, float low, float high) { return Min(Max(value, Splat(low)), Splat(high)); }
inline Float4 Saturate(Float4 value) { return Clamp(value, 0, 1); }

inline Float4 ToFloat(Int4 value) { return __builtin_convertvector(value, Float4); }

// These three need a value that an integer can hold; `Round` needs one that is not negative.
inline Int4 Truncate(Float4 value) { return __builtin_convertvector(value, Int4); }
inline Int4 Round(Float4 value) { return Truncate(value + 0x1.fffffep-2f); }
inline Int4 RoundDown(Float4 value) { return Truncate(value) + (ToFloat(Truncate(value)) > value); }

inline Float4 Abs(Float4 value) { return std::bit_cast<Float4>(std::bit_cast<Int4>(value) & INT32_MAX); }
inline Float4 OneIf(Int4 mask) { return Select(mask, Splat(1.0f), Float4{}); }

inline Float4 Fraction(Float4 value) {
  const Float4 bounded = Clamp(value, -0x1p23f, 0x1p23f);  // Floats beyond are whole.
  return bounded - ToFloat(RoundDown(bounded));
}

inline Float4 Floor(Float4 value) { return value - Fraction(value); }

inline Float4 Exp2(Float4 value) {
  return EachLane([](float lane) { return std::exp2(lane); }, value);
}

template <class Function, class... Vectors>
Vector EachComponent(Function function, const Vectors&... vectors) {
  return {function(vectors[X]...), function(vectors[Y]...), function(vectors[Z]...), function(vectors[W]...)};
}

constexpr Vector Replicate(Float4 value) { return {value, value, value, value}; }

/// The same four components in every lane.
template <class Components>
Vector Broadcast(const Components& value) {
  return {Splat(value[X]), Splat(value[Y]), Splat(value[Z]), Splat(value[W])};
}

inline Vector operator+(const Vector& a, const Vector& b) {
  return {a[X] + b[X], a[Y] + b[Y], a[Z] + b[Z], a[W] + b[W]};
}
inline Vector operator-(const Vector& a, const Vector& b) {
  return {a[X] - b[X], a[Y] - b[Y], a[Z] - b[Z], a[W] - b[W]};
}
inline Vector operator*(const Vector& a, const Vector& b) {
  return {a[X] * b[X], a[Y] * b[Y], a[Z] * b[Z], a[W] * b[W]};
}
inline Vector operator*(const Vector& a, Float4 factor) { return a * Replicate(factor); }

inline Vector Saturate(const Vector& a) { return {Saturate(a[X]), Saturate(a[Y]), Saturate(a[Z]), Saturate(a[W])}; }
inline Float4 Dot3(const Vector& a, const Vector& b) { return a[X] * b[X] + a[Y] * b[Y] + a[Z] * b[Z]; }

/// Between a value for each component and a value for each lane.
inline Vector Transpose(const Vector& rows) {
  const Float4 left01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
  const Float4 left23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
  const Float4 right01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
  const Float4 right23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
  return {__builtin_shufflevector(left01, left23, 0, 1, 4, 5), __builtin_shufflevector(left01, left23, 2, 3, 6, 7),
          __builtin_shufflevector(right01, right23, 0, 1, 4, 5), __builtin_shufflevector(right01, right23, 2, 3, 6, 7)};
}

}  // namespace Sarnel::Headless::Raster
