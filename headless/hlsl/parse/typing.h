#pragma once

#include "headless/hlsl/parse/syntax.h"

namespace Sarnel::Headless::Hlsl {

/// Makes expressions, by the language's rules of type. What breaks a rule is an error.
class Typing {
public:
  using Operand = const Expression*;
  using Operands = std::vector<Operand>;

  Typing(Diagnostics& diagnostics, Unit& unit) : _diagnostics(diagnostics), _unit(unit) {}

  Operand Literal(Position position, Base base, float number);
  Operand Reference(Position position, const Variable& variable);

  /// What follows a point: a member, a swizzle or a matrix's elements.
  Operand Field(Position position, Operand operand, std::string_view name);
  Operand Subscript(Position position, Operand operand, Operand index);

  /// The conversion that needs no cast.
  Operand Coerce(Operand operand, const Type& type);
  Operand Cast(Position position, Operand operand, const Type& type);
  Operand Construct(Position position, const Type& type, Operands parts);
  Operand Condition(Operand operand);

  Operand Assign(Position position, Operand target, Operand value);

  /// A compound assignment with the operator `symbol`, as an `Assign` or an `Exchange`.
  Operand Update(Position position, Expression::Kind kind, std::string_view symbol, Operand target, Operand value);
  Operand Sequence(Position position, Operand first, Operand second);

  /// An operator, or the overload that fits best, or else an intrinsic.
  Operand Call(Position position, std::string_view name, Operands arguments, std::span<Function* const> overloads = {});

private:
  Operand Add(Expression expression);
  void CheckConversion(Position position, const Type& from, const Type& to);
  void CheckAssignable(Operand target);
  Operand Pass(Operand argument, const Type& type, bool isIn, bool isOut);
  const Function* Choose(Position position, const Operands& arguments, std::span<Function* const> overloads);
  Operand CallIntrinsic(Position position, const Intrinsic& intrinsic, Operands arguments);
  [[noreturn]] void FailCall(Position position, std::string_view name, const Operands& arguments);

  Diagnostics& _diagnostics;
  Unit& _unit;
};

}  // namespace Sarnel::Headless::Hlsl
