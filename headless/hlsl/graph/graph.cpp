/*
 * Builds a graph by appending nodes, whose ids are their positions, and stores with each a bound
 * on its magnitude derived from the bounds of its operands. Share returns an equal earlier node
 * where it can, but not one that CloseArm has hidden at the end of an arm, since that value may
 * not have been computed on the path that follows. LayOut stands apart and maps the elements of a
 * type to registers and components.
 */
#include "headless/hlsl/graph/graph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Sarnel::Headless::Hlsl {
namespace {

constexpr std::size_t NodeCost = 8;
constexpr float Infinity = std::numeric_limits<float>::infinity();

std::uint64_t Hash(const Node& node) {
  std::uint64_t hash = static_cast<std::uint64_t>(node.opcode) << 8 | static_cast<std::uint64_t>(node.kind);
  const auto mix = [&](std::uint64_t word) { hash = std::rotl(hash * 0x9E3779B97F4A7C15, 23) ^ word; };
  mix(std::uint64_t{node.subject} << 32 | node.offset);
  for (const Lanes& operand : node.operands) {
    for (const Scalar& scalar : operand) mix((std::uint64_t{scalar.id} * 4 + scalar.lane) * 2 + scalar.negated);
  }
  return hash;
}

}  // namespace

bool Node::IsLanewise() const {
  constexpr Opcode Across[] = {Opcode::Dp3, Opcode::Dp4, Opcode::ExpP, Opcode::TexLd, Opcode::TexKill};
  return kind != Kind::Uniform && std::ranges::count(Across, opcode) == 0;
}

std::vector<Cell> LayOut(const Type& type) {
  std::vector<Cell> cells;
  cells.reserve(type.Size());
  std::uint32_t first = 0;
  ForEachLeaf(type, [&](const Type& leaf) {
    const bool byColumns = leaf.packing == Packing::ColumnMajor;
    for (std::uint8_t row = 0; row < leaf.rows; ++row) {
      for (std::uint8_t column = 0; column < leaf.columns; ++column) {
        // Cells are listed row by row under either packing. In a column-major leaf of 4 rows and 3
        // columns, row 1 of column 2 is component 1 of the third register, and the leaf takes 3
        // registers.
        cells.push_back({first + (byColumns ? column : row), byColumns ? row : column, leaf.base, leaf.Size() == 1});
      }
    }
    first += byColumns ? leaf.columns : leaf.rows;
  });
  return cells;
}

float Graph::BoundOf(Scalar scalar) const {
  if (scalar.IsResult()) return _entries[scalar.id].bound;
  return std::isnan(scalar.Number()) ? Infinity : std::abs(scalar.Number());
}

float Graph::BoundOf(const Node& node) const {
  // Such a value counts as finite but of unknown size: multiplied by a bound of 1 it stays finite,
  // while added to itself it overflows to infinity.
  if (!node.IsComputed()) return std::numeric_limits<float>::max();
  // Starting from 1 keeps each bound at 1 or more, so it also holds for a result that is
  // saturated.
  std::array bounds{1.0f, 1.0f};
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    for (const Scalar scalar : node.operands[i]) bounds[i] = std::max(bounds[i], BoundOf(scalar));
  }
  if (node.kind == Node::Kind::Phi && (*this)[*node.block].opcode == Opcode::If) return std::max(bounds[0], bounds[1]);
  switch (node.opcode) {
    case Opcode::Slt:
    case Opcode::Sge: return 1;
    case Opcode::Add: return bounds[0] + bounds[1];
    case Opcode::Mul: return bounds[0] * bounds[1];
    case Opcode::Min:
    case Opcode::Max: return std::max(bounds[0], bounds[1]);
    default: return Infinity;
  }
}

NodeId Graph::Append(const Node& node) {
  Spend(NodeCost);
  _entries.push_back({node, _position, BoundOf(node)});
  return Size() - 1;
}

NodeId Graph::Share(const Node& node) {
  const auto [found, isNew] = _latestByHash.try_emplace(Hash(node));
  NodeId& id = found->second;
  // Different nodes can have the same hash, so the nodes themselves are compared. The newest one
  // then takes over the entry.
  if (isNew || _entries[id].isHidden || _entries[id].node != node) id = Append(node);
  return id;
}

NodeId Graph::OpenBlock(Opcode opcode, std::uint32_t uniform, std::uint32_t offset) {
  // Size() is the id that this node is about to get, so the opener names itself as its block.
  return Append({.kind = Node::Kind::Flow, .opcode = opcode, .subject = uniform, .offset = offset, .block = Size()});
}

void Graph::CloseArm(Opcode opcode, NodeId block) {
  for (NodeId id = block; id < Size(); ++id) _entries[id].isHidden = true;
  Append({.kind = Node::Kind::Flow, .opcode = opcode, .block = block});
}

std::uint32_t Graph::AddUniform(Uniform uniform) {
  _uniforms.push_back(std::move(uniform));
  return static_cast<std::uint32_t>(_uniforms.size() - 1);
}

}  // namespace Sarnel::Headless::Hlsl
