#include "headless/hlsl/generate/allocate.h"

#include <algorithm>
#include <bitset>
#include <span>

#include "headless/hlsl/graph/graph.h"

namespace Sarnel::Headless::Hlsl {
namespace {

using namespace Bytecode;

/// A bit for each instruction after which a value must be kept.
using Lifetime = std::bitset<MaxInstructions>;

struct Interval {
  std::size_t start = MaxInstructions;
  std::size_t end = 0;

  Lifetime Bits() const { return start < end ? ~(~Lifetime() << (end - start)) << start : Lifetime(); }
};

/// Components live and die one by one, and keep their places, since a pixel shader has so few swizzles. But a value
/// of one component is always read by replication, and so can go into any gap.
struct Virtual {
  std::array<Interval, 4> intervals{};
  Mask written = 0;
  bool isPinned = false;
  bool isSampled = false;
  std::optional<std::size_t> index{};
  std::optional<std::uint8_t> component{};  ///< Where its only component has gone.
};

struct Physical {
  std::array<Lifetime, 4> busy{};

  /// The longest chain of dependent texture reads behind anything in it. A read that overwrites it adds to the chain.
  int readOrder = -1;
};

bool IsTemporary(Register reg) { return reg.file == RegisterFile::Temporary; }

bool IsIdle(const Instruction& instruction) {
  const auto& [reg, mask, saturate] = instruction.destination;
  const Source& source = instruction.sources[0];
  for (std::size_t i = 0; i < 4; ++i) {
    if (Has(mask, i) && source.swizzle[i] != i) return false;
  }
  return instruction.opcode == Opcode::Mov && source.reg == reg && !saturate && !source.negate;
}

class Allocator {
public:
  explicit Allocator(Shader& shader)
      : _instructions(shader.instructions), _physicals(RegisterCount(shader.profile, RegisterFile::Temporary)) {}

  bool Run() {
    std::size_t loopStart = 0;
    for (std::size_t at = 0; at < _instructions.size(); ++at) {
      Measure(_instructions[at], at);
      if (_instructions[at].opcode == Opcode::Rep) loopStart = at;
      if (_instructions[at].opcode == Opcode::EndRep) KeepThroughLoop(loopStart, at);
    }
    return std::ranges::all_of(_instructions, [&](Instruction& instruction) { return Rewrite(instruction); });
  }

private:
  Virtual& VirtualOf(Register reg) {
    if (reg.index >= _virtuals.size()) _virtuals.resize(reg.index + std::size_t{1});
    return _virtuals[reg.index];
  }

  void Touch(Register reg, Mask components, std::size_t start, std::size_t end) {
    if (!IsTemporary(reg)) return;
    for (std::size_t i = 0; i < 4; ++i) {
      Interval& interval = VirtualOf(reg).intervals[i];
      if (Has(components, i)) interval = {std::min(interval.start, start), std::max(interval.end, end)};
    }
  }

  void Measure(const Instruction& instruction, std::size_t at) {
    const OpcodeInfo& info = Describe(instruction.opcode);
    for (std::size_t i = 0; i < info.SourceCount(); ++i) {
      Touch(instruction.sources[i].reg, ComponentsRead(instruction, i), at, at);
    }
    const auto& [reg, mask, saturate] = instruction.destination;
    if (!info.hasDestination || !IsTemporary(reg)) return;
    Touch(reg, mask, at, instruction.opcode == Opcode::TexKill ? at : at + 1);
    Virtual& value = VirtualOf(reg);
    value.written |= mask;
    value.isPinned |= instruction.opcode == Opcode::ExpP;
    value.isSampled |= instruction.opcode == Opcode::TexLd;
  }

  /// What comes into a loop from before it is needed again in the next turn.
  void KeepThroughLoop(std::size_t start, std::size_t end) {
    for (Virtual& value : _virtuals) {
      for (Interval& interval : value.intervals) {
        if (interval.start < start && interval.end > start) interval.end = end;
      }
    }
  }

  static bool IsFree(const Physical& physical, const Virtual& value, std::optional<std::uint8_t> component) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (Has(value.written, i) && (physical.busy[component.value_or(i)] & value.intervals[i].Bits()).any()) {
        return false;
      }
    }
    return true;
  }

  /// Takes the lowest register that is free; for a texture read, the one with the shortest chain behind it. A single
  /// component goes as far towards w as it can, where vectors need room least.
  bool Assign(Virtual& value) {
    const bool isMovable = std::has_single_bit(value.written) && !value.isPinned;
    for (std::size_t index = 0; index < _physicals.size(); ++index) {
      if (value.index && !(value.isSampled && _physicals[index].readOrder < _physicals[*value.index].readOrder)) {
        continue;
      }
      if (!isMovable && IsFree(_physicals[index], value, std::nullopt)) value.index = index;
      for (std::uint8_t component = 0; isMovable && component < 4; ++component) {
        if (!IsFree(_physicals[index], value, component)) continue;
        value.index = index;
        value.component = component;
      }
    }
    for (std::size_t i = 0; i < 4 && value.index; ++i) {
      _physicals[*value.index].busy[value.component.value_or(i)] |= value.intervals[i].Bits();
    }
    return value.index.has_value();
  }

  bool Rewrite(Instruction& instruction) {
    const OpcodeInfo& info = Describe(instruction.opcode);
    const std::span<Source> sources = std::span(instruction.sources).first(info.SourceCount());
    int readOrder = -1;
    for (Source& source : sources) {
      if (!IsTemporary(source.reg)) continue;
      const Virtual& value = VirtualOf(source.reg);
      source.reg.index = static_cast<std::uint16_t>(*value.index);
      if (value.component) source.swizzle = Replicate(*value.component);
      readOrder = std::max(readOrder, _physicals[*value.index].readOrder);
    }
    Destination& destination = instruction.destination;
    if (!info.hasDestination || !IsTemporary(destination.reg)) return true;
    Virtual& value = VirtualOf(destination.reg);
    if (!value.index && !Assign(value)) return false;
    destination.reg.index = static_cast<std::uint16_t>(*value.index);
    if (value.component) {
      const auto from = static_cast<std::size_t>(std::countr_zero(destination.mask));
      destination.mask = Bit(*value.component);
      for (std::size_t i = 0; i < sources.size(); ++i) {
        if (info.sources[i] == Operand::Masked) sources[i].swizzle = Replicate(sources[i].swizzle[from]);
      }
    }
    int& order = _physicals[*value.index].readOrder;
    order = instruction.opcode == Opcode::TexLd ? std::max(order, readOrder) + 1 : std::max({order, readOrder, 0});
    return true;
  }

  std::vector<Instruction>& _instructions;
  std::vector<Physical> _physicals;
  std::vector<Virtual> _virtuals;
};

}  // namespace

bool AllocateTemporaries(Shader& shader) {
  if (!Allocator(shader).Run()) return false;
  std::erase_if(shader.instructions, IsIdle);
  return true;
}

}  // namespace Sarnel::Headless::Hlsl
