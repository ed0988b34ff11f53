#pragma once

#include "headless/raster/state.h"

// What the adapter can do, in numbers. The capabilities report these, and the device holds its callers to them.

namespace Sarnel::Headless::D3D9 {

inline constexpr UINT MaxTextureSide = 4096;
inline constexpr UINT VideoMemoryBytes = 512 << 20;
inline constexpr UINT MaxStreamStride = 508;
inline constexpr UINT MaxVertexIndex = 0xFFFFFF;
inline constexpr UINT PixelConstantCount = 32;

using Raster::MaxPointSize;
using Raster::MaxPrimitiveCount;
using Raster::SamplerCount;
using Raster::StreamCount;
using Raster::VertexConstantCount;

}  // namespace Sarnel::Headless::D3D9
