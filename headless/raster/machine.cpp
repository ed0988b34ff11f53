/*
 * Interprets a shader over a batch of lane groups. `Load` must come before `Run`, which starts
 * `RunBlock` at the first instruction. `RunBlock` follows branches, loops and calls by recursion
 * and leaves arithmetic and texture lookups to `Execute`, which fetches the sources, computes and
 * writes the destination register. Registers are not cleared between runs, so a shader reads
 * whatever was put into them beforehand. The scratch batches are shared by all instructions and
 * hold a value only until the next one executes.
 */
#include "headless/raster/machine.h"

#include <algorithm>

namespace Sarnel::Headless::Raster {
namespace {

using Bytecode::Has;
using Bytecode::Instruction;
using Bytecode::Opcode;
using Bytecode::RegisterFile;
using Bytecode::Relative;

constexpr Bytecode::Register AddressRegister{RegisterFile::Address, 0};
constexpr std::int32_t MaxIterations = 255;

// An else neither opens nor closes a block, so it leaves the nesting depth in `SkipBlock`
// unchanged.
constexpr bool OpensBlock(Opcode opcode) {
  return opcode == Opcode::If || opcode == Opcode::Loop || opcode == Opcode::Rep;
}

constexpr bool ClosesBlock(Opcode opcode) {
  return opcode == Opcode::EndIf || opcode == Opcode::EndLoop || opcode == Opcode::EndRep;
}

}  // namespace

// Lays the register files end to end in one vector: if a file with 16 registers starts at 0, the
// next starts at 16. Constants and integers take no room, as they are read from `_constants`, so
// `operator[]` must not be used for them.
Machine::Machine(Bytecode::Profile profile) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < _firstOfFile.size(); ++i) {
    const auto file = static_cast<RegisterFile>(i);
    _firstOfFile[i] = count;
    if (file != RegisterFile::Constant && file != RegisterFile::Integer) count += RegisterCount(profile, file);
  }
  _registers.resize(count);
}

// Definitions inside the shader are laid over the program's constants, so they win where both set
// a register. The shader is kept by pointer and must outlive the runs.
void Machine::Load(const Program& program, const Samplers* samplers) {
  _shader = program.shader;
  _samplers = samplers;
  _constants = program.constants;
  for (const auto& [reg, bits] : _shader->definitions) {
    switch (reg.file) {
      case RegisterFile::Boolean: _constants.booleans[reg.index] = bits[0] != 0; break;
      case RegisterFile::Integer: std::memcpy(&_constants.integers[reg.index], &bits, sizeof bits); break;
      default: std::memcpy(&_constants.floats[reg.index], &bits, sizeof bits);
    }
  }
}

void Machine::Run(std::size_t groupCount) {
  _groupCount = groupCount;
  _killed = {};
  RunBlock(_shader->instructions.begin());
}

/// Runs up to the instruction that ends the block, the branch or the routine, and gives its place.
Machine::Place Machine::RunBlock(Place place) {
  for (; place != _shader->instructions.end(); ++place) {
    const auto& sources = place->sources;
    switch (place->opcode) {
      case Opcode::If: {
        const bool isTrue = IsTrue(sources[0]);
        // Both calls stop at the block's own else or endif. A true condition runs the first branch
        // and skips the second, a false one does the reverse, and `place` ends on the endif, which
        // the loop then steps over.
        place = isTrue ? RunBlock(place + 1) : SkipBlock(place + 1);
        if (place->opcode == Opcode::Else) place = isTrue ? SkipBlock(place + 1) : RunBlock(place + 1);
        break;
      }
      case Opcode::Loop:
      case Opcode::Rep: place = RunLoop(place); break;
      case Opcode::CallNz:
        if (!IsTrue(sources[1])) break;
        [[fallthrough]];
      case Opcode::Call: Call(sources[0].reg); break;
      case Opcode::Else:
      case Opcode::EndIf:
      case Opcode::EndLoop:
      case Opcode::EndRep:
      case Opcode::Ret:
      // A label begins another routine, so reaching one ends the code before it, just as ret does.
      case Opcode::Label: return place;
      case Opcode::Nop: break;
      case Opcode::TexKill: Kill(place->destination); break;
      default: Execute(*place);
    }
  }
  return place;
}

