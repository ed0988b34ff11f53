#pragma once

#include "headless/raster/lanes.h"
#include "headless/raster/state.h"

namespace Sarnel::Headless::Raster {

/// One of the types that a part of a vertex can have.
struct ElementType {
  std::uint32_t bytes;

  /// Reads the element of each of the numbered vertices, a multiple of four of them, into a batch. `first` is the
  /// element of vertex 0. Components that the type lacks are those of (0, 0, 0, 1).
  void (*gather)(const std::uint8_t* first, std::size_t stride, std::span<const std::uint32_t> vertices, Batch& values);
};

/// `type` is a `D3DDECLTYPE` below `D3DDECLTYPE_UNUSED`.
const ElementType& DescribeElement(BYTE type);

}  // namespace Sarnel::Headless::Raster
