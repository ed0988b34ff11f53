// The rules of type for calls: the choice among overloads, and the patterns of the intrinsics.

#include <algorithm>

#include "headless/hlsl/parse/typing.h"

namespace Sarnel::Headless::Hlsl {
namespace {

using Form = Pattern::Form;

/// How badly some arguments fit a function: the count of each kind of conversion, the gravest first.
using Misfit = std::array<unsigned, 6>;

// Adds one conversion to the misfit, or gives false if there is none. This leans on the order of
// `Conversion`: whatever comes after `Truncates` is impossible.
bool Rate(const Type& from, const Type& to, Misfit& misfit) {
  const Conversion conversion = ConversionOf(from, to);
  if (conversion > Conversion::Truncates) return false;
  // The order of these names is the order of gravity, since arrays compare from the front: one
  // truncation outweighs any number of spreads.
  auto& [truncations, spreads, narrowings, reshapes, changes, distance] = misfit;
  truncations += conversion == Conversion::Truncates;
  spreads += conversion == Conversion::Spreads;
  reshapes += conversion == Conversion::Reshapes;
  // Going down to half costs nothing here, as half is not below itself; going down to a base under
  // it does.
  narrowings += to.base < from.base && to.base < Base::Half;
  changes += to.base != from.base && std::min(to.base, from.base) < Base::Half;
  // Settles what is still equal, in favour of float. A bool passed to `f(float)` or `f(half)` is
  // one change either way, but the distances are 1 and 2, so the float overload wins.
  if (to.base != from.base) distance += to.base == Base::Float ? 1 : 2;
  return true;
}

// Gives nothing if the call cannot be made. An `inout` parameter is rated both ways, and both add
// to the same misfit.
std::optional<Misfit> Rate(const Function& function, const Typing::Operands& arguments) {
  if (arguments.size() > function.parameters.size()) return std::nullopt;
  Misfit misfit{};
  for (std::size_t i = 0; i < function.parameters.size(); ++i) {
    const Variable& parameter = *function.parameters[i];
    // A default that fills in for an argument costs nothing. So `f(float)` and `f(float, float =
    // 0)` fit a call with one float equally well, and that call is ambiguous.
    const bool fits = i >= arguments.size()
                          ? parameter.initializer != nullptr
                          : (!parameter.isIn || Rate(arguments[i]->type, parameter.type, misfit)) &&
                                (!parameter.isOut || Rate(parameter.type, arguments[i]->type, misfit));
    if (!fits) return std::nullopt;
  }
  return misfit;
}

/// The shape that two operands are both brought to: a scalar spreads, and the larger is cut down.
Type CommonShape(const Type& a, const Type& b) {
  // If one side is a plain scalar and the other a vector of one component, the vector is kept,
  // whichever side it is on.
  if (a.Size() == 1 || b.Size() == 1) return a.Size() == 1 && b.shape != Shape::Scalar ? b : a;
  // A vector and a matrix go to the one with fewer components, or to `a` if they have as many.
  if (a.shape != b.shape) return b.Size() < a.Size() ? b : a;
  // Each dimension is cut by itself: 3x4 with 4x2 gives 3x2. The base is just that of `a`, and
  // `Binding` puts its own in its place.
  return {a.shape, a.base, std::min(a.rows, b.rows), std::min(a.columns, b.columns)};
}

/// Binds the patterns of an intrinsic to the types of a call's arguments.
class Binding {
public:
  // All arguments are gone through before any type is given out, because the last one can still
  // raise the base or cut the common shape. Outputs have no say in either, as they receive the
  // result and do not shape it.
  Binding(const Intrinsic& intrinsic, const Typing::Operands& arguments) : _arguments(arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const Pattern& pattern = intrinsic.parameters[i];
      if (intrinsic.IsOutput(i) || !arguments[i]->type.IsNumeric()) continue;
      if (!pattern.base) _base = std::max(_base, arguments[i]->type.base);
      if (pattern.form == Form::Common || pattern.form == Form::CommonVector) {
        _common = CommonShape(_common, arguments[i]->type);
      }
    }
  }

