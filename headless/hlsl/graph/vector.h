#pragma once

#include <span>

#include "headless/hlsl/graph/graph.h"

// Arithmetic that builds a graph. Each operation folds what it can, and says the rest in the instructions of the
// graph's profile. A vector of one component goes with any size.

namespace Sarnel::Headless::Hlsl {

struct Vector {
  Graph* graph = nullptr;  ///< A number that is written in a formula has none; some other operand has.
  Lanes lanes{};
  std::size_t size = 1;

  Vector() = default;
  Vector(float number) : lanes{Scalar::Literal(number)} {}
  Vector(Graph& owner, Scalar scalar) : graph(&owner), lanes{scalar} {}
  Vector(Graph& owner, std::span<const Scalar> components);

  /// Puts the first component of each part side by side.
  static Vector Of(std::initializer_list<Vector> parts);

  Scalar operator[](std::size_t lane) const { return lanes[size == 1 ? 0 : lane]; }
  const Scalar* begin() const { return lanes.data(); }
  const Scalar* end() const { return lanes.data() + size; }

  /// A swizzle, in the letters x, y, z and w.
  Vector Pick(std::string_view letters) const;

  Vector Lane(std::size_t lane) const { return {*graph, (*this)[lane]}; }
};

/// The four lanes of a node, which is shared or appended.
Vector ResultOf(Graph& graph, const Node& node);

Vector operator-(const Vector& a);
Vector operator+(const Vector& a, const Vector& b);
Vector operator-(const Vector& a, const Vector& b);
Vector operator*(const Vector& a, const Vector& b);
Vector operator/(const Vector& a, const Vector& b);

Vector Min(const Vector& a, const Vector& b);
Vector Max(const Vector& a, const Vector& b);
Vector Abs(const Vector& a);
Vector Saturate(const Vector& a);
Vector Fraction(const Vector& a);
Vector Floor(const Vector& a);
Vector Truncate(const Vector& a);
Vector InverseRoot(const Vector& a);
Vector Exp2(const Vector& a);
Vector Log2(const Vector& a);
Vector Dot(const Vector& a, const Vector& b);

Vector Less(const Vector& a, const Vector& b);
Vector AtLeast(const Vector& a, const Vector& b);
Vector Equal(const Vector& a, const Vector& b);
Vector Unequal(const Vector& a, const Vector& b);
Vector Not(const Vector& condition);

/// What is not chosen has no effect, even if it is infinite.
Vector Select(const Vector& condition, const Vector& whenTrue, const Vector& whenFalse);

/// The same numbers, from a node of their own.
Vector Copy(const Vector& a);

Vector Convert(const Vector& a, Base from, Base to);

/// A scalar, as the numbers that were last added to it and the rest. The rest of a literal is zero.
struct Sum {
  Scalar rest;
  float number;
};

Sum SplitSum(const Graph& graph, Scalar scalar);

}  // namespace Sarnel::Headless::Hlsl
