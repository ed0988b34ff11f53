#pragma once

#include <string>

#include "headless/bytecode/shader.h"

namespace Sarnel::Headless::Bytecode {

/// The first rule of its profile that a shader breaks, in words; nothing for a valid shader.
///
/// In a valid shader every register index is in range (a relative one before its offset is added), every input is
/// declared, flow control is balanced, loops and calls do not nest, and every call goes forward to a label.
std::optional<std::string> Validate(const Shader& shader);

/// Whether a profile can read an operand through a swizzle.
bool IsSwizzleAllowed(Profile profile, Swizzle swizzle);

}  // namespace Sarnel::Headless::Bytecode
