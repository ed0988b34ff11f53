#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sarnel::Headless::Hlsl {

/// What a component holds, in the order of promotion. Halves are worked on as floats.
enum class Base : std::uint8_t { Bool, Int, Half, Float, Sampler };

enum class Shape : std::uint8_t { Void, Scalar, Vector, Matrix, Sampler, Array, Struct };
enum class Packing : std::uint8_t { Unstated, RowMajor, ColumnMajor };

struct Aggregate;

/// A value of any type is a flat list of components: matrices row by row, elements and members in order.
struct Type {
  Shape shape = Shape::Void;
  Base base = Base::Float;
  std::uint8_t rows = 1;
  std::uint8_t columns = 1;
  Packing packing = Packing::Unstated;
  const Aggregate* aggregate = nullptr;  ///< For an array or a structure.

  static constexpr Type Scalar(Base base) { return {Shape::Scalar, base}; }
  static constexpr Type Vector(Base base, std::size_t size) { return {Shape::Vector, base, 1, std::uint8_t(size)}; }
  static constexpr Type Matrix(Base base, std::size_t rows, std::size_t columns) {
    return {Shape::Matrix, base, std::uint8_t(rows), std::uint8_t(columns)};
  }

  bool IsNumeric() const { return shape == Shape::Scalar || shape == Shape::Vector || shape == Shape::Matrix; }
  Type WithBase(Base other) const { return {shape, other, rows, columns}; }

  /// The number of components.
  std::uint32_t Size() const;

  /// How many aggregates lie one inside another in it.
  std::uint32_t Depth() const;

  /// How many values a subscript may take.
  std::uint32_t Length() const { return Size() / Element().Size(); }

  /// What a subscript gives: an array's element, a matrix's row or a vector's component.
  Type Element() const;

  /// The type inside all of its arrays.
  const Type& Innermost() const;

  /// Packing makes no difference.
  bool operator==(const Type& other) const;
};

struct Member {
  std::string_view name;
  Type type;
  std::string_view semantic;
  std::uint32_t offset;  ///< In components.
};

struct Aggregate {
  std::uint32_t size = 0;
  std::uint32_t depth = 0;
  Type element{};           ///< Of an array.
  std::string_view name{};  ///< Of a structure.
  std::vector<Member> members{};
};

/// Calls `visit` with each scalar, vector, matrix and sampler that a type is made of, in order.
template <class Visit>
void ForEachLeaf(const Type& type, Visit&& visit) {
  if (type.shape == Shape::Struct) {
    for (const Member& member : type.aggregate->members) ForEachLeaf(member.type, visit);
  } else if (type.shape == Shape::Array) {
    const Type& inner = type.Innermost();
    for (std::uint32_t count = type.Size() / inner.Size(); count != 0; --count) ForEachLeaf(inner, visit);
  } else if (type.shape != Shape::Void) {
    visit(type);
  }
}

/// Calls `visit` with the offset and the size of each scalar, vector, matrix row and sampler of a type.
template <class Visit>
void ForEachRow(const Type& type, Visit&& visit) {
  std::size_t offset = 0;
  ForEachLeaf(type, [&](const Type& leaf) {
    for (std::size_t row = 0; row < leaf.rows; ++row, offset += leaf.columns) visit(offset, leaf.columns);
  });
}

/// The type that a word such as `float4x4` or `sampler2D` names.
std::optional<Type> BuiltInType(std::string_view name);

/// A type as the source would write it.
std::string NameOf(const Type& type);

/// What the conversion of a value does to its shape, from the mildest to the gravest.
enum class Conversion : std::uint8_t { Keeps, Reshapes, Spreads, Truncates, NeedsCast, Impossible };

Conversion ConversionOf(const Type& from, const Type& to);

}  // namespace Sarnel::Headless::Hlsl
