#pragma once

#include <cstdint>

namespace Sarnel::Interop {

/// Executes RDTSC once, with no serialising instruction around it.
std::uint64_t ReadCPUTicks() noexcept;

}  // namespace Sarnel::Interop
