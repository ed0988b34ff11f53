#pragma once

#include "headless/bytecode/shader.h"
#include "headless/raster/lanes.h"

// What the arithmetic instructions compute.

namespace Sarnel::Headless::Raster {

/// A batch seen through a swizzle.
struct Input {
  const Vector* groups = nullptr;
  Bytecode::Swizzle swizzle = Bytecode::NoSwizzle;

  Vector operator[](std::size_t group) const {
    const Vector& value = groups[group];
    return {value[swizzle[X]], value[swizzle[Y]], value[swizzle[Z]], value[swizzle[W]]};
  }
};

struct Operands {
  std::array<Input, 3> inputs;
  std::array<Vector*, 4> outputs;  ///< The batch that takes each component of the result. It may be an input too.
  std::size_t groupCount;
};

/// Runs an instruction that has a destination, other than a matrix product or a texture instruction.
void Compute(Bytecode::Opcode opcode, Bytecode::Profile profile, const Operands& operands);

}  // namespace Sarnel::Headless::Raster