/// The place of the instruction that ends the block or the branch.
Machine::Place Machine::SkipBlock(Place place) const {
  // Nested blocks raise the depth, so their else and end are passed over: in if, if, else, endif,
  // else, a search begun after the first if stops at the last else. There is no check for the end
  // of the list, so blocks must be balanced.
  for (int depth = 0;; ++place) {
    if (depth == 0 && (ClosesBlock(place->opcode) || place->opcode == Opcode::Else)) return place;
    depth += int{OpensBlock(place->opcode)} - int{ClosesBlock(place->opcode)};
  }
}

// Loop names its integer register in the second source, rep in the first. The values (3, 10, 2)
// give three passes with the counter at 10, 12 and 14. A count of zero or less gives none, which
// is why the end is found by `SkipBlock` and not taken from the last pass.
Machine::Place Machine::RunLoop(Place loop) {
  const bool hasCounter = loop->opcode == Opcode::Loop;
  const auto [count, start, step, unused] = _constants.integers[loop->sources[hasCounter ? 1 : 0].reg.index];
  for (std::int64_t i = 0; i < std::min(count, MaxIterations); ++i) {
    if (hasCounter) _loopCounter = start + i * step;
    RunBlock(loop + 1);
  }
  return SkipBlock(loop + 1);
}

// The label must exist, since the search result is used unchecked. The routine runs on this
// machine's registers, so caller and callee share them.
void Machine::Call(Bytecode::Register label) {
  const auto isLabel = [label](const Instruction& instruction) {
    return instruction.opcode == Opcode::Label && instruction.sources[0].reg == label;
  };
  RunBlock(std::ranges::find_if(_shader->instructions, isLabel) + 1);
}

bool Machine::IsTrue(const Bytecode::Source& condition) const {
  return (_constants.booleans[condition.reg.index] != 0) != condition.negate;
}

void Machine::Execute(const Instruction& instruction) {
  const Bytecode::OpcodeInfo& info = Describe(instruction.opcode);
  if (info.matrixRows != 0) return MultiplyByMatrix(instruction);

  const auto [reg, mask, saturates] = instruction.destination;
  Batch& destination = (*this)[reg];
  Operands operands{.inputs{}, .outputs{}, .groupCount = _groupCount};
  // Components outside the write mask are still computed, but land in `_discarded`, so `Compute`
  // needs no knowledge of masks.
  for (std::size_t i = 0; i < 4; ++i) operands.outputs[i] = Has(mask, i) ? destination.data() : _discarded.data();

  if (instruction.opcode == Opcode::TexLd) {
    operands.inputs[0] = Sample(instruction);
    // The lookup's result goes through a mov, so that the sampler's swizzle and the write mask
    // apply to it.
    Compute(Opcode::Mov, _shader->profile, operands);
  } else {
    // Each source has its own scratch batch, so that two constants in one instruction do not
    // overwrite each other.
    for (std::size_t i = 0; i < info.SourceCount(); ++i)
      operands.inputs[i] = Fetch(instruction.sources[i], _scratch[i]);
    Compute(instruction.opcode, _shader->profile, operands);
  }

  for (std::size_t i = 0; saturates && i < 4; ++i) {
    for (std::size_t group = 0; group < _groupCount; ++group) {
      Float4& component = operands.outputs[i][group][i];
      component = Saturate(component);
    }
  }
}

/// Each row of the matrix gives one component, by a dot product.
void Machine::MultiplyByMatrix(const Instruction& instruction) {
  const Bytecode::OpcodeInfo& info = Describe(instruction.opcode);
  Instruction dot = instruction;
  dot.opcode = info.sources[0] == Bytecode::Operand::Four ? Opcode::Dp4 : Opcode::Dp3;
  // Row n uses the register n places after the second source and writes component n alone. With c4
  // as the matrix, three rows read c4, c5 and c6 into x, y and z.
  for (int row = 0; row < info.matrixRows; ++row, ++dot.sources[1].reg.index) {
    dot.destination.mask = instruction.destination.mask & static_cast<Bytecode::Mask>(1 << row);
    Execute(dot);
  }
}

