/*
 * Turns expressions into places, which are runs of memory slots with an optional swizzle, and
 * moves values in and out through them. `Locate` goes down through members, swizzles and
 * subscripts to whatever stands at the root, then narrows the root's place on the way back. An
 * index that is known picks slots directly. One that is known only at run time has no slot of its
 * own, so the whole array is read and the chosen element is worked out into new slots. That result
 * is a copy, which is why such an element can be read but not assigned to.
 */
#include <algorithm>
#include <cmath>

#include "headless/hlsl/lower/lowering.h"

namespace Sarnel::Headless::Hlsl {

Lowering::Place Lowering::Place::Part(std::uint32_t offset, std::uint32_t count) const {
  // A place that is picked is one vector, and its parts are single components.
  return {(*this)[offset], count};
}

// Composes two swizzles into one, so that a place never needs a chain of them. For `v.zx.yx` the
// place holds {2, 0} and `chosen` starts {1, 0}; looking each up gives {0, 2}, which is `v.xz`.
Lowering::Place Lowering::Place::Pick(Bytecode::Swizzle chosen, std::uint32_t count) const {
  for (std::uint8_t& pick : chosen) pick = picks ? (*picks)[pick] : pick;
  return {first, count, chosen};
}

Lowering::Place Lowering::Store(const Type& type, const Value& value) {
  return {_memory.Allocate(type, value), type.Size()};
}

// Binding a variable again points it at new slots; places made earlier still name the old ones.
void Lowering::Bind(const Variable& variable, const Value& value) {
  _slots[&variable] = _memory.Allocate(variable.type, value);
}

// The variable must be bound already, for `at` throws otherwise.
Lowering::Place Lowering::PlaceOf(const Variable& variable) const {
  return {_slots.at(&variable), variable.type.Size()};
}

Value Lowering::Read(const Place& place) {
  _graph.Spend(place.size);
  Value value(place.size);
  for (std::uint32_t i = 0; i < place.size; ++i) value[i] = _memory[place[i]];
  return value;
}

// `value` holds scalars and not slots, so an assignment such as `v.xy = v.yx` is not disturbed by
// its own writes. Through a swizzle, the components that are not picked keep what they had.
void Lowering::Write(const Place& place, const Value& value) {
  for (std::uint32_t i = 0; i < place.size; ++i) _memory.Write(place[i], value[i]);
}

/// An expression that names no place is given one.
Lowering::Place Lowering::Locate(const Expression& expression, Access access) {
  using Kind = Expression::Kind;
  const Diagnostics::Nesting nesting(_diagnostics, expression.position);
  _graph.Spend(1);
  const std::uint32_t size = expression.type.Size();
  switch (expression.kind) {
    case Kind::Variable: return LocateVariable(expression);
    // The access is handed down, so that in `a[i].x = 1` the subscript below the member still
    // learns that it is written to.
    case Kind::Member: return Locate(*expression.operands[0], access).Part(expression.offset, size);
    case Kind::Swizzle: return Locate(*expression.operands[0], access).Pick(expression.picks, size);
    case Kind::Subscript: return LocateElement(expression, access);
    default: return Store(expression.type, Evaluate(expression));
  }
}

/// A constant expression is evaluated by itself, and so comes upon variables whose declarations have not run.
Lowering::Place Lowering::LocateVariable(const Expression& expression) {
  const Variable& variable = *expression.variable;
  // Once bound, a constant is found here at its next use and is not evaluated again. Its
  // initializer may name other constants, which come back through this method in turn.
  if (!_slots.contains(&variable)) {
    if (!variable.isConst || variable.storage == Variable::Storage::Uniform ||
        variable.storage == Variable::Storage::Parameter) {
      _diagnostics.Fail(expression.position, Code::NotConstant, Quoted(variable.name) + " is not known here");
    }
    Bind(variable, Evaluate(*variable.initializer));
  }
  return PlaceOf(variable);
}

Lowering::Place Lowering::LocateElement(const Expression& expression, Access access) {
  const Place array = Locate(*expression.operands[0], access);
  const Scalar index = Evaluate(*expression.operands[1])[0];
  // For `float3 a[4]` the place has 12 slots and the element 3, so the length is 4, and `a[2]` is
  // the part that starts at 6.
  const std::uint32_t size = expression.type.Size(), length = array.size / size;
  if (index.IsLiteral()) {
    const float number = index.Number();
    // The range is tested on the float, before the cast, because casting a negative or huge float
    // to unsigned is undefined. A NaN fails both tests and is reported as out of bounds; 2.7 is
    // cut to 2.
    if (number >= 0 && number < static_cast<float>(length)) return array.Part(std::uint32_t(number) * size, size);
    _diagnostics.Fail(expression.position, Code::OutOfBounds, "the index is out of bounds");
  }
  if (access == Access::Write) {
    _diagnostics.Fail(expression.position, Code::NotInProfile, "an element chosen at run time cannot be assigned to");
  }
  const Value elements = Read(array);
  const std::optional<Value> relative = IndexUniform(elements, size, index);
  return Store(expression.type, relative ? *relative : SelectElement(elements, expression.type, index));
}

/// Reads through the address register, if the elements are evenly spaced registers of uniforms in a vertex shader.
std::optional<Value> Lowering::IndexUniform(const Value& elements, std::uint32_t size, Scalar index) {
  const auto isUniform = [&](Scalar scalar) {
    return scalar.IsResult() && _graph[scalar.id].kind == Node::Kind::Uniform;
  };
  // One component that is computed, or has been overwritten, is enough to send the whole array to
  // `SelectElement`.
  if (_graph.IsPixel() || elements.size() == size || !std::ranges::all_of(elements, isUniform)) return std::nullopt;
  // Signed and wider than an offset, so that elements in falling order give a negative spacing and
  // do not wrap around.
  const std::int64_t spacing = std::int64_t{_graph[elements[size].id].offset} - _graph[elements[0].id].offset;
  if (spacing <= 0) return std::nullopt;
  const auto stride = static_cast<std::uint32_t>(spacing);
  // Each component is held against the same one an element earlier. They must differ by the stride
  // in offset and in nothing else, for a single relative read has to stand for every element.
  for (std::size_t i = size; i < elements.size(); ++i) {
    const Scalar before = elements[i - size], scalar = elements[i];
    Node expected = _graph[before.id];
    expected.offset += stride;
    if (_graph[scalar.id] != expected || scalar.lane != before.lane || scalar.negated != before.negated) {
      return std::nullopt;
    }
  }

  // What the index adds is better added to the register's number, so that neighbours share one address.
  const auto last = static_cast<std::uint32_t>(elements.size() / size - 1);
  const Sum sum = SplitSum(_graph, index);
  // A number beyond the last element stays in the address, since `last - shift` would wrap below
  // zero. With 8 elements 3 registers apart, `i + 2` gives a shift of 2, a step of `i * 3`, 6 more
  // on the offset and 15 on the reach; 6 + 15 is 7 * 3, the start of the last element.
  const bool shifts = sum.number > 0 && sum.number <= static_cast<float>(last) && sum.number == std::floor(sum.number);
  const std::uint32_t shift = shifts ? static_cast<std::uint32_t>(sum.number) : 0;
  const Vector step = Vector(_graph, shifts ? sum.rest : index) * static_cast<float>(stride);

  Value value(elements.begin(), elements.begin() + size);
  for (Scalar& scalar : value) {
    Node node = _graph[scalar.id];
    // Elements that were already read relatively, as in an array of arrays, keep their old address
    // and have the new step added to it.
    Vector address = node.IsIndexed() ? step + Vector(_graph, node.operands[0][0]) : step;
    if (address[0].IsResult() && _graph[address[0].id].IsIndexed()) address = Copy(address);
    node.operands[0][0] = address[0];
    node.offset += shift * stride;
    node.reach += (last - shift) * stride;
    scalar.id = _graph.Share(node);
  }
  return value;
}

// Starts from element 0 and replaces it by each later one that the index has reached, so the last
// one reached stays. With four elements an index of 2.7 passes 1 and 2 but not 3, and gives
// element 2. An index below 1 gives the first element, and one past the end the last.
Value Lowering::SelectElement(const Value& elements, const Type& type, Scalar index) {
  const std::size_t size = type.Size();
  Value value(elements.begin(), elements.begin() + type.Size());
  for (std::size_t element = 1; element * size < elements.size(); ++element) {
    const Vector isReached = AtLeast({_graph, index}, static_cast<float>(element));
    ForEachRow(type, [&](std::size_t first, std::size_t columns) {
      const std::span<Scalar> row = std::span(value).subspan(first, columns);
      const Vector candidate(_graph, std::span(elements).subspan(element * size + first, columns));
      std::ranges::copy(Select(isReached, candidate, {_graph, row}), row.begin());
    });
  }
  return value;
}

}  // namespace Sarnel::Headless::Hlsl
