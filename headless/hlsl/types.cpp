/*
 * Measures types, parses and prints their names, and grades conversions between them. Scalars,
 * vectors and matrices carry their dimensions in the `Type` itself, while arrays and structures
 * rely on the `Aggregate` that they point to, which must outlive them. `BuiltInType` and `NameOf`
 * share one name table, and `ConversionOf` rests on `Size` and equality.
 */
#include "headless/hlsl/types.h"

namespace Sarnel::Headless::Hlsl {
namespace {

// Indexed by the value of `Base`, so the order must be that of the enum.
constexpr std::string_view BaseNames[] = {"bool", "int", "half", "float", "sampler"};

constexpr std::pair<std::string_view, Type> OtherNames[] = {
    {"void", {}},
    {"vector", Type::Vector(Base::Float, 4)},
    {"matrix", Type::Matrix(Base::Float, 4, 4)},
    {"sampler", {Shape::Sampler, Base::Sampler}},
    {"sampler2D", {Shape::Sampler, Base::Sampler}},
};

bool HoldsNumbers(const Type& type) { return type.shape != Shape::Void && type.Innermost().shape != Shape::Sampler; }
bool IsLine(const Type& type) { return type.rows == 1 || type.columns == 1; }

}  // namespace

std::uint32_t Type::Size() const {
  if (aggregate) return aggregate->size;
  return shape == Shape::Void ? 0 : std::uint32_t{rows} * columns;
}

std::uint32_t Type::Depth() const { return aggregate ? aggregate->depth : 0; }

Type Type::Element() const {
  if (shape == Shape::Array) return aggregate->element;
  return shape == Shape::Matrix ? Vector(base, columns) : Scalar(base);
}

const Type& Type::Innermost() const { return shape == Shape::Array ? aggregate->element.Innermost() : *this; }

// Arrays match by total size and element, even with separate aggregates. Structures need the same
// aggregate: two with identical members still differ.
bool Type::operator==(const Type& other) const {
  if (shape != other.shape) return false;
  if (shape == Shape::Array) return Size() == other.Size() && Element() == other.Element();
  return base == other.base && rows == other.rows && columns == other.columns && aggregate == other.aggregate;
}

std::optional<Type> BuiltInType(std::string_view name) {
  for (const Base base : {Base::Float, Base::Half, Base::Int, Base::Bool}) {
    const std::string_view prefix = BaseNames[static_cast<std::size_t>(base)];
    if (name[0] != prefix[0] || !name.starts_with(prefix)) continue;
    const std::string_view size = name.substr(prefix.size());
    const auto digit = [&](std::size_t at) {
      return size[at] >= '1' && size[at] <= '4' ? std::size_t(size[at] - '0') : 0;
    };
    if (size.empty()) return Type::Scalar(base);
    if (size.size() == 1 && digit(0)) return Type::Vector(base, digit(0));
    // For `float3x2` the rest is "3x2", which gives 3 rows and 2 columns. `float5` fits no form
    // and ends as no type.
    if (size.size() == 3 && digit(0) && size[1] == 'x' && digit(2)) return Type::Matrix(base, digit(0), digit(2));
  }
  for (const auto& [other, type] : OtherNames) {
    if (name == other) return type;
  }
  return std::nullopt;
}

std::string NameOf(const Type& type) {
  std::string base(BaseNames[static_cast<std::size_t>(type.base)]);
  switch (type.shape) {
    case Shape::Void: return "void";
    case Shape::Vector: return base + std::to_string(type.columns);
    case Shape::Matrix: return base + std::to_string(type.rows) + 'x' + std::to_string(type.columns);
    case Shape::Array: return NameOf(type.Element()) + '[' + std::to_string(type.Length()) + ']';
    case Shape::Struct: return "struct " + std::string(type.aggregate->name);
    default: return base;
  }
}

Conversion ConversionOf(const Type& from, const Type& to) {
  using enum Conversion;
  if (from == to) return Keeps;
  if (!HoldsNumbers(from) || !HoldsNumbers(to)) return Impossible;
  // With an array or structure on either side, a cast needs one component or at least as many as
  // the target has: float4 casts to a structure of three floats, but not the reverse.
  if (!from.IsNumeric() || !to.IsNumeric()) {
    return from.Size() == 1 || from.Size() >= to.Size() ? NeedsCast : Impossible;
  }
  if (from.WithBase(to.base) == to) return Keeps;
  if (from.Size() == 1) return to.Size() == 1 ? Reshapes : Spreads;
  // Sides are compared before sizes, so float2x3 to float3x2 is impossible although both have six
  // components.
  if (from.shape == Shape::Matrix && to.shape == Shape::Matrix) {
    return to.rows <= from.rows && to.columns <= from.columns ? Truncates : Impossible;
  }
  if (from.Size() == to.Size()) return Reshapes;
  // float4x4 truncates to float, and float4 to float3, but float4x4 not to float3, since it is no
  // line.
  return to.Size() == 1 || (to.Size() < from.Size() && IsLine(from) && IsLine(to)) ? Truncates : Impossible;
}

}  // namespace Sarnel::Headless::Hlsl
