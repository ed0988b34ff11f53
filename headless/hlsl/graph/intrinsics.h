#pragma once

#include "headless/hlsl/graph/matrix.h"

namespace Sarnel::Headless::Hlsl {

/// The type of an intrinsic's parameter or result, in terms of the arguments that it is called with.
struct Pattern {
  enum class Form : std::uint8_t {
    None,
    Common,        ///< The shape that all common arguments are brought to.
    CommonVector,  ///< The same, and no matrix.
    Own,           ///< The argument's own shape.
    Square,        ///< The same, and a square matrix.
    Fixed,         ///< A scalar or vector of `size` components.
    Factor,        ///< An operand of mul; as a result, their product.
    Transposed,
    Sampler,
  };

  /// The base type: one of these, or else the arguments' common one, promoted to `least`.
  std::optional<Base> base{};
  Form form = Form::None;
  Base least = Base::Bool;
  std::uint8_t size = 0;
};

/// An operator or a built-in function.
struct Intrinsic {
  struct Arguments {
    Vector a, b, c;
    bool areWhole;  ///< The first is of an integer type.
  };

  /// Is given one row of each argument at a time.
  using Formula = Vector (*)(const Arguments&);
  using MatrixFormula = Matrix (*)(const Matrix&, const Matrix&);

  /// What it does besides, that only a pixel shader can.
  enum class Effect : std::uint8_t { None, Samples, Clips };

  std::string_view name;
  Pattern result;
  std::array<Pattern, 3> parameters;
  Formula formula = nullptr;
  std::array<Formula, 2> outputs{};  ///< Where there is one, the second or third parameter receives its value.
  MatrixFormula matrixFormula = nullptr;
  Effect effect = Effect::None;

  bool IsOutput(std::size_t parameter) const { return parameter > 0 && outputs[parameter - 1]; }
};

/// An operator goes by its symbol, and the conditional one by "?". Null if there is none.
const Intrinsic* FindIntrinsic(std::string_view name, std::size_t argumentCount);

}  // namespace Sarnel::Headless::Hlsl
