/*
 * Builds matrix products and determinants from row vectors, arranged to take few instructions. A
 * matrix just holds scalars row by row, so transposing it appends no node. Multiply and
 * Determinant therefore first ask which way the operands lie, turn them to suit, and only then do
 * arithmetic.
 */
#include "headless/hlsl/graph/matrix.h"

#include <algorithm>

namespace Sarnel::Headless::Hlsl {
namespace {

/// Takes an instruction for each column or for each row of the matrix, whichever way it lies.
Vector Transform(const Vector& row, const Matrix& matrix) {
  Vector result = matrix.Row(0);
  const Matrix columns = matrix.Transposed();
  // Scaled rows are summed if the row has at most two components, for which Dot would multiply and
  // add anyway, or if the matrix's rows, and not its columns, each come from one node. Otherwise
  // each column takes a dot product.
  if (row.size <= 2 || (matrix.Columns() > 1 && columns.LiesByColumns())) {
    result = row.Lane(0) * result;
    for (std::size_t i = 1; i < row.size; ++i) result = result + row.Lane(i) * matrix.Row(i);
  } else {
    for (std::size_t i = 0; i < result.size; ++i) result.lanes[i] = Dot(row, columns.Row(i))[0];
  }
  return result;
}

}  // namespace

Matrix::Matrix(Graph& graph, std::size_t rows, std::size_t columns, std::span<const Scalar> components)
    : _graph(&graph), _rows(rows), _columns(columns) {
  std::ranges::copy(components, _components.begin());
}

void Matrix::SetRow(std::size_t row, const Vector& vector) {
  for (std::size_t column = 0; column < _columns; ++column) _components[row * _columns + column] = vector[column];
}

Matrix Matrix::Transposed() const {
  Matrix result(*_graph, _columns, _rows);
  for (std::size_t row = 0; row < _rows; ++row) {
    for (std::size_t column = 0; column < _columns; ++column) {
      result._components[column * _rows + row] = _components[row * _columns + column];
    }
  }
  return result;
}

bool Matrix::HasWholeRows() const {
  for (std::size_t i = 0; i < _rows * _columns; ++i) {
    // Compares with the first scalar of the same row: with 3 columns, 5 looks at 3. Literals match
    // whatever their values.
    const Scalar first = _components[i - i % _columns], scalar = _components[i];
    if (scalar.kind != first.kind || (scalar.IsResult() && scalar.id != first.id)) return false;
  }
  return true;
}

bool Matrix::LiesByColumns() const { return _rows > 1 && !HasWholeRows() && Transposed().HasWholeRows(); }

Matrix Multiply(const Matrix& a, const Matrix& b) {
  // Uses that a * b is the transpose of b' * a', where ' transposes. A column on the right thus
  // becomes a single row, which one Transform handles.
  const bool transposes = a.Rows() > 1 && (b.Columns() == 1 || (a.LiesByColumns() && b.LiesByColumns()));
  const Matrix left = transposes ? b.Transposed() : a;
  const Matrix right = transposes ? a.Transposed() : b;
  Matrix product(*a.Row(0).graph, left.Rows(), right.Columns());
  for (std::size_t row = 0; row < left.Rows(); ++row) product.SetRow(row, Transform(left.Row(row), right));
  return transposes ? product.Transposed() : product;
}

Vector Cross(const Vector& a, const Vector& b) { return a.Pick("yzx") * b.Pick("zxy") - a.Pick("zxy") * b.Pick("yzx"); }

Vector Determinant(const Matrix& square) {
  // Transposing leaves a determinant unchanged, so the cheaper way round is free to take.
  const Matrix m = square.LiesByColumns() ? square.Transposed() : square;
  if (m.Rows() == 1) return m.Row(0);
  const Vector a = m.Row(0), b = m.Row(1);
  if (m.Rows() == 2) return a.Lane(0) * b.Lane(1) - a.Lane(1) * b.Lane(0);
  // Cross picks only x, y and z, which is why the 4x4 case can pass it rows of four.
  if (m.Rows() == 3) return Dot(Cross(a, b), m.Row(2));
  // Each 2x2 minor of the upper two rows meets its complement in the lower two.
  const auto withW = [](const Vector& u, const Vector& v) {
    return u.Pick("xyz") * v.Pick("w") - u.Pick("w") * v.Pick("xyz");
  };
  const Vector c = m.Row(2), d = m.Row(3);
  return Dot(Cross(a, b), withW(c, d)) + Dot(withW(a, b), Cross(c, d));
}

}  // namespace Sarnel::Headless::Hlsl
