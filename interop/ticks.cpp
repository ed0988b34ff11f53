/*
 * Reads the processor's time-stamp counter, which counts ticks, not seconds.
 */
#include "interop/ticks.h"

#ifdef _MSC_VER
#include <intrin.h>
#else
#include <x86intrin.h>
#endif

namespace Sarnel::Interop {

std::uint64_t ReadCPUTicks() noexcept { return __rdtsc(); }

}  // namespace Sarnel::Interop
