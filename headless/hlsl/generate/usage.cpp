/*
 * Works out which lanes of which nodes matter, then simplifies the graph in place. No node is
 * removed, so ids stay valid and a dead node is one whose usage has no lanes. Run marks the
 * outputs and texkills as roots, spreads the need through their operands with a worklist, clears
 * unread lanes while counting readers, and finally fuses pairs of instructions. The order matters:
 * a node may be folded into its reader only once the counts show that nothing else reads it.
 */
#include "headless/hlsl/generate/usage.h"

#include <algorithm>
#include <cmath>

namespace Sarnel::Headless::Hlsl {
namespace {

class Pruner {
public:
  Pruner(Diagnostics& diagnostics, Graph& graph) : _diagnostics(diagnostics), _graph(graph), _usages(graph.Size()) {}

  std::vector<Usage> Run() && {
    for (NodeId id = 0; id < _graph.Size(); ++id) {
      if (_graph[id].kind == Node::Kind::Output) Need(id, MaskOf(_graph[id].operands[0]));
      if (_graph[id].Is(Opcode::TexKill)) Need(id, Bit(0));
    }
    while (!_pending.empty()) {
      const NodeId id = _pending.back();
      _pending.pop_back();
      NeedOperands(id);
    }
    for (NodeId id = 0; id < _graph.Size(); ++id) {
      // An else or an end lives or dies with the node that opened its block, which a live phi
      // marks in NeedOperands.
      if (_graph[id].kind == Node::Kind::Flow) _usages[id].lanes = _usages[*_graph[id].block].lanes;
      if (_usages[id].lanes != 0) DropUnreadLanes(id);
    }
    // This is a loop of its own because a later node could still raise a reader count. Going
    // upwards lets fusions chain: a mul at 5 joins the add at 6 as a mad, which then joins the
    // saturating move at 7.
    for (NodeId id = 0; id < _graph.Size(); ++id) {
      if (_usages[id].lanes == 0) continue;
      if (_graph[id].Is(Opcode::Add)) FuseProduct(_graph[id]);
      if (_graph[id].saturates) FuseSaturation(id);
    }
    return std::move(_usages);
  }

private:
  void Need(NodeId id, Mask lanes) {
    // A node is queued again only when it gains a lane, so at most four times. This ends the walk
    // even where a loop's phi depends on itself.
    if ((lanes & ~_usages[id].lanes) == 0) return;
    _usages[id].lanes |= lanes;
    _pending.push_back(id);
  }

  // A node that is not lanewise reads its operands whole, whichever of its results are live. A
  // uniform with only y live still needs its index, which is in lane x.
  bool IsRead(NodeId id, std::size_t lane) const { return Has(_usages[id].lanes, lane) || !_graph[id].IsLanewise(); }

  void NeedOperands(NodeId id) {
    if (_graph[id].kind == Node::Kind::Phi) Need(*_graph[id].block, Bit(0));
    for (std::size_t lane = 0; lane < 4; ++lane) {
      if (!IsRead(id, lane)) continue;
      for (const Lanes& operand : _graph[id].operands) {
        const Scalar scalar = operand[lane];
        if (scalar.IsResult()) Need(scalar.id, Bit(scalar.lane));
        if (scalar == Scalar::Unset()) {
          _diagnostics.Fail(_graph.PositionOf(id), Code::Uninitialized,
                            "a variable is used before it is given a value");
        }
        if (scalar.IsLiteral() && !std::isfinite(scalar.Number())) {
          _diagnostics.Fail(_graph.PositionOf(id), Code::NotFinite, "a constant is infinite or not a number");
        }
      }
    }
  }

  /// Counts the readers of what is left as well.
  void DropUnreadLanes(NodeId id) {
    for (Lanes& operand : _graph[id].operands) {
      for (std::size_t lane = 0; lane < 4; ++lane) {
        Scalar& scalar = operand[lane];
        if (!IsRead(id, lane)) scalar = {};
        const auto sharesNode = [&](Scalar other) { return other.IsResult() && other.id == scalar.id; };
        // Only the first lane that names a node counts it, so an operand of a.x, a.x, a.y adds one
        // reader, not three.
        if (scalar.IsResult() && std::none_of(operand.data(), &scalar, sharesNode)) ++_usages[scalar.id].readers;
      }
    }
  }

