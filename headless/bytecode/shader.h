#pragma once

#include <d3d9.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "headless/bytecode/opcodes.h"
#include "headless/bytecode/profile.h"

// A shader's tokens, taken apart.

namespace Sarnel::Headless::Bytecode {

struct Register {
  RegisterFile file = RegisterFile::Temporary;
  std::uint16_t index = 0;

  bool operator==(const Register&) const = default;
};

inline constexpr Register OutPosition{RegisterFile::RasterOut, 0};
inline constexpr Register OutFog{RegisterFile::RasterOut, 1};
inline constexpr Register OutPointSize{RegisterFile::RasterOut, 2};

/// A set of components: x is bit 0, w is bit 3.
using Mask = std::uint8_t;
inline constexpr Mask AllComponents = 0xF;
constexpr Mask Bit(std::size_t component) { return static_cast<Mask>(1u << component); }
constexpr bool Has(Mask mask, std::size_t component) { return (mask >> component & 1) != 0; }

/// For each of x, y, z and w, the component that it is read from.
using Swizzle = std::array<std::uint8_t, 4>;
inline constexpr Swizzle NoSwizzle{0, 1, 2, 3};
constexpr Swizzle Replicate(std::uint8_t component) { return {component, component, component, component}; }

/// What is added to a constant's index at run time: a component of a0, in that order, or the loop counter.
enum class Relative : std::uint8_t { AddressX, AddressY, AddressZ, AddressW, LoopCounter, None };

struct Source {
  Register reg;
  Swizzle swizzle = NoSwizzle;
  bool negate = false;
  Relative relative = Relative::None;
};

/// The partial-precision and centroid hints change nothing here, and are dropped on reading.
struct Destination {
  Register reg;
  Mask mask = AllComponents;
  bool saturate = false;
};

/// The three forms of texld.
enum class Lookup : std::uint8_t { Plain, Projected, Biased };

/// The opcode's row in the table says which operands are there. The operand of texkill is in `destination`, as it is
/// in the tokens, although it is read.
struct Instruction {
  Opcode opcode = Opcode::Nop;
  Destination destination{};
  std::array<Source, 3> sources{};
  Lookup lookup = Lookup::Plain;
};

/// dcl: an input register or a sampler. Only a vertex shader's inputs have a usage.
struct Declaration {
  Register reg;
  Mask mask = AllComponents;
  D3DDECLUSAGE usage = D3DDECLUSAGE_POSITION;
  std::uint8_t usageIndex = 0;
};

/// def, defi or defb: a constant that the shader carries with it, and that overrides the device's.
struct Definition {
  Register reg;
  std::array<std::uint32_t, 4> bits{};  ///< Floats or integers, by the register's file. A bool is the first alone.
};

struct Shader {
  Profile profile = Profile::Vs11;
  std::vector<Declaration> declarations{};
  std::vector<Definition> definitions{};
  std::vector<Instruction> instructions{};
};

/// The components of a source's register that an instruction reads, its swizzle and the write mask considered.
Mask ComponentsRead(const Instruction& instruction, std::size_t source);

}  // namespace Sarnel::Headless::Bytecode
