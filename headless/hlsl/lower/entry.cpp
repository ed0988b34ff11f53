/*
 * Turns one function of a parsed unit into a finished graph. The unit's uniforms and statics are
 * bound before anything else, then the entry point's inputs are gathered as arguments, and the
 * function is inlined as any other call would be. Its result and its out parameters are read back
 * from memory afterwards and written as outputs. The graph is moved out at the end, so a Lowering
 * serves for a single shader.
 */
#include <algorithm>

#include "headless/hlsl/lower/lowering.h"
#include "headless/hlsl/lower/semantics.h"

namespace Sarnel::Headless::Hlsl {
namespace {

// A declaration without a body does not count, so a prototype beside its definition is no
// overload. The dereference at the end relies on Fail not returning.
const Function& FindEntryPoint(Diagnostics& diagnostics, const Unit& unit, std::string_view name) {
  const auto matches = [&](const Function& function) { return function.body && function.result.name == name; };
  const auto count = std::ranges::count_if(unit.functions, matches);
  if (count != 1) {
    diagnostics.Fail({}, Code::NoEntryPoint,
                     Quoted(name) + (count == 0 ? ": entrypoint not found" : ": entrypoint is overloaded"));
  }
  return *std::ranges::find_if(unit.functions, matches);
}

}  // namespace

Graph Lowering::LowerShader(const Unit& unit, std::string_view entryPoint) && {
  const Function& entry = FindEntryPoint(_diagnostics, unit, entryPoint);
  // Goes in order of declaration, so an initializer finds the variables before it already bound. A
  // static without an initializer starts as zeros, unlike a local, which starts unset.
  for (const Variable& variable : unit.variables) {
    _graph.MoveTo(variable.position);
    if (variable.storage == Variable::Storage::Uniform) {
      Bind(variable, DeclareUniform(variable, ""));
    } else if (variable.storage == Variable::Storage::Static) {
      Bind(variable,
           variable.initializer ? Evaluate(*variable.initializer) : Filled(variable.type, Scalar::Literal(0)));
    }
  }

  Semantics semantics(_diagnostics, _graph);
  std::vector<Value> arguments;
  for (const Variable* parameter : entry.parameters) {
    _graph.Spend(parameter->type.Size());
    arguments.push_back(parameter->isUniform ? DeclareUniform(*parameter, "$")
                        : parameter->isIn    ? semantics.ReadInput(*parameter)
                                             : Unset(parameter->type));
  }
  const Value result = Inline(entry, arguments, entry.result.position);

  // Read only after the whole body is inlined, so that it covers every clip on the way. The four
  // tests start as literal zeros, so a shader that never clips gets no TexKill here.
  const Vector tests(_graph, Read(_clip));
  if (!std::ranges::all_of(tests, [](Scalar test) { return test.IsLiteral() && test.Number() >= 0; })) {
    _graph.Append({.opcode = Opcode::TexKill, .operands = {tests.lanes}});
  }
  if (!result.empty()) semantics.WriteOutput(entry.result, result);
  for (const Variable* parameter : entry.parameters) {
    if (parameter->isOut) semantics.WriteOutput(*parameter, Read(PlaceOf(*parameter)));
  }
  semantics.Finish(entry.result.position);
  return std::move(_graph);
}

// The initializer is folded by a Lowering of its own, so it has to be constant; without one, the
// default is an empty value.
Value Lowering::DeclareUniform(const Variable& variable, std::string prefix) {
  const std::uint32_t uniform =
      _graph.AddUniform({std::move(prefix.append(variable.name)), variable.type, variable.position, variable.bindings,
                         variable.initializer ? Fold(_diagnostics, _graph.Profile(), *variable.initializer) : Value()});
  const std::vector<Cell> cells = LayOut(variable.type);
  // One node is appended for each offset up to the last, even if no cell lies there, so a cell's
  // node is simply `first` plus its offset. If the last offset is 3, four nodes are made, and a
  // cell at offset 2 reads node `first + 2`.
  const NodeId first = _graph.Size();
  for (std::uint32_t offset = 0; offset <= cells.back().offset; ++offset) {
    _graph.Append({.kind = Node::Kind::Uniform, .subject = uniform, .offset = offset});
  }
  Value value(cells.size());
  std::ranges::transform(cells, value.begin(),
                         [&](const Cell& cell) { return Scalar::Result(first + cell.offset, cell.lane); });
  return value;
}

}  // namespace Sarnel::Headless::Hlsl
