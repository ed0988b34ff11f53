#pragma once

#include "headless/hlsl/preprocess/macros.h"

namespace Sarnel::Headless::Hlsl {

/// Reads what follows #if or #elif, and says whether it holds.
bool EvaluateCondition(Diagnostics& diagnostics, Macros& macros, Cursor& line);

}  // namespace Sarnel::Headless::Hlsl