  /// Void if the argument cannot stand there.
  Type Parameter(const Pattern& pattern, std::size_t index) const {
    const Type& own = _arguments[index]->type;
    if (pattern.form == Form::Sampler) return own.shape == Shape::Sampler ? own : Type();
    if (!own.IsNumeric()) return {};
    const Base base = BaseOf(pattern);
    switch (pattern.form) {
      case Form::Own: return own.WithBase(base);
      case Form::Square: return own.rows == own.columns ? own.WithBase(base) : Type();
      case Form::Factor:
        // Both factors are made matrices that agree on the depth. For `mul(float4, float4x3)`
        // there is 1 row, 3 columns and a depth of min(4, 12 / 3) = 4, so they become 1x4 and 4x3.
        return index == 0 ? Type::Matrix(base, Rows(), Depth()) : Type::Matrix(base, Depth(), Columns());
      case Form::CommonVector: return _common.rows == 1 ? _common.WithBase(base) : Type();
      // The remaining forms mean the same for a parameter as for a result.
      default: return Result(pattern);
    }
  }

  // Reads the shapes of the arguments as they stand, so it must be called before they are
  // converted.
  Type Result(const Pattern& pattern) const {
    const Base base = BaseOf(pattern);
    switch (pattern.form) {
      case Form::None: return {};
      case Form::Fixed: return pattern.size == 1 ? Type::Scalar(base) : Type::Vector(base, pattern.size);
      case Form::Transposed: return Type::Matrix(base, Left().columns, Left().rows);
      case Form::Factor:
        // Two matrices give a matrix, two vectors a scalar, and one of each a vector: a `float4`
        // times a `float4x3` has 1 * 3 components.
        if (Left().shape == Shape::Matrix && Right().shape == Shape::Matrix) {
          return Type::Matrix(base, Rows(), Columns());
        }
        return Left().shape == Right().shape ? Type::Scalar(base) : Type::Vector(base, Rows() * Columns());
      default: return _common.WithBase(base);
    }
  }

private:
  // A base named by the pattern wins. Otherwise it is the highest among the arguments, but no
  // lower than `least`; with a `least` of float, a call with nothing but ints is still worked out
  // in float.
  Base BaseOf(const Pattern& pattern) const { return pattern.base.value_or(std::max(_base, pattern.least)); }

  // In a product, a vector is a row on the left and a column on the right.
  const Type& Left() const { return _arguments[0]->type; }
  const Type& Right() const { return _arguments[1]->type; }
  std::size_t Rows() const { return Left().rows; }
  std::size_t Columns() const { return Right().shape == Shape::Matrix ? Right().columns : 1; }
  // The longer side is cut to the shorter: a `float4x3` times a `float4` has a depth of min(3, 4 /
  // 1) = 3, and the vector loses its last component.
  std::size_t Depth() const { return std::min<std::size_t>(Left().columns, Right().Size() / Columns()); }

  const Typing::Operands& _arguments;
  Base _base = Base::Bool;
  Type _common = Type::Scalar(Base::Bool);
};

}  // namespace

