#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// How the run on the headless layer passes byte code and pictures to the run on Windows: through the folder that
// SARNEL_EXCHANGE_DIR names. scripts/test-windows makes the two runs in that order.

namespace Sarnel::Testing {

#ifdef _WIN32
inline constexpr bool IsWindows = true;
#else
inline constexpr bool IsWindows = false;
#endif

/// Does nothing if no folder is named.
void LeaveForWindows(const std::string& name, std::span<const std::uint32_t> words);

/// Throws if nothing of that name was left.
std::vector<std::uint32_t> TakeFromHeadless(const std::string& name);

}  // namespace Sarnel::Testing
