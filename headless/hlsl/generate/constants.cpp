/*
 * Gives registers to uniforms and literal numbers, and describes them for the finished shader. The
 * constructor measures how much of each uniform the graph reads, places those with named
 * registers, and fits the others around them; `RegisterOf` then looks up the result.
 * `ReadLiterals` packs numbers into float constant registers that come from the same `_files`
 * bookkeeping, so they never overlap a uniform that is read. `Definitions` has to wait for the
 * last `ReadLiterals`, which can still add numbers.
 */
#include "headless/hlsl/generate/constants.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "headless/bytecode/validate.h"

namespace Sarnel::Headless::Hlsl {
namespace {

using Bytecode::RegisterFile;
using Bytecode::RegisterSet;
using Bytecode::Swizzle;

struct SetInfo {
  RegisterFile file;
  std::string_view name;
};

/// In the order of `RegisterSet`.
constexpr SetInfo Sets[] = {{RegisterFile::Boolean, "bool"},
                            {RegisterFile::Integer, "integer"},
                            {RegisterFile::Constant, "float constant"},
                            {RegisterFile::Sampler, "sampler"}};

constexpr std::size_t IndexOf(RegisterSet set) { return static_cast<std::size_t>(set); }

// Nothing for a node that reads no uniform. The kind is tested first, since a `Uniform` node is a
// float read whatever its opcode.
std::optional<RegisterSet> SetReadBy(const Node& node) {
  if (node.kind == Node::Kind::Uniform) return RegisterSet::Float4;
  if (node.opcode == Opcode::TexLd) return RegisterSet::Sampler;
  if (node.opcode == Opcode::If) return RegisterSet::Bool;
  if (node.opcode == Opcode::Rep) return RegisterSet::Int4;
  return std::nullopt;
}

Bytecode::ConstantType TableType(const Graph& graph, const Type& type) {
  using enum Bytecode::TypeClass;
  using Bytecode::BaseType;
  // Indexed by `inner.base`, so the order has to follow that enumeration.
  constexpr BaseType Bases[] = {BaseType::Bool, BaseType::Int, BaseType::Float, BaseType::Float, BaseType::Sampler2D};
  const Type& inner = type.Innermost();
  // The element count is the whole size over the innermost one: 20 over 4 gives 5 elements.
  Bytecode::ConstantType result{Scalar,
                                Bases[static_cast<std::size_t>(inner.base)],
                                inner.rows,
                                inner.columns,
                                static_cast<std::uint16_t>(type.Size() / inner.Size()),
                                {}};
  if (inner.shape == Shape::Vector) result.typeClass = Vector;
  if (inner.shape == Shape::Matrix) result.typeClass = inner.packing == Packing::RowMajor ? MatrixRows : MatrixColumns;
  if (inner.shape == Shape::Sampler) result.typeClass = Object;
  if (inner.shape != Shape::Struct) return result;
  // The right side is built before the assignment, so `result.elements` is still the count from
  // above.
  result = {Struct, BaseType::Void, 1, static_cast<std::uint16_t>(inner.Size()), result.elements, {}};
  for (const Member& member : inner.aggregate->members) {
    // Structures within structures can double the members at each level, so a short source could
    // ask for a huge table. The charge bounds that.
    graph.Spend(8 + member.name.size());
    result.members.push_back({std::string(member.name), TableType(graph, member.type)});
  }
  return result;
}

// A boolean takes one word for each scalar, the other sets four words for each register. No
// default gives no words.
std::vector<std::uint32_t> DefaultWords(const Uniform& uniform, RegisterSet set) {
  std::vector<std::uint32_t> words;
  if (uniform.defaultValue.empty()) return words;
  if (set == RegisterSet::Bool) {
    for (const Scalar scalar : uniform.defaultValue) words.push_back(!scalar.Is(0));
    return words;
  }
  const std::vector<Cell> cells = LayOut(uniform.type);
  // The last cell has to be in the last register: at offset 2 it makes 3 registers, or 12 words.
  words.resize((cells.back().offset + std::size_t{1}) * 4);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Scalar scalar = uniform.defaultValue[i];
    std::uint32_t* first = &words[std::size_t{cells[i].offset} * 4];
    if (set == RegisterSet::Float4) {
      first[cells[i].lane] = scalar.id;
    } else {
      // An integer register is a loop's count, start and step.
      const bool fits = std::abs(scalar.Number()) < 0x1p31f;
      // Converting a float outside the range of the integer is undefined in C++, so such a number
      // becomes 0, and so does a NaN.
      first[cells[i].lane] = static_cast<std::uint32_t>(fits ? static_cast<std::int32_t>(scalar.Number()) : 0);
      // A number alone in its register is a count, and needs a step of 1 to go with the start of
      // 0: 5 in the first lane becomes 5, 0, 1, 0.
      if (cells[i].isAlone) first[2] = 1;
    }
  }
  return words;
}

/// `count` registers from `first`, as far as there are any.
std::bitset<256> Span(std::size_t first, std::size_t count) { return ~(~std::bitset<256>() << count) << first; }

}  // namespace

