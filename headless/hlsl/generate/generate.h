#pragma once

#include "headless/hlsl/compile.h"
#include "headless/hlsl/graph/graph.h"

namespace Sarnel::Headless::Hlsl {

/// The byte code and the constant table of a graph. It is an error if they do not fit its profile.
Program Generate(Diagnostics& diagnostics, Graph graph);

}  // namespace Sarnel::Headless::Hlsl
