#pragma once

#include <deque>

#include "headless/hlsl/graph/intrinsics.h"

// The syntax tree, with its names resolved, every expression typed and every conversion spelled out.

namespace Sarnel::Headless::Hlsl {

struct Expression;
struct Function;

struct Variable {
  enum class Storage : std::uint8_t { Local, Static, Uniform, Parameter };

  std::string_view name{};
  Type type{};
  Position position{};
  Storage storage = Storage::Local;
  bool isConst = false;
  bool isIn = true;        ///< Of a parameter.
  bool isOut = false;      ///< Of a parameter.
  bool isUniform = false;  ///< Of a parameter.
  std::string_view semantic{};
  Bindings bindings{};
  const Expression* initializer = nullptr;  ///< Or the default value.
};

struct Expression {
  enum class Kind : std::uint8_t {
    Literal,      ///< `number`
    Variable,     ///< `variable`
    Member,       ///< The components of its operand from `offset` on.
    Swizzle,      ///< The components of its operand that `picks` names.
    Subscript,    ///< An element of its first operand.
    Cast,         ///< Its operand, converted.
    Construct,    ///< The components of its operands, one after another, converted.
    Intrinsic,    ///< `intrinsic` of its operands.
    Call,         ///< `function` of its operands.
    Assign,       ///< Stores its second operand in its first, and gives the new value.
    Exchange,     ///< The same, and gives the old value.
    Overwritten,  ///< The old value, inside the second operand of those two and ahead of any other assignment.
    Sequence,     ///< Its first operand, and then its second.
  };

  Kind kind;
  Type type;
  Position position;
  std::vector<const Expression*> operands{};
  float number = 0;
  std::uint32_t offset = 0;
  Bytecode::Swizzle picks{};
  const Variable* variable = nullptr;
  const Intrinsic* intrinsic = nullptr;
  const Function* function = nullptr;
};

struct Statement {
  enum class Kind : std::uint8_t {
    Block,     ///< `children`
    Declare,   ///< `variable`
    Evaluate,  ///< `expression`
    If,        ///< `expression` chooses between two `children`.
    While,     ///< While `expression` holds, its two `children`: the body and the step.
    DoWhile,   ///< The same, with no test before the first turn.
    Continue,
    Break,
    Return,  ///< With `expression`, if there is one.
  };

  Kind kind;
  Position position;
  const Expression* expression = nullptr;
  std::vector<const Statement*> children{};
  const Variable* variable = nullptr;
};

struct Function {
  Variable result;  ///< Bears the function's name and position.
  std::vector<Variable*> parameters{};
  const Statement* body = nullptr;  ///< Null while it is only declared.
};

/// Owns the tree, so that no destructor recurses along it.
struct Unit {
  std::deque<Aggregate> aggregates;
  std::deque<Variable> variables;
  std::deque<Expression> expressions;
  std::deque<Statement> statements;
  std::deque<Function> functions;
};

}  // namespace Sarnel::Headless::Hlsl
