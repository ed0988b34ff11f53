#pragma once

#include <d3d9.h>

// What the adapter can do, in numbers. The capabilities report these, and the device holds its callers to them.

namespace Sarnel::Headless::D3D9 {

inline constexpr UINT MaxTextureSide = 4096;
inline constexpr UINT VideoMemoryBytes = 512 << 20;
inline constexpr UINT StreamCount = 16;
inline constexpr UINT MaxStreamStride = 508;
inline constexpr UINT SamplerCount = 16;
inline constexpr UINT MaxPrimitiveCount = 0x555555;
inline constexpr UINT MaxVertexIndex = 0xFFFFFF;
inline constexpr UINT VertexConstantCount = 256;
inline constexpr UINT PixelConstantCount = 32;
inline constexpr float MaxPointSize = 64;

}  // namespace Sarnel::Headless::D3D9
