/*
 * Lowers expressions to values, which are flat lists of scalars in row order. Evaluate works
 * recursively: it handles operators that compute something by itself or through a helper, and
 * sends whatever names a place to Locate and Read. Conversions of casts and constructors meet in
 * ConvertComponents. Function calls are inlined: arguments are bound to parameters, the body is
 * executed on the same memory and graph, and outputs are copied back at the end.
 */
#include <algorithm>
#include <utility>

#include "headless/hlsl/lower/lowering.h"

namespace Sarnel::Headless::Hlsl {
namespace {

using Kind = Expression::Kind;

// Adds one base per component, so that the list runs parallel to the components of a value.
void AppendBases(const Type& type, std::vector<Base>& bases) {
  ForEachLeaf(type, [&](const Type& leaf) { bases.insert(bases.end(), leaf.Size(), leaf.base); });
}

Value ValueOf(const Matrix& matrix) { return {matrix.Components().begin(), matrix.Components().end()}; }

/// Applies a formula to each row of its arguments, or to each column if that is how they lie.
Value ApplyByRows(Intrinsic::Formula formula, std::array<Matrix, 3> arguments, bool areWhole, const Type& result) {
  // A single argument that lies by columns is enough to turn them all, since the formula needs
  // matching rows from each.
  const bool transposes = std::ranges::any_of(arguments, &Matrix::LiesByColumns);
  const auto row = [&](std::size_t argument, std::size_t index) {
    const Matrix& matrix = arguments[argument];
    // An argument that was not given has no rows, and reaches the formula as an empty Vector.
    return matrix.Rows() == 0 ? Vector() : (transposes ? matrix.Transposed() : matrix).Row(index);
  };
  Matrix matrix(*row(0, 0).graph, result.rows, result.columns);
  // The result is turned too, so that its rows match those of the arguments, and turned back at
  // the end. A result of 4 rows and 3 columns then takes three runs of the formula instead of
  // four.
  if (transposes) matrix = matrix.Transposed();
  for (std::size_t i = 0; i < matrix.Rows(); ++i) {
    matrix.SetRow(i, formula({row(0, i), row(1, i), row(2, i), areWhole}));
  }
  return ValueOf(transposes ? matrix.Transposed() : matrix);
}

}  // namespace

// Store needs the graph and the memory, so `_clip` has to stay declared after them: members are
// initialized in order of declaration.
Lowering::Lowering(Diagnostics& diagnostics, Bytecode::Profile profile)
    : _diagnostics(diagnostics),
      _graph(diagnostics, profile),
      _clip(Store(Type::Vector(Base::Float, 4), Value(4, Scalar::Literal(0)))) {}

// Works in a temporary Lowering, so nothing is added to the caller's graph. Operators are allowed
// as long as each component folds to a literal.
Value Lowering::Fold(Diagnostics& diagnostics, Bytecode::Profile profile, const Expression& expression) {
  Value value = Lowering(diagnostics, profile).Evaluate(expression);
  if (!std::ranges::all_of(value, &Scalar::IsLiteral)) {
    diagnostics.Fail(expression.position, Code::NotConstant, "a constant expression is needed here");
  }
  return value;
}

Value Lowering::Evaluate(const Expression& expression) {
  const Diagnostics::Nesting nesting(_diagnostics, expression.position);
  _graph.MoveTo(expression.position);
  _graph.Spend(2 + expression.type.Size());
  const auto& operands = expression.operands;
  switch (expression.kind) {
    case Kind::Literal: return {Scalar::Literal(expression.number)};
    case Kind::Cast: return Cast(Evaluate(*operands[0]), operands[0]->type, expression.type);
    case Kind::Construct: return Construct(expression);
    case Kind::Intrinsic: return CallIntrinsic(expression);
    case Kind::Call: return CallFunction(expression);
    case Kind::Assign:
    case Kind::Exchange: return Assign(expression);
    // Stands for what the target of the assignment held, so that the right side can use it without
    // locating the target again.
    case Kind::Overwritten: return _overwritten;
    case Kind::Sequence: Evaluate(*operands[0]); return Evaluate(*operands[1]);
    default: return Read(Locate(expression, Access::Read));
  }
}

// A single component is repeated to fill the target. Otherwise the leading components are kept,
// and between matrices the upper left corner.
Value Lowering::Cast(Value value, const Type& from, const Type& to) {
  std::vector<Base> bases;
  AppendBases(from, bases);
  if (value.size() == 1) {
    value.resize(to.Size(), value[0]);
    bases.resize(to.Size(), bases[0]);
  } else if (from.shape == Shape::Matrix && to.shape == Shape::Matrix) {
    // From 4x4 to 3x3, component 3 opens the second row and comes from 3 / 3 * 4 + 0 = 4. This can
    // be done in place because the source index is never below `i` while the target has no more
    // columns than the source.
    for (std::size_t i = 0; i < to.Size(); ++i) value[i] = value[i / to.columns * from.columns + i % to.columns];
  }
  value.resize(to.Size());
  return ConvertComponents(std::move(value), bases, to);
}

// Converts in runs of one source base, none longer than a row of the leaf, since a Vector holds no
// more than four lanes. A leaf of four columns made from two ints and two floats takes two runs of
// two. `first` carries on from leaf to leaf, so `from` needs a base for each component of the
// target.
Value Lowering::ConvertComponents(Value value, std::span<const Base> from, const Type& to) {
  std::size_t first = 0;
  ForEachLeaf(to, [&](const Type& leaf) {
    for (const std::size_t end = first + leaf.Size(); first < end;) {
      std::size_t size = 1;
      while (size < leaf.columns && first + size < end && from[first + size] == from[first]) ++size;
      const std::span<Scalar> run = std::span(value).subspan(first, size);
      std::ranges::copy(Convert({_graph, run}, from[first], leaf.base), run.begin());
      first += size;
    }
  });
  return value;
}

Value Lowering::Construct(const Expression& expression) {
  Value value;
  std::vector<Base> bases;
  for (const Expression* part : expression.operands) {
    std::ranges::copy(Evaluate(*part), std::back_inserter(value));
    AppendBases(part->type, bases);
  }
  return ConvertComponents(std::move(value), bases, expression.type);
}

// The target is located and read before the right side is evaluated, so effects in its index come
// first, and `before` is the value from before any effect of the right side. An Exchange yields
// that old value, an Assign the new one. Nothing is cast here.
Value Lowering::Assign(const Expression& expression) {
  const Place place = Locate(*expression.operands[0], Access::Write);
  const Value before = _overwritten = Read(place);
  const Value after = Evaluate(*expression.operands[1]);
  Write(place, after);
  return expression.kind == Kind::Exchange ? before : after;
}

Value Lowering::CallIntrinsic(const Expression& call) {
  // The arguments wait on the heap: this frame is one of as many as expressions are deep.
  std::array<Value, 3> values;
  // Outputs are not read; their values stay empty, which is how ApplyIntrinsic knows where the
  // inputs end.
  for (std::size_t i = 0; i < call.operands.size(); ++i) {
    if (!call.intrinsic->IsOutput(i)) values[i] = Evaluate(*call.operands[i]);
  }
  // Evaluating the arguments has moved the graph's position, so it is set back to the call.
  _graph.MoveTo(call.position);
  std::array<Value, 3> results = ApplyIntrinsic(call, values);
  for (std::size_t i = 0; i < call.operands.size(); ++i) {
    const Expression& output = *call.operands[i];
    if (!call.intrinsic->IsOutput(i)) continue;
    // An output is computed in the shape of the first argument, and so is cast from that type.
    Write(Locate(output, Access::Write), Cast(results[i], call.operands[0]->type, output.type));
  }
  return std::move(results[0]);
}

/// Gives the result, and after it the values of the parameters that are outputs.
std::array<Value, 3> Lowering::ApplyIntrinsic(const Expression& call, const std::array<Value, 3>& values) {
  const Intrinsic& intrinsic = *call.intrinsic;
  const Type& first = call.operands[0]->type;
  std::array<Matrix, 3> arguments;
  // Stops at the first empty value, so inputs have to come before outputs.
  for (std::size_t i = 0; i < values.size() && !values[i].empty(); ++i) {
    arguments[i] = {_graph, call.operands[i]->type.rows, call.operands[i]->type.columns, values[i]};
  }
  if (intrinsic.effect != Intrinsic::Effect::None) CheckEffect(call, values[0][0]);

  std::array<Value, 3> results;
  if (intrinsic.formula) results[0] = ApplyByRows(intrinsic.formula, arguments, first.base == Base::Int, call.type);
  if (intrinsic.matrixFormula) results[0] = ValueOf(intrinsic.matrixFormula(arguments[0], arguments[1]));
  // Entry 0 is the result of the call, so parameter `i` has its formula at `i - 1`.
  for (std::size_t i = 1; i < results.size(); ++i) {
    if (intrinsic.IsOutput(i)) results[i] = ApplyByRows(intrinsic.outputs[i - 1], arguments, false, first);
  }
  // The formula's result serves as the tests here, and is taken away so that the call itself
  // yields nothing.
  if (intrinsic.effect == Intrinsic::Effect::Clips) Clip(std::exchange(results[0], {}));
  return results;
}

// Any effect needs a pixel shader. A sampler must also come straight from a uniform node, because
// a value computed from several samplers names none of them.
void Lowering::CheckEffect(const Expression& call, Scalar first) {
  if (!_graph.IsPixel()) {
    _diagnostics.Fail(call.position, Code::NotInProfile, Quoted(call.intrinsic->name) + " needs a pixel shader");
  }
  const Node* sampler = _graph.SourceOf(first);
  if (call.intrinsic->effect == Intrinsic::Effect::Samples && (!sampler || sampler->kind != Node::Kind::Uniform)) {
    _diagnostics.Fail(call.position, Code::NotInProfile, "a sampler cannot be chosen at run time");
  }
}

// Missing lanes repeat the last test. Later tests are joined by Min, so a lane that was negative
// once stays so. Zeros drop no pixel, so they can be replaced outright, which saves the Min. As
// the tests live in memory, a clip within a branch is merged like any variable.
void Lowering::Clip(Value tests) {
  tests.resize(_clip.size, tests.back());
  const Value earlier = Read(_clip);
  const bool isFirst = std::ranges::all_of(earlier, [](Scalar scalar) { return scalar.Is(0); });
  Write(_clip, isFirst ? tests : ValueOf(Min({_graph, earlier}, {_graph, tests})));
}

// Parameters are copied in and out. All arguments are evaluated before Inline binds any parameter,
// so a call may stand among the arguments of another call to the same function.
Value Lowering::CallFunction(const Expression& call) {
  const std::vector<Variable*>& parameters = call.function->parameters;
  std::vector<Value> arguments;
  std::vector<std::pair<std::size_t, Place>> outputs;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const Expression& argument = *call.operands[i];
    const Type& type = parameters[i]->type;
    if (!parameters[i]->isOut) {
      arguments.push_back(Evaluate(argument));
    } else {
      // The reference holds only until the next emplace_back, so it is used at once.
      const Place& place = outputs.emplace_back(i, Locate(argument, Access::Write)).second;
      arguments.push_back(parameters[i]->isIn ? Cast(Read(place), argument.type, type) : Unset(type));
    }
  }
  Value result = Inline(*call.function, arguments, call.position);
  // Copies back in the order of the parameters, to places located before the call. If one variable
  // is passed for two outputs, the later one wins.
  for (const auto& [i, place] : outputs) {
    Write(place, Cast(Read(PlaceOf(*parameters[i])), parameters[i]->type, call.operands[i]->type));
  }
  return result;
}

