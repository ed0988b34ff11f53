#pragma once

#include "headless/hlsl/lower/memory.h"
#include "headless/hlsl/parse/syntax.h"

namespace Sarnel::Headless::Hlsl {

/// Runs the syntax tree on scalars that stand for values to come, and so builds the graph. Calls are inlined and loops
/// unrolled on the way; where a condition is not known, both arms run and memory is merged.
class Lowering {
public:
  Lowering(Diagnostics& diagnostics, Bytecode::Profile profile);

  /// The value of an expression, in literals. It is an error if it is not constant.
  static Value Fold(Diagnostics& diagnostics, Bytecode::Profile profile, const Expression& expression);

  Graph LowerShader(const Unit& unit, std::string_view entryPoint) &&;

private:
  using Slot = Memory::Slot;
  using Action = std::function<void()>;

  /// Some components in memory: a run of slots, or a few picked from one.
  struct Place {
    Slot first;
    std::uint32_t size;
    std::optional<Bytecode::Swizzle> picks{};

    Slot operator[](std::uint32_t index) const { return first + (picks ? (*picks)[index] : index); }
    Place Part(std::uint32_t offset, std::uint32_t count) const;
    Place Pick(Bytecode::Swizzle chosen, std::uint32_t count) const;
  };

  enum class Access : std::uint8_t { Read, Write };
  enum class Jump : std::uint8_t { Continue, Break, Return };

  /// A jump whose target has not been reached yet. Of those whose conditions hold, the earliest is taken.
  struct Exit {
    Jump jump;
    Scalar condition;
    Memory::Changes changes;  ///< Since the target's construct began.
  };

  /// How one arm of a branch ended.
  struct Arm {
    bool isReachable;
    Memory::Changes changes;
    std::vector<Exit> exits;
  };

  static Value Filled(const Type& type, Scalar scalar) {
    Value value(type.Size(), scalar);
    return value;
  }

  static Value Unset(const Type& type) { return Filled(type, Scalar::Unset()); }

  // places.cpp
  Place Store(const Type& type, const Value& value);
  void Bind(const Variable& variable, const Value& value);
  Place PlaceOf(const Variable& variable) const;
  Value Read(const Place& place);
  void Write(const Place& place, const Value& value);
  Place Locate(const Expression& expression, Access access);
  Place LocateVariable(const Expression& expression);
  Place LocateElement(const Expression& expression, Access access);
  std::optional<Value> IndexUniform(const Value& elements, std::uint32_t size, Scalar index);
  Value SelectElement(const Value& elements, const Type& type, Scalar index);

  // expressions.cpp
  Value Evaluate(const Expression& expression);
  Value Cast(Value value, const Type& from, const Type& to);
  Value ConvertComponents(Value value, std::span<const Base> from, const Type& to);
  Value Construct(const Expression& expression);
  Value Assign(const Expression& expression);
  Value CallIntrinsic(const Expression& call);
  std::array<Value, 3> ApplyIntrinsic(const Expression& call, const std::array<Value, 3>& values);
  void CheckEffect(const Expression& call, Scalar first);
  void Clip(Value tests);
  Value CallFunction(const Expression& call);
  Value Inline(const Function& function, std::span<const Value> arguments, Position position);

  // flow.cpp
  void Execute(const Statement& statement);
  void Leave(Jump jump);
  void Catch(Jump jump, const Action& action);
  std::vector<Exit> ExitsOf(const Action& action);
  Memory::Join Selecting(Scalar condition);
  void Branch(Scalar condition, const Action& whenTrue, const Action& whenFalse);
  Arm RunArm(const Action& action);
  void JoinArms(Arm first, Arm second, const Memory::Join& join);
  void Loop(const Statement& loop);
  void Turn(const Statement& loop);

  // static_flow.cpp
  bool BranchOnRegister(Scalar condition, const Action& whenTrue, const Action& whenFalse);
  bool RepeatOnRegister(const Statement& loop, Scalar condition);
  bool TurnCounted(const Statement& loop, bool isExact);
  Memory::Changes OpenPhis(NodeId block, const Memory::Changes& carried);
  void ClosePhis(const Memory::Changes& phis, const Memory::Changes& next);

  // entry.cpp
  Value DeclareUniform(const Variable& variable, std::string prefix);

  Diagnostics& _diagnostics;
  Graph _graph;
  Memory _memory{_graph};
  std::unordered_map<const Variable*, Slot> _slots;
  std::vector<const Function*> _calls;  ///< Those being inlined, the innermost last.
  Value _overwritten;

  /// The pixel is dropped if any of these four ends up negative.
  Place _clip;

  bool _isReachable = true;
  std::vector<Exit> _exits;
  std::array<Memory::Mark, 3> _targets{};  ///< Where the construct that catches each kind of jump began.
  unsigned _flowInstructions = 0;
  bool _isRepeating = false;
};

}  // namespace Sarnel::Headless::Hlsl
