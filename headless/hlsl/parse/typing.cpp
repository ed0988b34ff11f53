/*
 * Turns parsed source into typed nodes from the leaves up: operands arrive already typed, and the
 * new node's type is worked out from theirs or given by the caller. Nodes go through Add into the
 * Unit, which owns them, and point at one another. Implicit conversions pass through Coerce, which
 * checks them and then ends in Cast, so a change of type shows as a node of its own. A broken rule
 * ends in Fail, which does not return.
 */
#include "headless/hlsl/parse/typing.h"

#include <algorithm>

namespace Sarnel::Headless::Hlsl {
namespace {

using Kind = Expression::Kind;
using Picks = std::vector<std::uint8_t>;

/// Reads .xyzw or .rgba. Empty if it is neither.
Picks VectorPicks(std::string_view name, const Type& type) {
  // Only letters of existing components pass: with 2 columns .xy is read and .xz is not. One name
  // cannot mix the sets, so .xg is neither. For .zx on 4 columns the picks are 2 and 0.
  for (const std::string_view letters : {"xyzw", "rgba"}) {
    if (name.find_first_not_of(letters.substr(0, type.columns)) != std::string_view::npos) continue;
    Picks picks;
    for (const char letter : name) picks.push_back(static_cast<std::uint8_t>(letters.find(letter)));
    return picks;
  }
  return {};
}

/// Reads ._m00_m11, which counts from 0, or ._11_22, which counts from 1. Empty if it is neither.
Picks MatrixPicks(std::string_view name, const Type& type) {
  // The first element settles the style for the whole name, so _m00_22 comes out empty.
  const std::string_view prefix = name.starts_with("_m") ? "_m" : "_";
  const char origin = prefix.size() == 2 ? '0' : '1';
  Picks picks;
  for (; !name.empty(); name.remove_prefix(prefix.size() + 2)) {
    if (!name.starts_with(prefix) || name.size() < prefix.size() + 2) return {};
    const int row = name[prefix.size()] - origin, column = name[prefix.size() + 1] - origin;
    if (row < 0 || row >= type.rows || column < 0 || column >= type.columns) return {};
    // Elements are numbered row by row: with 4 columns, _m12 and _23 both give 1 * 4 + 2 = 6.
    picks.push_back(static_cast<std::uint8_t>(row * type.columns + column));
  }
  return picks;
}

bool RepeatsComponent(const Expression& swizzle) {
  // Only the first Size() picks are in use; those behind them name no component and must not be
  // compared.
  const auto picks = std::span(swizzle.picks).first(swizzle.type.Size());
  return std::ranges::any_of(picks, [&](std::uint8_t pick) { return std::ranges::count(picks, pick) > 1; });
}

std::string FromTo(const Type& from, const Type& to) { return Quoted(NameOf(from)) + " to " + Quoted(NameOf(to)); }

}  // namespace

// A deque does not move its elements when it grows at the end, so the pointers handed out stay
// valid while the Unit lives.
Typing::Operand Typing::Add(Expression expression) { return &_unit.expressions.emplace_back(std::move(expression)); }

Typing::Operand Typing::Literal(Position position, Base base, float number) {
  return Add({.kind = Kind::Literal, .type = Type::Scalar(base), .position = position, .number = number});
}

Typing::Operand Typing::Reference(Position position, const Variable& variable) {
  return Add({.kind = Kind::Variable, .type = variable.type, .position = position, .variable = &variable});
}

Typing::Operand Typing::Field(Position position, Operand operand, std::string_view name) {
  const Type& type = operand->type;
  if (type.shape == Shape::Struct) {
    const std::vector<Member>& members = type.aggregate->members;
    _diagnostics.Spend(position, members.size() / 16);
    if (const auto found = std::ranges::find(members, name, &Member::name); found != members.end()) {
      return Add({Kind::Member, found->type, position, {operand}, 0, found->offset});
    }
  } else if (type.IsNumeric()) {
    const Picks picks = (type.shape == Shape::Matrix ? MatrixPicks : VectorPicks)(name, type);
    // Empty picks mean an unreadable name, and more than four are refused as well. Both fall
    // through to the failure below.
    if (!picks.empty() && picks.size() <= 4) {
      const Type picked = picks.size() == 1 ? Type::Scalar(type.base) : Type::Vector(type.base, picks.size());
      Expression swizzle{Kind::Swizzle, picked, position, {operand}};
      std::ranges::copy(picks, swizzle.picks.begin());
      return Add(std::move(swizzle));
    }
  }
  _diagnostics.Fail(position, Code::BadSubscript, Quoted(NameOf(type)) + " has no " + Quoted(name));
}

Typing::Operand Typing::Subscript(Position position, Operand operand, Operand index) {
  const Shape shape = operand->type.shape;
  if ((shape != Shape::Array && shape != Shape::Matrix && shape != Shape::Vector) || index->type.Size() != 1) {
    _diagnostics.Fail(position, Code::BadSubscript,
                      Quoted(NameOf(operand->type)) + " cannot be indexed by " + Quoted(NameOf(index->type)));
  }
  return Add({Kind::Subscript, operand->type.Element(), position, {operand, Coerce(index, Type::Scalar(Base::Int))}});
}

void Typing::CheckConversion(Position position, const Type& from, const Type& to) {
  const Conversion conversion = ConversionOf(from, to);
  // Relies on the order of the Conversion values: those before Truncates pass silently, and those
  // after it are errors.
  if (conversion == Conversion::Truncates) {
    _diagnostics.Warn(position, Code::Truncation, "implicit truncation from " + FromTo(from, to));
  } else if (conversion > Conversion::Truncates) {
    _diagnostics.Fail(position, Code::BadConversion, "cannot implicitly convert from " + FromTo(from, to));
  }
}

Typing::Operand Typing::Coerce(Operand operand, const Type& type) {
  if (operand->type == type) return operand;
  CheckConversion(operand->position, operand->type, type);
  return Cast(operand->position, operand, type);
}

Typing::Operand Typing::Cast(Position position, Operand operand, const Type& type) {
  // Only an impossible conversion is refused here, so a written cast may truncate without a
  // warning.
  if (ConversionOf(operand->type, type) == Conversion::Impossible) {
    _diagnostics.Fail(position, Code::BadConversion, "cannot convert from " + FromTo(operand->type, type));
  }
  return Add({Kind::Cast, type, position, {operand}});
}

Typing::Operand Typing::Construct(Position position, const Type& type, Operands parts) {
  const auto isSampler = [](const Type& whole) { return whole.Innermost().shape == Shape::Sampler; };
  std::size_t size = 0;
  for (const Operand part : parts) {
    // Samplers are built from samplers only, and nothing else is built from them. A part without
    // components is refused too.
    if (part->type.Size() == 0 || isSampler(part->type) != isSampler(type)) {
      _diagnostics.Fail(position, Code::BadConversion, "cannot convert from " + FromTo(part->type, type));
    }
    size += part->type.Size();
  }
  // The parts must fill the type exactly: for 4 components, parts of 2, 1 and 1 do, and parts of 2
  // and 1 do not.
  if (size != type.Size()) {
    _diagnostics.Fail(position, Code::ComponentCount,
                      Quoted(NameOf(type)) + " has " + std::to_string(type.Size()) + " components, and is given " +
                          std::to_string(size));
  }
  return Add({Kind::Construct, type, position, std::move(parts)});
}

Typing::Operand Typing::Condition(Operand operand) {
  if (operand->type.Size() != 1) {
    _diagnostics.Fail(operand->position, Code::TypeMismatch, "a condition must be a scalar");
  }
  return Coerce(operand, Type::Scalar(Base::Bool));
}

void Typing::CheckAssignable(Operand target) {
  Operand root = target;
  // Walks from the outermost access down to what is stored in: m[1].x passes the swizzle and the
  // subscript to reach m. A swizzle such as .xx stops the walk, since one component would receive
  // two values, and then fails as no variable.
  while (root->kind == Kind::Member || root->kind == Kind::Subscript ||
         (root->kind == Kind::Swizzle && !RepeatsComponent(*root))) {
    root = root->operands[0];
  }
  if (root->kind != Kind::Variable) {
    _diagnostics.Fail(target->position, Code::NotAssignable, "this expression cannot be assigned to");
  }
  if (root->variable->isConst || root->variable->storage == Variable::Storage::Uniform) {
    _diagnostics.Fail(target->position, Code::NotAssignable, Quoted(root->variable->name) + " is constant");
  }
}

Typing::Operand Typing::Assign(Position position, Operand target, Operand value) {
  CheckAssignable(target);
  return Add({Kind::Assign, target->type, position, {target, Coerce(value, target->type)}});
}

Typing::Operand Typing::Update(Position position, Kind kind, std::string_view symbol, Operand target, Operand value) {
  CheckAssignable(target);
  // The Overwritten leaf stands for the old value, so the target appears only once in the tree and
  // its index expressions are not duplicated. The operator's result may have another type than the
  // target, hence the Coerce back.
  const Operand updated = Call(position, symbol, {Add({Kind::Overwritten, target->type, position}), value});
  return Add({kind, target->type, position, {target, Coerce(updated, target->type)}});
}

Typing::Operand Typing::Sequence(Position position, Operand first, Operand second) {
  return Add({Kind::Sequence, second->type, position, {first, second}});
}

}  // namespace Sarnel::Headless::Hlsl
