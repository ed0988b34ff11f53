#pragma once

#include "headless/hlsl/graph/vector.h"

namespace Sarnel::Headless::Hlsl {

/// A value of any numeric type: a scalar or a vector is one row.
class Matrix {
public:
  Matrix() = default;
  Matrix(Graph& graph, std::size_t rows, std::size_t columns, std::span<const Scalar> components = {});
  Matrix(const Vector& row) : Matrix(*row.graph, 1, row.size, row) {}

  std::size_t Rows() const { return _rows; }
  std::size_t Columns() const { return _columns; }
  std::span<const Scalar> Components() const { return {_components.data(), _rows * _columns}; }

  Vector Row(std::size_t row) const { return {*_graph, Components().subspan(row * _columns, _columns)}; }
  void SetRow(std::size_t row, const Vector& vector);
  Matrix Transposed() const;

  /// Whether its columns, rather than its rows, each lie in one register: then it is cheaper to work on it transposed.
  bool LiesByColumns() const;

private:
  bool HasWholeRows() const;

  Graph* _graph = nullptr;
  std::size_t _rows = 0;
  std::size_t _columns = 0;
  std::array<Scalar, 16> _components{};
};

/// `a` has as many columns as `b` has rows.
Matrix Multiply(const Matrix& a, const Matrix& b);

Vector Determinant(const Matrix& square);
Vector Cross(const Vector& a, const Vector& b);

}  // namespace Sarnel::Headless::Hlsl
