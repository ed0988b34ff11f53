#pragma once

#include "headless/bytecode/shader.h"

namespace Sarnel::Headless::Hlsl {

/// Well above what any profile allows, and low enough to bound the work of generating code.
inline constexpr std::size_t MaxInstructions = 512;

/// Turns virtual temporaries into the profile's own, and drops the moves that then do nothing. False if there are too
/// few. The shader has at most `MaxInstructions`.
bool AllocateTemporaries(Bytecode::Shader& shader);

}  // namespace Sarnel::Headless::Hlsl