// Finds a swizzle the profile allows that agrees with `wanted` in the components of `mask`; the
// others may read anything. `mask` must not be empty, as its lowest bit serves as an index.
std::optional<Swizzle> FitSwizzle(Bytecode::Profile profile, Swizzle wanted, Mask mask) {
  const auto fits = [&](Swizzle swizzle) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (Has(mask, i) && swizzle[i] != wanted[i]) return false;
    }
    return IsSwizzleAllowed(profile, swizzle);
  };
  const Swizzle replicated = Bytecode::Replicate(wanted[static_cast<std::size_t>(std::countr_zero(mask))]);
  if (fits(replicated)) return replicated;
  if (fits(Bytecode::NoSwizzle)) return Bytecode::NoSwizzle;
  if (fits(wanted)) return wanted;
  // All that a pixel shader has besides are permutations.
  for (Swizzle swizzle = Bytecode::NoSwizzle; std::next_permutation(swizzle.begin(), swizzle.end());) {
    // From the sorted identity, `next_permutation` goes through the other 23 orders and then
    // stops.
    if (fits(swizzle)) return swizzle;
  }
  return std::nullopt;
}

Constants::Constants(Diagnostics& diagnostics, const Graph& graph, const std::vector<Usage>& usages)
    : _diagnostics(diagnostics), _graph(graph), _ranges(graph.Uniforms().size()) {
  for (NodeId id = 0; id < graph.Size(); ++id) {
    const Node& node = graph[id];
    const std::optional<RegisterSet> set = SetReadBy(node);
    // A node of which no lane is used must not claim registers.
    if (!set || usages[id].lanes == 0) continue;
    std::uint32_t& count = _ranges[node.subject][IndexOf(*set)].count;
    // Counts from the uniform's start to the last register that can be read: an offset of 2 with a
    // reach of 3 needs 6. Unread registers at the end are left to others.
    count = std::max(count, node.offset + node.reach + 1);
  }
  const std::vector<Uniform>& uniforms = graph.Uniforms();
  // Named registers are settled for the whole set first, so that no uniform without a name takes
  // one of them.
  for (std::size_t set = 0; set < _files.size(); ++set) {
    for (std::size_t i = 0; i < uniforms.size(); ++i) {
      if (uniforms[i].bindings[set]) PlaceNamed(uniforms[i], set, _ranges[i][set]);
    }
    for (std::size_t i = 0; i < uniforms.size(); ++i) {
      Range& range = _ranges[i][set];
      if (!uniforms[i].bindings[set] && range.count != 0) range.first = Take(set, range.count, uniforms[i].position);
    }
  }
}

void Constants::PlaceNamed(const Uniform& uniform, std::size_t set, Range& range) {
  File& file = _files[set];
  range.first = *uniform.bindings[set];
  const bool isBool = set == IndexOf(RegisterSet::Bool);
  // Marks the full declared extent, even of a uniform that is not read. `Take` avoids these while
  // it can, but only registers that are read count as taken.
  file.named |= Span(range.first, isBool ? uniform.type.Size() : LayOut(uniform.type).back().offset + 1);
  if (range.count == 0) return;
  const Registers wanted = Span(range.first, range.count);
  // The sum is made in 64 bits, since a very large named register would wrap around in 32.
  if (std::uint64_t{range.first} + range.count > RegisterCount(_graph.Profile(), Sets[set].file) ||
      (file.taken & wanted).any()) {
    _diagnostics.Fail(uniform.position, Code::OutOfRegisters,
                      "the registers named for " + Quoted(uniform.name) + " are taken, or are not in this profile");
  }
  file.taken |= wanted;
}

std::uint32_t Constants::Take(std::size_t set, std::uint32_t count, Position position) {
  File& file = _files[set];
  const unsigned limit = RegisterCount(_graph.Profile(), Sets[set].file);
  // The second round gives up the named registers that nothing reads, rather than fail while they
  // are free.
  for (const Registers& avoided : {file.taken | file.named, file.taken}) {
    std::uint32_t first = 0;
    for (std::uint32_t end = 0; end < limit;) {
      // The candidates run from `first` up to `end`, and a register in use moves `first` past
      // itself. With 0 and 2 in use and a `count` of 2, the answer is 3. `count` must not be 0.
      if (avoided[end++]) first = end;
      if (end - first != count) continue;
      file.taken |= Span(first, count);
      return first;
    }
  }
  _diagnostics.Fail(
      position, Code::OutOfRegisters,
      "the shader needs more than " + std::to_string(limit) + ' ' + std::string(Sets[set].name) + " registers");
}

// Only for a node that `SetReadBy` knows and whose lanes are used, as the others were given no
// room.
Bytecode::Register Constants::RegisterOf(const Node& node) const {
  const std::size_t set = IndexOf(*SetReadBy(node));
  return {Sets[set].file, static_cast<std::uint16_t>(_ranges[node.subject][set].first + node.offset)};
}