Value Lowering::Inline(const Function& function, std::span<const Value> arguments, Position position) {
  const Variable& result = function.result;
  if (!function.body) _diagnostics.Fail(position, Code::Undeclared, Quoted(result.name) + " has no body");
  // Inlining a function within itself would not end, so one that is still on the stack is refused.
  // Calling it again after it has returned is fine.
  if (std::ranges::count(_calls, &function) != 0) {
    _diagnostics.Fail(position, Code::Recursion, Quoted(result.name) + " calls itself, and there is no recursion");
  }
  _calls.push_back(&function);
  for (std::size_t i = 0; i < arguments.size(); ++i) Bind(*function.parameters[i], arguments[i]);
  Bind(result, Unset(result.type));
  // A return writes the result's slots and leaves; Catch merges those paths, so that one Read
  // gives the value afterwards. `_calls` must keep the function until then, as a return finds its
  // result through the last entry.
  Catch(Jump::Return, [&] {
    Execute(*function.body);
    // This has to be tested inside the action: Catch makes the code reachable again once it has
    // caught a return.
    if (_isReachable && result.type.shape != Shape::Void) {
      _diagnostics.Fail(result.position, Code::MissingReturn,
                        "not every path through " + Quoted(result.name) + " returns a value");
    }
  });
  _calls.pop_back();
  return Read(PlaceOf(result));
}

}  // namespace Sarnel::Headless::Hlsl