Input Machine::Sample(const Instruction& instruction) {
  const Input coordinates = Fetch(instruction.sources[0], _scratch[0]);
  Batch& lookups = _scratch[1];
  const bool isProjected = instruction.lookup == Bytecode::Lookup::Projected;
  for (std::size_t group = 0; group < _groupCount; ++group) {
    const Vector coordinate = coordinates[group];
    // Projection divides by w: (2, 4, 0, 2) becomes (1, 2, 0, 1). The results go to the second
    // scratch batch, because the first may hold the coordinates, and the sampler then replaces
    // them in place.
    lookups[group] = isProjected ? coordinate * (1 / coordinate[W]) : coordinate;
  }
  const Bytecode::Source& sampler = instruction.sources[1];
  (*_samplers)[sampler.reg.index].Sample(Active(lookups), instruction.lookup == Bytecode::Lookup::Biased,
                                         lookups.data());
  return {lookups.data(), sampler.swizzle};
}

void Machine::Kill(const Bytecode::Destination& operand) {
  const Batch& values = (*this)[operand.reg];
  for (std::size_t i = 0; i < 4; ++i) {
    if (!Has(operand.mask, i)) continue;
    // One negative component is enough to discard a lane, and repeated texkills add up. Zero and
    // values that are not numbers do not discard. Killed lanes go on executing.
    for (std::size_t group = 0; group < _groupCount; ++group) _killed[group] |= values[group][i] < 0;
  }
}

// Gives a view of the register itself where possible, and fills `scratch` only for constants and
// negated values. The swizzle is passed along, not applied.
Input Machine::Fetch(const Bytecode::Source& source, Batch& scratch) {
  const bool isConstant = source.reg.file == RegisterFile::Constant;
  if (isConstant) FetchConstant(source, scratch);
  Batch& values = isConstant ? scratch : (*this)[source.reg];
  if (!source.negate) return {values.data(), source.swizzle};
  // The result goes to scratch even for a register, whose own value must stay as it is.
  std::ranges::transform(Active(values), scratch.begin(), [](const Vector& value) { return value * Splat(-1.0f); });
  return {scratch.data(), source.swizzle};
}

/// A relative index that lands outside the constants reads zeros.
void Machine::FetchConstant(const Bytecode::Source& source, Batch& values) {
  const auto constant = [&](std::int64_t offset) {
    // A negative sum becomes a huge unsigned number, so one comparison catches both ends: c2 with
    // offset -3 reads zeros.
    const auto index = static_cast<std::uint64_t>(source.reg.index + offset);
    return index < _constants.floats.size() ? std::bit_cast<Float4>(_constants.floats[index]) : Float4{};
  };
  // These offsets are the same for all lanes, so one constant serves the whole batch.
  if (source.relative == Relative::None || source.relative == Relative::LoopCounter) {
    std::ranges::fill(Active(values), Broadcast(constant(source.relative == Relative::None ? 0 : _loopCounter)));
    return;
  }
  const Batch& addresses = (*this)[AddressRegister];
  for (std::size_t group = 0; group < _groupCount; ++group) {
    // vs_1_1's mov leaves a fraction in the address, to be rounded down; vs_2_0's mova has rounded to nearest.
    const Int4 offsets =
        RoundDown(Clamp(addresses[group][static_cast<std::size_t>(source.relative)], -0x1p16f, 0x1p16f));
    // Each lane may pick a different constant. That gives one row per lane, which the
    // transposition turns into one vector per component. The clamp before it keeps the conversion
    // to integers in range, even for a value that is not a number.
    values[group] = Transpose({constant(offsets[0]), constant(offsets[1]), constant(offsets[2]), constant(offsets[3])});
  }
}

}  // namespace Sarnel::Headless::Raster
