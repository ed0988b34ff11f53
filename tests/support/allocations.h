#pragma once

#include <cstddef>

// A program that links allocations.cpp has its operator new replaced by one that can be watched and made to fail.

namespace Sarnel::Testing {

/// The number of allocations so far.
std::size_t AllocationCount();

/// The number of those not yet freed.
std::size_t LiveAllocationCount();

/// While it lives, the allocation that follows `successes` good ones throws, and so does each one after it.
class FailingAllocations {
public:
  explicit FailingAllocations(std::size_t successes);
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  ~FailingAllocations();
};

}  // namespace Sarnel::Testing
