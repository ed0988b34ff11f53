#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "headless/bytecode/profile.h"

namespace Sarnel::Headless::Bytecode {

/// The instructions of vs_1_1, vs_2_0 and ps_2_0, numbered as in the tokens.
enum class Opcode : std::uint16_t {
  // clang-format off
  Nop = 0, Mov, Add, Sub, Mad, Mul, Rcp, Rsq, Dp3, Dp4, Min, Max, Slt, Sge, Exp, Log, Lit, Dst, Lrp, Frc,
  M4x4 = 20, M4x3, M3x4, M3x3, M3x2, Call, CallNz, Loop, Ret, EndLoop, Label,
  Pow = 32, Crs, Sgn, Abs, Nrm, SinCos, Rep, EndRep, If,
  Else = 42, EndIf,
  Mova = 46,
  TexKill = 65, TexLd,
  ExpP = 78, LogP,
  Cmp = 88,
  Dp2Add = 90,
  // clang-format on
};

/// What an instruction takes from one of its operands.
enum class Operand : std::uint8_t {
  None,
  Masked,   ///< The components that the write mask names.
  Scalar,   ///< One component, which the swizzle replicates.
  Two,      ///< x and y.
  Three,    ///< x, y and z.
  Four,     ///< All of them.
  Scratch,  ///< A temporary that the instruction may overwrite.
  Boolean,
  Integer,
  LoopCounter,
  Label,
  Sampler,
};

struct OpcodeInfo {
  Opcode opcode;
  std::string_view name;
  bool hasDestination;
  std::array<Operand, 3> sources;
  std::array<std::int8_t, 3> slots;  ///< By profile; -1 where the profile lacks the instruction.
  std::uint8_t matrixRows = 0;       ///< For m4x4 and its kin, the number of registers in the second source.

  constexpr bool IsIn(Profile profile) const { return Slots(profile) >= 0; }
  constexpr int Slots(Profile profile) const { return slots[static_cast<std::size_t>(profile)]; }

  constexpr std::size_t SourceCount() const {
    std::size_t count = 0;
    while (count < sources.size() && sources[count] != Operand::None) ++count;
    return count;
  }
};

/// Null for a number that is no instruction of these profiles.
const OpcodeInfo* FindOpcode(std::uint32_t number);

inline const OpcodeInfo& Describe(Opcode opcode) { return *FindOpcode(static_cast<std::uint32_t>(opcode)); }

}  // namespace Sarnel::Headless::Bytecode
