/*
 * Works out which components of a source register an instruction really reads, first as the
 * operation sees them and then traced back through the swizzle.
 */
#include "headless/bytecode/shader.h"

namespace Sarnel::Headless::Bytecode {
namespace {

constexpr Mask X = 1, Y = 2, Z = 4, W = 8;

/// The components of an operand that an instruction uses, as it sees them after the swizzle.
Mask ComponentsUsed(const Instruction& instruction, std::size_t source) {
  const Mask written = instruction.destination.mask;
  switch (instruction.opcode) {
    case Opcode::Lit: return X | Y | W;
    // The result is (1, a.y * b.y, a.z, b.w), so each source matters in two components, and only
    // where they are written.
    case Opcode::Dst: return written & (source == 0 ? Y | Z : Y | W);
    // The length is taken from x, y and z whatever is written; w is read only to be scaled.
    case Opcode::Nrm: return written | X | Y | Z;
    case Opcode::TexLd: return source != 0 ? 0 : instruction.lookup == Lookup::Plain ? X | Y : X | Y | W;
    default: break;
  }
  switch (Describe(instruction.opcode).sources[source]) {
    case Operand::Masked: return written;
    case Operand::Scalar: return X;
    case Operand::Two: return X | Y;
    case Operand::Three: return X | Y | Z;
    case Operand::Four: return AllComponents;
    default: return 0;
  }
}

}  // namespace

Mask ComponentsRead(const Instruction& instruction, std::size_t source) {
  const Mask used = ComponentsUsed(instruction, source);
  unsigned read = 0;
  // With x and y used and the swizzle wwww, both bits land on bit 3, and the result is 8.
  for (std::size_t i = 0; i < 4; ++i) read |= (used >> i & 1u) << instruction.sources[source].swizzle[i];
  return static_cast<Mask>(read);
}

}  // namespace Sarnel::Headless::Bytecode
