#pragma once

#include "interop/interop.h"

// Tests and benchmarks are written in this namespace, with all of the library's names at hand.

namespace Sarnel::Testing {

using namespace Interop;
using namespace Interop::DInput;
using namespace Interop::Direct3D;
using namespace Interop::Platform;
using Interop::Rectangle;

}  // namespace Sarnel::Testing
