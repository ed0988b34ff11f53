#pragma once

#include "headless/hlsl/generate/usage.h"

namespace Sarnel::Headless::Hlsl {

/// Where a node's lanes are kept.
struct Home {
  Bytecode::Register reg;
  Bytecode::Swizzle components = Bytecode::NoSwizzle;  ///< By lane.
};

/// Gives a home to each live operation, phi and output. Temporaries are virtual here: there is no limit to them, and
/// each of their components holds one value in all.
///
/// It saves moves in two ways: what only an output or a phi reads is computed straight into it, and nodes that are
/// read side by side are computed side by side.
class Homes {
public:
  Homes(const Graph& graph, const std::vector<Usage>& usages);

  const Home& operator[](NodeId id) const { return *_homes[id]; }

  /// The temporary that holds one of the lanes in its own component, and has the others so or has room for them.
  std::optional<Bytecode::Register> FindHost(const Lanes& lanes) const;

  Bytecode::Register AddTemporary();
  void Claim(Bytecode::Register temporary, Mask components) { _claimed[temporary.index] |= components; }

  /// Whether a scalar is kept, as it is, in a component of a register.
  bool IsIn(Scalar scalar, Bytecode::Register reg, std::size_t component) const;

private:
  bool IsMovable(Scalar scalar) const;
  std::optional<Bytecode::Swizzle> ComponentsFor(NodeId id, const Lanes& operand, Bytecode::Swizzle wanted) const;
  void Settle(NodeId id, Home home);
  void Deliver(const Lanes& operand, Home home, std::optional<NodeId> after);
  void Group(const Lanes& operand, Bytecode::Swizzle wanted);
  void PlaceOperands(const Node& node, Home home);

  const Graph& _graph;
  const std::vector<Usage>& _usages;
  std::vector<std::optional<Home>> _homes;
  std::vector<Mask> _claimed;  ///< By temporary.
};

}  // namespace Sarnel::Headless::Hlsl
