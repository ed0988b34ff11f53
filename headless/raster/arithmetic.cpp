/*
 * Computes one shader instruction over a batch, a group of four lanes at a time. `Compute` picks a
 * small function by opcode and hands it to `Whole`, `Each` or `Scalar`, which differ in whether
 * the function sees entire vectors, one component at a time, or one scalar per operand. The latter
 * two wrap the function and end in `Whole`, so swizzled reads and the writing of outputs happen in
 * one loop. Nothing is kept between calls.
 */
#include "headless/raster/arithmetic.h"

#include <limits>
#include <type_traits>

namespace Sarnel::Headless::Raster {
namespace {

using Bytecode::Opcode;
using In = const Vector&;

constexpr Float4 Zero{}, One = Splat(1.0f);
// Replaces infinity where a later product with 0 would otherwise give NaN.
constexpr Float4 Largest = Splat(std::numeric_limits<float>::max());

/// Runs a function of one, two or three whole operands over the batch.
template <class Function>
void Whole(const Operands& operands, Function function) {
  const auto [inputs, outputs, groupCount] = operands;
  const auto& [a, b, c] = inputs;
  for (std::size_t group = 0; group < groupCount; ++group) {
    Vector result;
    // The function's own parameter count decides how many inputs are read, so an operand that the
    // instruction lacks may keep its null batch.
    if constexpr (std::is_invocable_v<Function, Vector>) {
      result = function(a[group]);
    } else if constexpr (std::is_invocable_v<Function, Vector, Vector>) {
      result = function(a[group], b[group]);
    } else {
      result = function(a[group], b[group], c[group]);
    }
    // Stored only once the whole group is computed, because an output batch may also be an input:
    // swapping x and y in place would otherwise read a component already overwritten.
    for (std::size_t i = 0; i < 4; ++i) outputs[i][group][i] = result[i];
  }
}

/// The same for a function that takes each component by itself.
template <class Function>
void Each(const Operands& operands, Function function) {
  // The return type spells out the call so that the wrapper is invocable only with the right
  // number of operands. A plain `Vector` there would make `Whole` take its one-operand branch for
  // every function.
  Whole(operands, [&](const auto&... inputs) -> decltype(function(inputs[X]...), Vector{}) {
    return EachComponent(function, inputs...);
  });
}

/// The same for a function of scalar operands, whose result goes to every component.
template <class Function>
void Scalar(const Operands& operands, Function function) {
  // Reads w after the swizzle, so an operand swizzled to x in all places delivers its x here.
  Whole(operands, [&](const auto&... inputs) -> decltype(Replicate(function(inputs[W]...))) {
    return Replicate(function(inputs[W]...));
  });
}

Float4 InverseSqrt(Float4 a) { return 1 / Sqrt(Abs(a)); }
Float4 Sign(Float4 a) { return OneIf(a > 0) - OneIf(a < 0); }

// The logarithm of 0 is minus infinity, which is raised to the lowest finite float.
Float4 Log2(Float4 a) {
  return Max(EachLane([](float lane) { return std::log2(lane); }, Abs(a)), -Largest);
}

// The base loses its sign, so -4 to the power 0.5 gives 2 and not NaN.
Float4 Power(Float4 a, Float4 b) {
  return EachLane([](float base, float exponent) { return std::pow(base, exponent); }, Abs(a), b);
}

Vector SinCos(In a) {
  return {EachLane([](float lane) { return std::cos(lane); }, a[W]),
          EachLane([](float lane) { return std::sin(lane); }, a[W]), Zero, Zero};
}

Vector Lit(In a) {
  constexpr float MaxPower = 127.9961f;
  // The power is computed for all lanes, and the selection below then drops it where x or y is not
  // positive. An input with x 0.5, y 0.5 and w 2 gives (1, 0.5, 0.25, 1); with x at -1 it gives
  // (1, 0, 0, 1).
  const Float4 specular = Power(a[Y], Clamp(a[W], -MaxPower, MaxPower));
  return {One, Max(a[X], Zero), Select((a[X] > 0) & (a[Y] > 0), specular, Zero), One};
}

Vector Cross(In a, In b) {
  return {a[Y] * b[Z] - a[Z] * b[Y], a[Z] * b[X] - a[X] * b[Z], a[X] * b[Y] - a[Y] * b[X], Zero};
}

// In vs_1_1, expp and logp also give the parts from which a shader can refine their result.

Vector ExpParts(In a) { return {Exp2(Floor(a[W])), Fraction(a[W]), Exp2(a[W]), One}; }

// Splits |w| into exponent and mantissa: 10 gives 3 and 10 / 8 = 1.25. For 0 the division would be
// 0 / 0, so the mantissa is set to 1.
Vector LogParts(In a) {
  const Float4 exponent = Max(EachLane([](float lane) { return std::logb(lane); }, a[W]), -Largest);
  return {exponent, Select(a[W] == 0, One, Abs(a[W]) / Exp2(exponent)), Log2(a[W]), One};
}

}  // namespace

void Compute(Opcode opcode, Bytecode::Profile profile, const Operands& operands) {
  using enum Opcode;
  using F = Float4;
  const bool givesParts = profile == Bytecode::Profile::Vs11;
  switch (opcode) {
    case Mov: return Each(operands, [](F a) { return a; });
    // Rounds to the nearest integer with halves away from zero: -2.5 becomes -(floor(3.0)) = -3.
    // `Raster::` is needed here and below because `using enum` brings in opcodes of the same
    // names, which hide the functions.
    case Mova: return Each(operands, [](F a) { return Sign(a) * Floor(Raster::Abs(a) + 0.5f); });
    case Add: return Each(operands, [](F a, F b) { return a + b; });
    case Sub: return Each(operands, [](F a, F b) { return a - b; });
    case Mul: return Each(operands, [](F a, F b) { return a * b; });
    case Mad: return Each(operands, [](F a, F b, F c) { return a * b + c; });
    case Lrp: return Each(operands, [](F a, F b, F c) { return a * (b - c) + c; });
    case Min: return Each(operands, [](F a, F b) { return Raster::Min(a, b); });
    case Max: return Each(operands, [](F a, F b) { return Raster::Max(a, b); });
    case Slt: return Each(operands, [](F a, F b) { return OneIf(a < b); });
    case Sge: return Each(operands, [](F a, F b) { return OneIf(a >= b); });
    case Cmp: return Each(operands, [](F a, F b, F c) { return Select(a >= 0, b, c); });
    case Abs: return Each(operands, [](F a) { return Raster::Abs(a); });
    case Sgn: return Each(operands, [](F a) { return Sign(a); });
    case Frc: return Each(operands, [](F a) { return Fraction(a); });
    case Rcp: return Scalar(operands, [](F a) { return 1 / a; });
    case Rsq: return Scalar(operands, InverseSqrt);
    case Exp: return Scalar(operands, Exp2);
    case Log: return Scalar(operands, Log2);
    case Pow: return Scalar(operands, Power);
    case ExpP: return givesParts ? Whole(operands, ExpParts) : Scalar(operands, Exp2);
    case LogP: return givesParts ? Whole(operands, LogParts) : Scalar(operands, Log2);
    case Dp2Add: return Whole(operands, [](In a, In b, In c) { return Replicate(a[X] * b[X] + a[Y] * b[Y] + c[W]); });
    case Dp3: return Whole(operands, [](In a, In b) { return Replicate(Dot3(a, b)); });
    case Dp4: return Whole(operands, [](In a, In b) { return Replicate(Dot3(a, b) + a[W] * b[W]); });
    case Dst: return Whole(operands, [](In a, In b) { return Vector{One, a[Y] * b[Y], a[Z], b[W]}; });
    // A zero vector has an infinite inverse length; capped to a finite factor, it yields 0 instead
    // of NaN. The length comes from x, y and z, but w is scaled too.
    case Nrm: return Whole(operands, [](In a) { return a * Raster::Min(InverseSqrt(Dot3(a, a)), Largest); });
    case Crs: return Whole(operands, Cross);
    case Lit: return Whole(operands, Raster::Lit);
    case SinCos: return Whole(operands, Raster::SinCos);
    default: return;
  }
}

}  // namespace Sarnel::Headless::Raster
