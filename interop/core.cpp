#include "interop/core.h"

#include <windows.h>

#include "interop/ticks.h"

namespace Sarnel::Interop {

constinit std::atomic<std::uint64_t> Core::_cpuFrequency = 0;

std::uint64_t Core::GetCPUTicks() noexcept { return ReadCPUTicks(); }

std::uint64_t Core::CpuFrequency() noexcept {
  std::uint64_t frequency = _cpuFrequency.load(std::memory_order_relaxed);
  if (frequency == 0) {
    frequency = CalcCPUFrequency();
    // A failed measurement must not undo another thread's good one.
    if (frequency != 0) _cpuFrequency.store(frequency, std::memory_order_relaxed);
  }
  return frequency;
}

std::uint64_t Core::CalcCPUFrequency() noexcept {
  const std::uint64_t start = ReadCPUTicks();
  Sleep(MEASURE_TIME_MS);
  const std::uint64_t end = ReadCPUTicks();
  // The thread may have woken on a processor whose counter lags.
  return end < start ? 0 : (end - start) * (1000 / MEASURE_TIME_MS);
}

}  // namespace Sarnel::Interop