/// Tries each number where the register has it already, or else in a free component; then each in its own component.
std::optional<Swizzle> Constants::Fit(Lanes& pool, const Lanes& literals) const {
  for (const bool isInPlace : {false, true}) {
    // A copy, so that a failed try leaves the pool as it was.
    Lanes values = pool;
    Swizzle wanted{};
    bool fits = true;
    for (std::size_t i = 0; i < 4 && fits; ++i) {
      if (literals[i].IsAbsent()) continue;
      // Numbers placed earlier in this loop are found too, so a repeated one takes a single
      // component. In an empty register 0.5, 1, 0.5, 1 becomes x, y, x, y; if the profile has no
      // such swizzle, the second try stores all four in place.
      auto found = isInPlace ? values.begin() + i : std::ranges::find(values, literals[i]);
      if (found == values.end()) found = std::ranges::find_if(values, &Scalar::IsAbsent);
      fits = found != values.end() && (found->IsAbsent() || *found == literals[i]);
      if (fits) *found = literals[i];
      wanted[i] = static_cast<std::uint8_t>(found - values.begin());
    }
    if (const auto swizzle = fits ? FitSwizzle(_graph.Profile(), wanted, MaskOf(literals)) : std::nullopt) {
      pool = values;
      return swizzle;
    }
  }
  return std::nullopt;
}

/// A register that has all the numbers is best, then one with room for them, and then a new one.
bool Constants::ReadTogether(const Operands& operands, Sources& sources) {
  // Places the operands one after another in the same copy, so each sees the numbers of those
  // before it. Also writes the swizzles, even in a trial that fails.
  const auto fill = [&](Lanes values) -> std::optional<Lanes> {
    for (std::size_t i = 0; i < operands.size(); ++i) {
      if (!AreLiterals(operands[i])) continue;
      const std::optional<Swizzle> swizzle = Fit(values, operands[i]);
      if (!swizzle) return std::nullopt;
      sources[i].swizzle = *swizzle;
    }
    return values;
  };
  // Equal values mean that nothing had to be added.
  auto pool = std::ranges::find_if(_pools, [&](const Pool& other) { return fill(other.values) == other.values; });
  if (pool == _pools.end()) {
    pool = std::ranges::find_if(_pools, [&](const Pool& other) { return fill(other.values).has_value(); });
  }
  if (pool == _pools.end()) {
    // Tried before `Take`, so that operands that cannot share a register do not use one up.
    if (!fill({})) return false;
    const auto index = static_cast<std::uint16_t>(Take(IndexOf(RegisterSet::Float4), 1, {}));
    pool = _pools.insert(pool, Pool{{RegisterFile::Constant, index}});
  }
  // The trials filled copies; this stores the numbers. It cannot fail, having just succeeded with
  // the same values.
  pool->values = *fill(pool->values);
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (AreLiterals(operands[i])) sources[i].reg = pool->reg;
  }
  return true;
}

// Operands that cannot share a register are read one by one, perhaps from different ones. One
// operand alone fits an empty register unswizzled, so this recurses only once.
void Constants::ReadLiterals(const Operands& operands, Sources& sources) {
  if (std::ranges::none_of(operands, AreLiterals) || ReadTogether(operands, sources)) return;
  for (std::size_t i = 0; i < operands.size(); ++i) {
    Operands alone{};
    alone[i] = operands[i];
    ReadLiterals(alone, sources);
  }
}

std::vector<Bytecode::Definition> Constants::Definitions() const {
  std::vector<Bytecode::Definition> definitions;
  definitions.reserve(_pools.size());
  for (const auto& [reg, values] : _pools) {
    definitions.push_back({reg, {values[0].id, values[1].id, values[2].id, values[3].id}});
  }
  return definitions;
}

std::vector<Bytecode::Constant> Constants::Table() const {
  std::vector<Bytecode::Constant> table;
  for (std::size_t i = 0; i < _ranges.size(); ++i) {
    const Uniform& uniform = _graph.Uniforms()[i];
    for (const RegisterSet set : {RegisterSet::Bool, RegisterSet::Int4, RegisterSet::Float4, RegisterSet::Sampler}) {
      const auto [first, count] = _ranges[i][IndexOf(set)];
      // A uniform that is read through two sets, such as a number that is also a loop count, gets
      // an entry for each; one that is not read gets none.
      if (count == 0) continue;
      table.push_back({uniform.name, TableType(_graph, uniform.type), set, static_cast<std::uint16_t>(first),
                       static_cast<std::uint16_t>(count), DefaultWords(uniform, set)});
    }
  }
  // The set decides between entries of the same name. `std::tie` compares the names without
  // copying them.
  const auto order = [](const Bytecode::Constant& constant) { return std::tie(constant.name, constant.set); };
  std::ranges::sort(table, {}, order);
  return table;
}

}  // namespace Sarnel::Headless::Hlsl
