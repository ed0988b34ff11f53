// The branches and loops that vs_2_0 runs on bool and integer registers.

#include <algorithm>
#include <utility>

#include "headless/hlsl/lower/lowering.h"

namespace Sarnel::Headless::Hlsl {
namespace {

constexpr unsigned MaxFlowInstructions = 16;

/// A condition that holds while `high` - `low` + `slack` is above zero.
struct Gap {
  Scalar low, high;
  float slack;

  bool operator==(const Gap&) const = default;
};

std::optional<Gap> GapOf(const Graph& graph, Scalar condition) {
  const Node* node = graph.SourceOf(condition);
  if (!node || !(node->Is(Opcode::Slt) || node->Is(Opcode::Sge))) return std::nullopt;
  const bool isInclusive = node->Is(Opcode::Sge);
  const Sum low = SplitSum(graph, node->operands[isInclusive][condition.lane]);
  const Sum high = SplitSum(graph, node->operands[!isInclusive][condition.lane]);
  return Gap{low.rest, high.rest, high.number - low.number + (isInclusive ? 1.0f : 0.0f)};
}

/// The node of a scalar that is a uniform's component, plain and at a fixed place; otherwise null.
const Node* PlainUniform(const Graph& graph, Scalar scalar) {
  const Node* node = graph.SourceOf(scalar);
  return node && node->kind == Node::Kind::Uniform && !node->IsIndexed() && !scalar.negated ? node : nullptr;
}

/// A register that is read must have been written, whatever it holds.
Scalar Defined(Scalar scalar) { return scalar == Scalar::Unset() ? Scalar::Literal(0) : scalar; }

/// What is the same after either arm of an if, or matters after only one and is older than both, needs no phi.
Vector JoinByPhi(Graph& graph, NodeId block, const Vector& a, const Vector& b) {
  const auto standsFor = [&](Scalar own, Scalar other) {
    return own == other || (other == Scalar::Unset() && !(own.IsResult() && own.id > block));
  };
  Vector joined = a.size < b.size ? b : a;
  Node phi{.kind = Node::Kind::Phi, .block = block};
  for (std::size_t i = 0; i < joined.size; ++i) {
    joined.lanes[i] = standsFor(a[i], b[i]) ? a[i] : standsFor(b[i], a[i]) ? b[i] : Scalar::Result(graph.Size(), i);
    phi.operands[0][i] = Defined(a[i]);
    phi.operands[1][i] = Defined(b[i]);
  }
  graph.Append(phi);
  return joined;
}

}  // namespace

/// False if the condition is no uniform bool, or if the profile has no room: the branch is then worked out in floats.
bool Lowering::BranchOnRegister(Scalar condition, const Action& whenTrue, const Action& whenFalse) {
  if (_graph.Profile() != Bytecode::Profile::Vs20 || _flowInstructions + 2 > MaxFlowInstructions) return false;
  const Sum sum = SplitSum(_graph, condition);
  const bool isInverted = sum.number == 1;
  const Scalar flag = isInverted ? -sum.rest : condition;
  const Node* source = PlainUniform(_graph, flag);
  if (!source) return false;
  const Type& type = _graph.Uniforms()[source->subject].type.Innermost();
  const std::uint32_t offset = source->offset * type.columns + flag.lane;
  if (type.base != Base::Bool || type.shape == Shape::Matrix ||
      offset >= RegisterCount(_graph.Profile(), Bytecode::RegisterFile::Boolean)) {
    return false;
  }

  _flowInstructions += 2;
  const NodeId block = _graph.OpenBlock(Opcode::If, source->subject, offset);
  Arm first = RunArm(isInverted ? whenFalse : whenTrue);
  _graph.CloseArm(Opcode::Else, block);
  Arm second = RunArm(isInverted ? whenTrue : whenFalse);
  _graph.CloseArm(Opcode::EndIf, block);
  JoinArms(std::move(first), std::move(second),
           [&](const Vector& a, const Vector& b) { return JoinByPhi(_graph, block, a, b); });
  return true;
}

/// False unless the loop has at most as many turns left as a uniform int says.
bool Lowering::RepeatOnRegister(const Statement& loop, Scalar condition) {
  if (_graph.Profile() != Bytecode::Profile::Vs20 || _isRepeating) return false;
  const std::optional<Gap> gap = GapOf(_graph, condition);
  const Node* source = gap && gap->low.Is(0) && gap->slack <= 0 ? PlainUniform(_graph, gap->high) : nullptr;
  if (!source) return false;
  const Node counter = *source;
  const std::vector<Cell> cells = LayOut(_graph.Uniforms()[counter.subject].type);
  _graph.Spend(cells.size());
  const Cell& cell = *std::ranges::find(cells, counter.offset, &Cell::offset);
  if (cell.base != Base::Int || !cell.isAlone) return false;

  // What a turn changes is found by trying one, and again with those values unknown, until nothing more changes.
  _isRepeating = true;
  const unsigned flowInstructions = _flowInstructions + 1;
  const Memory::Mark start = _memory.Now();
  for (Memory::Changes carried;;) {
    _flowInstructions = flowInstructions;
    const NodeId block = _graph.OpenBlock(Opcode::Rep, counter.subject, counter.offset);
    const Memory::Changes phis = OpenPhis(block, carried);
    _memory.Apply(phis);
    const bool isCounted = TurnCounted(loop, gap->slack == 0);
    carried = _memory.Undo(start);
    const bool isSettled = carried.size() == phis.size();
    if (isSettled) ClosePhis(phis, carried);
    _graph.CloseArm(Opcode::EndRep, block);
    if (!isSettled) continue;
    if (!isCounted) {
      _diagnostics.Fail(loop.position, Code::CannotUnroll, "a loop that a uniform counts must count in steps of one");
    }
    _memory.Apply(phis);
    _isRepeating = false;
    return true;
  }
}

/// Runs a turn, and says whether it brings the end one step nearer. Unless the register's count `isExact`, the last
/// turns must do nothing.
bool Lowering::TurnCounted(const Statement& loop, bool isExact) {
  const Memory::Mark start = _memory.Now();
  const Scalar condition = Evaluate(*loop.expression)[0];
  std::optional<Gap> expected = _memory.ChangesSince(start).empty() ? GapOf(_graph, condition) : std::nullopt;
  if (expected) --expected->slack;
  bool isCounted = false;
  const Action turn = [&] {
    if (!ExitsOf([&] { Turn(loop); }).empty()) {
      _diagnostics.Fail(loop.position, Code::CannotUnroll, "a loop that a uniform counts cannot be left early");
    }
    isCounted = expected && GapOf(_graph, Evaluate(*loop.expression)[0]) == expected;
  };
  Branch(isExact ? Scalar::Literal(1) : condition, turn, [] {});
  return isCounted;
}

Memory::Changes Lowering::OpenPhis(NodeId block, const Memory::Changes& carried) {
  return _memory.Merge(carried, {}, [&](const Vector&, Vector initial) {
    Node phi{.kind = Node::Kind::Phi, .block = block};
    for (std::size_t i = 0; i < initial.size; ++i) {
      phi.operands[0][i] = Defined(std::exchange(initial.lanes[i], Scalar::Result(_graph.Size(), i)));
    }
    _graph.Append(phi);
    return initial;
  });
}

/// Phis take their next values one after another, so a value that reads another phi is copied beforehand.
void Lowering::ClosePhis(const Memory::Changes& phis, const Memory::Changes& next) {
  for (std::size_t i = 0; i < phis.size(); ++i) {
    const Scalar phi = phis[i].value;
    Scalar value = Defined(next[i].value);
    const Node* source = _graph.SourceOf(value);
    if (source && value != phi && (source->IsIndexed() || source->block == _graph[phi.id].block)) {
      value = Copy({_graph, value})[0];
    }
    _graph[phi.id].operands[1][phi.lane] = value;
  }
}

}  // namespace Sarnel::Headless::Hlsl
