#pragma once

#include "headless/hlsl/compile.h"
#include "headless/hlsl/preprocess/macros.h"

namespace Sarnel::Headless::Hlsl {

/// The tokens of a request's source, with its directives obeyed and its macros expanded. They point into `texts`:
/// every included file is closed by the time that this returns or throws.
std::vector<Token> Preprocess(Diagnostics& diagnostics, Texts& texts, const Request& request);

}  // namespace Sarnel::Headless::Hlsl
