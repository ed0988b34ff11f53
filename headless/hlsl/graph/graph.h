#pragma once

#include <array>
#include <bit>
#include <unordered_map>
#include <vector>

#include "headless/bytecode/shader.h"
#include "headless/hlsl/diagnostics.h"
#include "headless/hlsl/types.h"

// The intermediate form. A node computes up to four lanes, once, and each lane of each operand names its own source.
// So swizzles, write masks, constructors, structures and variables leave no trace: they only rearrange scalars. Nodes
// stand in the order in which they run.

namespace Sarnel::Headless::Hlsl {

using Bytecode::Bit;
using Bytecode::Has;
using Bytecode::Mask;
using Bytecode::Opcode;
using NodeId = std::uint32_t;

/// One component of a value. A bool is 0 or 1, and an int is a whole float.
struct Scalar {
  enum class Kind : std::uint8_t { Absent, Unset, Literal, Result };

  std::uint32_t id = 0;  ///< A result's node, or a literal's bits.
  Kind kind = Kind::Absent;
  std::uint8_t lane = 0;
  bool negated = false;

  /// What a variable holds before it is given a value.
  static constexpr Scalar Unset() { return {0, Kind::Unset}; }

  /// There is no negative zero.
  static constexpr Scalar Literal(float value) { return {std::bit_cast<std::uint32_t>(value + 0.0f), Kind::Literal}; }

  static constexpr Scalar Result(NodeId node, std::size_t lane) { return {node, Kind::Result, std::uint8_t(lane)}; }

  bool IsAbsent() const { return kind == Kind::Absent; }
  bool IsLiteral() const { return kind == Kind::Literal; }
  bool IsResult() const { return kind == Kind::Result; }
  bool Is(float value) const { return *this == Literal(value); }
  float Number() const { return std::bit_cast<float>(id); }

  Scalar operator-() const { return IsLiteral() ? Literal(-Number()) : Scalar{id, kind, lane, IsResult() && !negated}; }
  bool operator==(const Scalar&) const = default;
};

using Lanes = std::array<Scalar, 4>;
using Operands = std::array<Lanes, 3>;

/// The components of a value of any type.
using Value = std::vector<Scalar>;

struct Node {
  enum class Kind : std::uint8_t {
    Operation,  ///< `opcode` on `operands`. For texld, `subject` and `offset` name the sampler.
    Uniform,    ///< Register `offset` of the uniform `subject`. A first operand is added to that at run time.
    Input,      ///< The input with the usage `subject` and the usage index `offset`.
    Output,     ///< Writes its operand to `target`.
    Flow,       ///< if, else, endif, rep or endrep. `subject` and `offset` name the register that if and rep read.
    Phi,        ///< Its first operand after the first arm, or before the first turn, of `block`; else its second.
  };

  Kind kind = Kind::Operation;
  Opcode opcode = Opcode::Nop;
  Operands operands{};
  std::uint32_t subject = 0;
  std::uint32_t offset = 0;
  std::uint32_t reach = 0;        ///< How far beyond `offset` a uniform's run-time index may go.
  std::optional<NodeId> block{};  ///< The if or rep that a flow node or a phi belongs to.
  Bytecode::Register target{};
  Bytecode::Lookup lookup = Bytecode::Lookup::Plain;
  bool saturates = false;

  bool Is(Opcode other) const { return kind == Kind::Operation && opcode == other; }
  bool IsComputed() const { return kind == Kind::Operation || kind == Kind::Phi; }
  bool IsIndexed() const { return kind == Kind::Uniform && operands[0][0].IsResult(); }

  /// Whether each lane comes from the same lane of the operands, and from no other.
  bool IsLanewise() const;

  bool operator==(const Node&) const = default;
};

/// The register that the source asks for in each `Bytecode::RegisterSet`.
using Bindings = std::array<std::optional<std::uint32_t>, 4>;

struct Uniform {
  std::string name;
  Type type;
  Position position;
  Bindings bindings;
  Value defaultValue;  ///< Literals; empty for none.
};

/// Where a component of a uniform lies, from its first float register.
struct Cell {
  std::uint32_t offset;
  std::uint8_t lane;
  Base base;
  bool isAlone;  ///< No other component shares its register.
};

std::vector<Cell> LayOut(const Type& type);

class Graph {
public:
  Graph(Diagnostics& diagnostics, Bytecode::Profile profile) : _diagnostics(diagnostics), _profile(profile) {}

  Bytecode::Profile Profile() const { return _profile; }
  bool IsPixel() const { return Bytecode::IsPixel(_profile); }

  NodeId Size() const { return static_cast<NodeId>(_entries.size()); }
  Node& operator[](NodeId id) { return _entries[id].node; }
  const Node& operator[](NodeId id) const { return _entries[id].node; }
  Position PositionOf(NodeId id) const { return _entries[id].position; }

  /// The node that gives a scalar; null if it is no result.
  const Node* SourceOf(Scalar scalar) const { return scalar.IsResult() ? &(*this)[scalar.id] : nullptr; }

  /// A magnitude that a scalar does not exceed while inputs and uniforms are finite. It may be infinite.
  float BoundOf(Scalar scalar) const;

  /// Sets the position of the nodes that follow.
  void MoveTo(Position position) { _position = position; }

  /// Accounts for work at that position.
  void Spend(std::size_t steps) const { _diagnostics.Spend(_position, steps); }

  NodeId Append(const Node& node);

  /// Appends a node, unless an equal one is sure to have run already.
  NodeId Share(const Node& node);

  /// Begins an if or a rep on a register of a uniform.
  NodeId OpenBlock(Opcode opcode, std::uint32_t uniform, std::uint32_t offset);

  /// Appends an else, an endif or an endrep. What the block has computed is not shared from here on.
  void CloseArm(Opcode opcode, NodeId block);

  std::uint32_t AddUniform(Uniform uniform);
  const std::vector<Uniform>& Uniforms() const { return _uniforms; }

private:
  struct Entry {
    Node node;
    Position position;
    float bound;
    bool isHidden = false;
  };

  float BoundOf(const Node& node) const;

  Diagnostics& _diagnostics;
  Bytecode::Profile _profile;
  Position _position;
  std::vector<Entry> _entries;
  std::unordered_map<std::uint64_t, NodeId> _latestByHash;
  std::vector<Uniform> _uniforms;
};

}  // namespace Sarnel::Headless::Hlsl
