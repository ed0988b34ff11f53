#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "headless/bytecode/profile.h"

// The names, types and registers of a shader's uniforms. The enumerations are numbered as in the stored table.
//
// In float and integer registers a scalar or a vector takes one register, and a matrix one for each row or each
// column, by its class. In bool registers every component takes one. Array elements and structure members follow one
// another, each starting a new register.

namespace Sarnel::Headless::Bytecode {

enum class RegisterSet : std::uint16_t { Bool, Int4, Float4, Sampler };
enum class TypeClass : std::uint16_t { Scalar, Vector, MatrixRows, MatrixColumns, Object, Struct };
enum class BaseType : std::uint16_t { Void, Bool, Int, Float, Sampler = 10, Sampler2D = 12 };

struct StructMember;

/// A structure has the base type Void, one row, and as many columns as it has components in all.
struct ConstantType {
  TypeClass typeClass = TypeClass::Scalar;
  BaseType base = BaseType::Float;
  std::uint16_t rows = 1;
  std::uint16_t columns = 1;
  std::uint16_t elements = 1;
  std::vector<StructMember> members;
};

struct StructMember {
  std::string name;
  ConstantType type;
};

/// A uniform that lives in two register sets has two entries of the same name.
struct Constant {
  std::string name;
  ConstantType type;
  RegisterSet set = RegisterSet::Float4;
  std::uint16_t firstRegister = 0;
  std::uint16_t registerCount = 0;  ///< Fewer than the type needs when the shader never reads the last ones.

  /// The registers' contents for the whole type: four words for each, or one for a bool register. Empty for none.
  std::vector<std::uint32_t> defaultValue{};
};

/// The number of registers that one element of a type takes in a set.
std::size_t RegistersPerElement(const ConstantType& type, RegisterSet set);

/// The table as it is stored in a shader's comment block; nothing if it is too large for one.
std::optional<std::vector<std::uint32_t>> Serialize(Profile profile, const std::vector<Constant>& constants);

}  // namespace Sarnel::Headless::Bytecode
