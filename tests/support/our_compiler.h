#pragma once

#include <string_view>
#include <vector>

#include "tests/support/names.h"

namespace Sarnel::Testing {

struct CompiledShader {
  std::vector<std::uint32_t> tokens;
  std::unique_ptr<D3DXConstantTable> constants;
};

/// What the headless layer's compiler makes of an ASCII source whose entry point is `main`; its messages are thrown if
/// it fails. On Windows these are the tokens that the headless run left, with the table that the platform reads in
/// them.
CompiledShader CompileWithOurCompiler(std::string_view source, std::string_view profile);

}  // namespace Sarnel::Testing