// The program's own functions come first. If none of them fits, the name is still tried as an
// intrinsic, so an overload does not hide the intrinsic of the same name for other arguments.
Typing::Operand Typing::Call(Position position, std::string_view name, Operands arguments,
                             std::span<Function* const> overloads) {
  if (const Function* function = Choose(position, arguments, overloads)) {
    // Arguments left out become null here, and then take the parameter's initializer, which `Rate`
    // has made sure of.
    arguments.resize(function->parameters.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const Variable& parameter = *function->parameters[i];
      if (!arguments[i]) arguments[i] = parameter.initializer;
      arguments[i] = Pass(arguments[i], parameter.type, parameter.isIn, parameter.isOut);
    }
    return Add({.kind = Expression::Kind::Call,
                .type = function->result.type,
                .position = position,
                .operands = std::move(arguments),
                .function = function});
  }
  const auto isScalar = [](Operand argument) { return argument->type.shape == Shape::Scalar; };
  // A scalar factor has no rows or columns to match, so `mul(2, m)` is looked up as a product by
  // components.
  const bool scales = name == "mul" && arguments.size() == 2 && std::ranges::any_of(arguments, isScalar);
  const Intrinsic* intrinsic = FindIntrinsic(scales ? "*" : name, arguments.size());
  if (!intrinsic) FailCall(position, name, arguments);
  return CallIntrinsic(position, *intrinsic, std::move(arguments));
}

/// An argument that is written to stays as it is, and is converted on its way in and out.
Typing::Operand Typing::Pass(Operand argument, const Type& type, bool isIn, bool isOut) {
  // What is written to must remain the caller's own expression, for a converted copy could not be
  // assigned to. Its conversions are therefore just checked: outwards in any case, and inwards if
  // the parameter is read as well.
  if (!isOut) return Coerce(argument, type);
  CheckAssignable(argument);
  if (isIn) CheckConversion(argument->position, argument->type, type);
  CheckConversion(argument->position, type, argument->type);
  return argument;
}

// Gives the overload with the least misfit, or null if none fits.
const Function* Typing::Choose(Position position, const Operands& arguments, std::span<Function* const> overloads) {
  const Function* best = nullptr;
  Misfit least{};
  bool isAmbiguous = false;
  for (const Function* function : overloads) {
    _diagnostics.Spend(position, 1 + function->parameters.size());
    const std::optional<Misfit> misfit = Rate(*function, arguments);
    if (!misfit || (best && least < *misfit)) continue;
    // Worked out anew whenever a function is at least as good as the best. With misfits of 1, 1
    // and 0 in some column, the second sets it and the third clears it, so a tie between overloads
    // that are beaten later does no harm.
    isAmbiguous = best && least == *misfit;
    best = function;
    least = *misfit;
  }
  if (isAmbiguous) _diagnostics.Fail(position, Code::NoOverload, "ambiguous call of " + Quoted(best->result.name));
  return best;
}

Typing::Operand Typing::CallIntrinsic(Position position, const Intrinsic& intrinsic, Operands arguments) {
  const Binding binding(intrinsic, arguments);
  // Room for three, so no intrinsic may take more arguments than that.
  std::array<Type, 3> types;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    types[i] = binding.Parameter(intrinsic.parameters[i], i);
    if (types[i].shape == Shape::Void) FailCall(position, intrinsic.name, arguments);
  }
  // Must come before the loop that converts, because `binding` refers to `arguments` itself. In
  // `mul(float4, float4x3)` the vector is turned into a 1x4 matrix, and the result would then be
  // taken for a matrix too and not for a `float3`.
  const Type result = binding.Result(intrinsic.result);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    arguments[i] = Pass(arguments[i], types[i], !intrinsic.IsOutput(i), intrinsic.IsOutput(i));
  }
  return Add({.kind = Expression::Kind::Intrinsic,
              .type = result,
              .position = position,
              .operands = std::move(arguments),
              .intrinsic = &intrinsic});
}

// Names the types as the call gave them, since the callers come here before any argument is
// converted. They also count on `Fail` not to return: `Call` uses the intrinsic straight after.
void Typing::FailCall(Position position, std::string_view name, const Operands& arguments) {
  std::string types;
  for (const Operand argument : arguments) {
    types.append(types.empty() ? "" : ", ").append(NameOf(argument->type));
    _diagnostics.Spend(position, types.size() / 16);
  }
  _diagnostics.Fail(position, Code::NoOverload,
                    "these profiles have no " + Quoted(name) + " that takes (" + types + ")");
}

}  // namespace Sarnel::Headless::Hlsl