  /// The operation that gives all of an operand and nothing else.
  std::optional<NodeId> SoleSource(const Lanes& operand) const {
    const std::optional<NodeId> id = CommonSource(operand);
    return id && _usages[*id].readers == 1 && _graph[*id].kind == Node::Kind::Operation ? id : std::nullopt;
  }

  /// The operands of a lanewise node, rearranged to give the lanes that `reader` takes. The node is dead afterwards.
  Operands Absorb(NodeId id, const Lanes& reader) {
    Operands operands{};
    for (std::size_t lane = 0; lane < 4; ++lane) {
      if (!reader[lane].IsResult()) continue;
      // If the reader takes p.y, p.x and p multiplies a by b, the factors become a.y, a.x and b.y,
      // b.x. Reader counts of a and b still hold, as each operand moves over as one.
      for (std::size_t i = 0; i < 3; ++i) operands[i][lane] = _graph[id].operands[i][reader[lane].lane];
    }
    _usages[id] = {};
    return operands;
  }

  void FuseProduct(Node& sum) {
    for (const std::size_t side : {1u, 0u}) {
      // These are copies, because the operands of the sum are overwritten below while both are
      // still needed.
      const Lanes product = sum.operands[side], other = sum.operands[1 - side];
      const std::optional<NodeId> id = SoleSource(product);
      if (!id || !_graph[*id].Is(Opcode::Mul) || _graph[*id].saturates) continue;
      sum.opcode = Opcode::Mad;
      sum.operands = Absorb(*id, product);
      sum.operands[2] = other;
      for (std::size_t lane = 0; lane < 4; ++lane) {
        // The sign of a product moves to its first factor alone: c - a * b becomes a mad of -a, b
        // and c. Negating both factors would cancel out.
        if (product[lane].negated) sum.operands[0][lane] = -sum.operands[0][lane];
      }
      return;
    }
  }

  void FuseSaturation(NodeId move) {
    const Lanes operand = _graph[move].operands[0];
    const std::optional<NodeId> id = SoleSource(operand);
    // Saturation applies to the result of an instruction, and clamping x and then negating it
    // differs from clamping -x: for x = 0.5 they give -0.5 and 0.
    if (!id || std::ranges::any_of(operand, &Scalar::negated)) return;
    Node source = _graph[*id];
    // An operation that is not lanewise is emitted with a single component to write, so it can
    // replace the move only if x is all that is read of it.
    if (source.Is(Opcode::Frc) || source.Is(Opcode::TexLd) || (!source.IsLanewise() && _usages[move].lanes != 1)) {
      return;
    }
    if (source.IsLanewise()) source.operands = Absorb(*id, operand);
    source.saturates = true;
    _graph[move] = source;
    _usages[*id] = {};
  }

  Diagnostics& _diagnostics;
  Graph& _graph;
  std::vector<Usage> _usages;
  std::vector<NodeId> _pending;  ///< Nodes with lanes that were newly found to be needed.
};

}  // namespace

Mask MaskOf(const Lanes& lanes) {
  Mask mask = 0;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (!lanes[lane].IsAbsent()) mask |= Bit(lane);
  }
  return mask;
}

bool AreLiterals(const Lanes& lanes) {
  return std::ranges::any_of(lanes, &Scalar::IsLiteral) && std::ranges::none_of(lanes, &Scalar::IsResult);
}

std::optional<NodeId> CommonSource(const Lanes& lanes) {
  std::optional<NodeId> id;
  for (const Scalar scalar : lanes) {
    if (scalar.IsAbsent()) continue;
    if (!scalar.IsResult() || (id && *id != scalar.id)) return std::nullopt;
    id = scalar.id;
  }
  return id;
}

std::vector<Usage> Prune(Diagnostics& diagnostics, Graph& graph) { return Pruner(diagnostics, graph).Run(); }

}  // namespace Sarnel::Headless::Hlsl
