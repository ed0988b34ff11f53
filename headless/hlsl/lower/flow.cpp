#include <algorithm>
#include <utility>

#include "headless/hlsl/lower/lowering.h"

namespace Sarnel::Headless::Hlsl {
namespace {

constexpr int MaxTurns = 1024;

/// A turn whose test is not known takes instructions, so that far fewer of those can fit any profile.
constexpr int UnknownTurnWeight = 8;

}  // namespace

void Lowering::Execute(const Statement& statement) {
  using Kind = Statement::Kind;
  const Diagnostics::Nesting nesting(_diagnostics, statement.position);
  _graph.MoveTo(statement.position);
  _graph.Spend(1);
  switch (statement.kind) {
    case Kind::Block:
      for (auto child = statement.children.begin(); child != statement.children.end() && _isReachable; ++child) {
        Execute(**child);
      }
      return;
    case Kind::Declare: {
      const Variable& variable = *statement.variable;
      return Bind(variable, variable.initializer ? Evaluate(*variable.initializer) : Unset(variable.type));
    }
    case Kind::Evaluate: Evaluate(*statement.expression); return;
    case Kind::If:
      return Branch(
          Evaluate(*statement.expression)[0], [&] { Execute(*statement.children[0]); },
          [&] { Execute(*statement.children[1]); });
    case Kind::While:
    case Kind::DoWhile: return Catch(Jump::Break, [&] { Loop(statement); });
    case Kind::Continue: return Leave(Jump::Continue);
    case Kind::Break: return Leave(Jump::Break);
    case Kind::Return:
      if (statement.expression) Write(PlaceOf(_calls.back()->result), Evaluate(*statement.expression));
      return Leave(Jump::Return);
  }
}

void Lowering::Leave(Jump jump) {
  _exits.push_back({jump, Scalar::Literal(1), _memory.ChangesSince(_targets[static_cast<std::size_t>(jump)])});
  _isReachable = false;
}

/// Runs the construct that jumps of one kind lead to the end of, and there merges them with the path that ran through.
void Lowering::Catch(Jump jump, const Action& action) {
  const Memory::Mark start = _memory.Now();
  Memory::Mark& target = _targets[static_cast<std::size_t>(jump)];
  const Memory::Mark outer = std::exchange(target, start);
  std::vector<Exit> exits = ExitsOf(action);
  target = outer;

  // A jump that goes further is not taken if an earlier one has come here.
  std::vector<Exit> caught;
  Vector isOpen(_graph, Scalar::Literal(1));
  for (Exit& exit : exits) {
    if (exit.jump == jump) {
      isOpen = Select({_graph, exit.condition}, 0, isOpen);
      caught.push_back(std::move(exit));
    } else {
      exit.condition = Select({_graph, exit.condition}, isOpen, 0)[0];
      _exits.push_back(std::move(exit));
    }
  }
  if (caught.empty()) return;

  Memory::Changes changes = _memory.Undo(start);
  for (; !caught.empty(); caught.pop_back()) {
    Exit& exit = caught.back();
    changes = _isReachable ? _memory.Merge(exit.changes, changes, Selecting(exit.condition)) : std::move(exit.changes);
    _isReachable = true;
  }
  _memory.Apply(changes);
}

/// Runs something, and hands over the jumps that it leaves pending.
std::vector<Lowering::Exit> Lowering::ExitsOf(const Action& action) {
  std::vector<Exit> outer = std::exchange(_exits, {});
  action();
  _graph.Spend(_exits.size());
  return std::exchange(_exits, std::move(outer));
}

Memory::Join Lowering::Selecting(Scalar condition) {
  return [this, condition](const Vector& a, const Vector& b) { return Select({_graph, condition}, a, b); };
}

void Lowering::Branch(Scalar condition, const Action& whenTrue, const Action& whenFalse) {
  if (condition.IsLiteral()) return condition.Is(0) ? whenFalse() : whenTrue();
  if (BranchOnRegister(condition, whenTrue, whenFalse)) return;
  Arm first = RunArm(whenTrue);
  JoinArms(std::move(first), RunArm(whenFalse), Selecting(condition));
}

/// Leaves memory as it was.
Lowering::Arm Lowering::RunArm(const Action& action) {
  const Memory::Mark start = _memory.Now();
  std::vector<Exit> exits = ExitsOf(action);
  return {std::exchange(_isReachable, true), _memory.Undo(start), std::move(exits)};
}

/// Whatever outlives an arm goes through `join`, if only against nothing: on a register, the arm may not have run.
void Lowering::JoinArms(Arm first, Arm second, const Memory::Join& join) {
  for (Arm* arm : {&first, &second}) {
    const auto against = [&](const Vector& own, Scalar other) {
      return arm == &first ? join(own, {_graph, other}) : join({_graph, other}, own);
    };
    const Memory::Join alone = [&](const Vector& own, const Vector&) { return against(own, Scalar::Unset()); };
    for (Exit& exit : arm->exits) {
      _exits.push_back({exit.jump, against({_graph, exit.condition}, Scalar::Literal(0))[0],
                        _memory.Merge(exit.changes, {}, alone)});
    }
    if (arm->isReachable && first.isReachable != second.isReachable) {
      _memory.Apply(_memory.Merge(arm->changes, {}, alone));
    }
  }
  if (first.isReachable && second.isReachable) _memory.Apply(_memory.Merge(first.changes, second.changes, join));
  _isReachable = first.isReachable || second.isReachable;
}

/// A test that is not known becomes a conditional break, so a loop unrolls if anything known comes to end it.
void Lowering::Loop(const Statement& loop) {
  if (loop.kind == Statement::Kind::DoWhile) Turn(loop);
  for (int turns = 0; _isReachable;) {
    const Scalar condition = Evaluate(*loop.expression)[0];
    if (condition.Is(0) || RepeatOnRegister(loop, condition)) return;
    if ((turns += condition.IsLiteral() ? 1 : UnknownTurnWeight) > MaxTurns) {
      _diagnostics.Fail(loop.position, Code::CannotUnroll, "the loop is not known to end soon enough to be unrolled");
    }
    Branch(
        condition, [] {}, [&] { Leave(Jump::Break); });
    Turn(loop);
  }
}

void Lowering::Turn(const Statement& loop) {
  Catch(Jump::Continue, [&] { Execute(*loop.children[0]); });
  if (_isReachable) Execute(*loop.children[1]);
}

}  // namespace Sarnel::Headless::Hlsl
