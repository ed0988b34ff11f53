#pragma once

#include <span>

#include "headless/bytecode/shader.h"

// Between a shader and Direct3D 9's stream of 32-bit tokens.

namespace Sarnel::Headless::Bytecode {

struct ParsedShader {
  Shader shader;
  std::size_t tokenCount;  ///< The end token included.
};

/// Reads up to the end token, and no further than `limit` tokens or the first one that makes no sense: a device is
/// given a shader without its length. What is read is well formed, but only `Validate` says whether it may run.
std::optional<ParsedShader> Read(const std::uint32_t* tokens, std::size_t limit);

/// `constantTable` is what `Serialize` gave, and becomes the leading comment; empty for none.
std::vector<std::uint32_t> Write(const Shader& shader, std::span<const std::uint32_t> constantTable = {});

}  // namespace Sarnel::Headless::Bytecode
