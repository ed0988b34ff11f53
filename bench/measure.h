#pragma once

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include "tests/support/allocations.h"

namespace Sarnel::Bench {

/// Runs the body of a benchmark. `work` handles `items` things (calls, pixels, triangles) each time it is called.
///
/// After one call to warm up, a second is watched: its allocations become a counter and, under callgrind, its
/// instructions are the only ones collected. The timed loop follows.
template <class Work>
void Measure(benchmark::State& state, double items, Work&& work) {
  work();
  const std::size_t before = Testing::AllocationCount();
  CALLGRIND_TOGGLE_COLLECT;
  work();
  CALLGRIND_TOGGLE_COLLECT;
  const std::size_t allocations = Testing::AllocationCount() - before;
  for ([[maybe_unused]] auto iteration : state) work();
  state.counters["items"] = items;
  state.counters["allocations"] = static_cast<double>(allocations);
}

}  // namespace Sarnel::Bench
