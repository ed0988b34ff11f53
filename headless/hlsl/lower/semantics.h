#pragma once

#include "headless/hlsl/parse/syntax.h"

namespace Sarnel::Headless::Hlsl {

/// Ties the entry point's parameters and result to the shader's inputs and outputs, by their semantics.
class Semantics {
public:
  Semantics(Diagnostics& diagnostics, Graph& graph) : _diagnostics(diagnostics), _graph(graph) {}

  Value ReadInput(const Variable& variable);
  void WriteOutput(const Variable& variable, std::span<const Scalar> value);

  /// Checks that the one output that a shader must have was written.
  void Finish(Position position) const;

private:
  /// The components of a variable that share a register.
  struct Port {
    std::string_view semantic;
    D3DDECLUSAGE usage;
    std::uint32_t index;
    Base base = Base::Float;
    std::vector<std::size_t> components{};  ///< By lane.
  };

  void AddPorts(const Member& part, Position position, std::vector<Port>& ports) const;
  std::vector<Port> PortsOf(const Variable& variable) const;
  void WritePort(const Port& port, std::span<const Scalar> value, Position position);

  Diagnostics& _diagnostics;
  Graph& _graph;
  std::vector<Bytecode::Register> _written;
};

}  // namespace Sarnel::Headless::Hlsl
