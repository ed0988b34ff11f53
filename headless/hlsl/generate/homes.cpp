/*
 * Assigns registers to results in one backward pass over the graph, so that a node's readers can
 * choose where it is computed. Deliver hands a reader's own register to the node it reads, Group
 * packs the nodes of one operand into one temporary, and Settle records the choice and claims the
 * components. A claim lasts for the whole shader, and FindHost and Claim go on using the same
 * claims while instructions are emitted.
 */
#include "headless/hlsl/generate/homes.h"

#include <algorithm>

namespace Sarnel::Headless::Hlsl {
namespace {

using Bytecode::Register;
using Bytecode::RegisterFile;
using Bytecode::Swizzle;

/// These instructions decide for themselves which components they write.
bool HasFixedLayout(const Node& node) { return node.Is(Opcode::TexLd) || node.Is(Opcode::ExpP); }

Mask Moved(Mask lanes, Swizzle components) {
  Mask moved = 0;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (Has(lanes, lane)) moved |= Bit(components[lane]);
  }
  return moved;
}

}  // namespace

// Going backwards, each node has been offered a home by all its readers before it takes one of its own.
Homes::Homes(const Graph& graph, const std::vector<Usage>& usages)
    : _graph(graph), _usages(usages), _homes(graph.Size()) {
  for (NodeId id = graph.Size(); id-- > 0;) {
    const Node& node = graph[id];
    if (usages[id].lanes == 0 || !(node.IsComputed() || node.kind == Node::Kind::Output)) continue;
    if (!_homes[id]) Settle(id, {node.IsComputed() ? AddTemporary() : node.target});
    PlaceOperands(node, *_homes[id]);
  }
}

void Homes::PlaceOperands(const Node& node, Home home) {
  if (node.kind == Node::Kind::Phi) {
    if (_graph[*node.block].opcode != Opcode::If) return;
    // Only nodes from the if onwards are delivered. Two values computed before the branch would
    // both be written to the phi's register whichever arm runs, and the second would overwrite the
    // first.
    for (const Lanes& operand : node.operands) Deliver(operand, home, node.block);
  } else if (node.kind == Node::Kind::Output && !_graph.IsPixel()) {
    Deliver(node.operands[0], home, std::nullopt);
  } else if (!node.IsLanewise() || node.kind == Node::Kind::Output) {
    for (const Lanes& operand : node.operands) Group(operand, Bytecode::NoSwizzle);
  } else {
    for (const Lanes& operand : node.operands) {
      // One register can be read through a swizzle, so only an operand of several sources gains
      // from grouping. Its lanes are wanted where this node keeps its own results, since a
      // lanewise instruction works component by component.
      if (!CommonSource(operand)) Group(operand, home.components);
    }
  }
}

Register Homes::AddTemporary() {
  _claimed.push_back(0);
  return {RegisterFile::Temporary, static_cast<std::uint16_t>(_claimed.size() - 1)};
}

void Homes::Settle(NodeId id, Home home) {
  _homes[id] = home;
  if (home.reg.file == RegisterFile::Temporary) Claim(home.reg, Moved(_usages[id].lanes, home.components));
}

bool Homes::IsMovable(Scalar scalar) const {
  return scalar.IsResult() && _graph[scalar.id].IsComputed() && !HasFixedLayout(_graph[scalar.id]);
}

bool Homes::IsIn(Scalar scalar, Register reg, std::size_t component) const {
  if (!scalar.IsResult() || scalar.negated || !_homes[scalar.id]) return false;
  return _homes[scalar.id]->reg == reg && _homes[scalar.id]->components[scalar.lane] == component;
}

/// The components that put a node's lanes where an operand wants them; nothing if it leaves a live one out.
std::optional<Swizzle> Homes::ComponentsFor(NodeId id, const Lanes& operand, Swizzle wanted) const {
  Swizzle components{};
  Mask covered = 0;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    const Scalar scalar = operand[lane];
    // The first place that wants a lane wins. For an operand of a.y, a.x with no swizzle wanted,
    // lane y goes to component x and lane x to component y.
    if (!scalar.IsResult() || scalar.id != id || Has(covered, scalar.lane)) continue;
    covered |= Bit(scalar.lane);
    components[scalar.lane] = wanted[lane];
  }
  return covered == _usages[id].lanes ? std::optional(components) : std::nullopt;
}

/// An output cannot be read back, so no lane of what is delivered may be needed twice, or with another sign.
void Homes::Deliver(const Lanes& operand, Home home, std::optional<NodeId> after) {
  for (const Scalar scalar : operand) {
    // With one reader, this operand takes all the live lanes, so ComponentsFor below must succeed.
    // If `after` is empty the last comparison is false, and there is no lower limit on the id.
    if (!IsMovable(scalar) || _homes[scalar.id] || _usages[scalar.id].readers != 1 || scalar.id < after) continue;
    const auto needsMove = [&](Scalar other) {
      return other.IsResult() && other.id == scalar.id && (other.negated || std::ranges::count(operand, other) > 1);
    };
    if (std::ranges::none_of(operand, needsMove)) {
      Settle(scalar.id, {home.reg, *ComponentsFor(scalar.id, operand, home.components)});
    }
  }
}

void Homes::Group(const Lanes& operand, Swizzle wanted) {
  std::optional<Register> host;
  for (const Scalar scalar : operand) {
    if (!host && IsMovable(scalar) && _homes[scalar.id]) host = _homes[scalar.id]->reg;
  }
  for (const Scalar scalar : operand) {
    if (!IsMovable(scalar) || _homes[scalar.id]) continue;
    const std::optional<Swizzle> components = ComponentsFor(scalar.id, operand, wanted);
    if (!components) continue;
    // If the host has x and y claimed (3) and this node wants z (4), the masks do not meet and it
    // joins. On an overlap a new temporary is started, which also hosts the nodes after it. A host
    // is a temporary, for a node delivered to an output has no other reader.
    if (!host || (_claimed[host->index] & Moved(_usages[scalar.id].lanes, *components)) != 0) host = AddTemporary();
    Settle(scalar.id, {*host, *components});
  }
}

std::optional<Register> Homes::FindHost(const Lanes& lanes) const {
  for (std::size_t first = 0; first < 4; ++first) {
    if (!lanes[first].IsResult() || !_homes[lanes[first].id]) continue;
    const Register host = _homes[lanes[first].id]->reg;
    bool fits = IsIn(lanes[first], host, first);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      // A component claimed by another value rules the host out even if that value is no longer
      // needed, because claims are not released.
      fits &= lanes[lane].IsAbsent() || IsIn(lanes[lane], host, lane) || !Has(_claimed[host.index], lane);
    }
    if (fits) return host;
  }
  return std::nullopt;
}

}  // namespace Sarnel::Headless::Hlsl
