#pragma once

#include <atomic>
#include <cstdint>

#include "interop/export.h"

namespace Sarnel::Interop {

/// A fine-grained clock: the processor's time-stamp counter and its rate.
class SARNEL_API Core {
public:
  Core() = delete;

  /// One read of the counter of whichever processor the thread is on.
  static std::uint64_t GetCPUTicks() noexcept;

  /// Ticks per second. The first read measures the rate across a sleep of 50 ms, and later reads are one load.
  ///
  /// The sleep is taken to last exactly 50 ms, so one that overruns inflates the rate in proportion. If the counter
  /// stands still or runs backwards across it, the answer is 0 and the next read measures again.
  static std::uint64_t CpuFrequency() noexcept;

private:
  static constexpr std::int32_t MEASURE_TIME_MS = 50;

  static std::uint64_t CalcCPUFrequency() noexcept;

  static std::atomic<std::uint64_t> _cpuFrequency;
};

}  // namespace Sarnel::Interop
