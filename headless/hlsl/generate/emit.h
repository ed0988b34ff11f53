#pragma once

#include "headless/hlsl/generate/constants.h"

namespace Sarnel::Headless::Hlsl {

/// The shader of a pruned graph. It keeps its profile's rules on swizzles and read ports, but its temporaries are
/// still virtual.
Bytecode::Shader Emit(Diagnostics& diagnostics, const Graph& graph, const std::vector<Usage>& usages,
                      Constants& constants);

}  // namespace Sarnel::Headless::Hlsl
