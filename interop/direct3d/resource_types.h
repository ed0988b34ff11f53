#pragma once

#include <cstdint>

#include "interop/flags.h"

namespace Sarnel::Interop::Direct3D {

// Here and in every other enumeration of the library, a value that no member names passes to and from the platform
// unchanged.

/// The format of pixels, depth and stencil, indices or compressed blocks.
enum class D3DFormat : std::int32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  R3G3B2 = 27,
  A8 = 28,
  A8R3G3B2 = 29,
  X4R4G4B4 = 30,
  A2B10G10R10 = 31,
  A8B8G8R8 = 32,
  X8B8G8R8 = 33,
  G16R16 = 34,
  A2R10G10B10 = 35,
  A16B16G16R16 = 36,
  A8P8 = 40,
  P8 = 41,
  L8 = 50,
  A8L8 = 51,
  A4L4 = 52,
  V8U8 = 60,
  L6V5U5 = 61,
  X8L8V8U8 = 62,
  Q8W8V8U8 = 63,
  V16U16 = 64,
  A2W10V10U10 = 67,
  D16_LOCKABLE = 70,
  D32 = 71,
  D15S1 = 73,
  D24S8 = 75,
  D24X8 = 77,
  D24X4S4 = 79,
  D16 = 80,
  L16 = 81,
  D32F_LOCKABLE = 82,
  D24FS8 = 83,
  VERTEXDATA = 100,
  INDEX16 = 101,
  INDEX32 = 102,
  Q16W16V16U16 = 110,
  R16F = 111,
  G16R16F = 112,
  A16B16G16R16F = 113,
  R32F = 114,
  G32R32F = 115,
  A32B32G32R32F = 116,
  CxV8U8 = 117,
  MULTI2_ARGB8 = 0x3154454D,  ///< "MET1"
  DXT1 = 0x31545844,          ///< "DXT1"
  DXT2 = 0x32545844,          ///< "DXT2"
  YUY2 = 0x32595559,          ///< "YUY2"
  DXT3 = 0x33545844,          ///< "DXT3"
  DXT4 = 0x34545844,          ///< "DXT4"
  DXT5 = 0x35545844,          ///< "DXT5"
  G8R8_G8B8 = 0x42475247,     ///< "GRGB"
  R8G8_B8G8 = 0x47424752,     ///< "RGBG"
  UYVY = 0x59565955,          ///< "UYVY"
};

/// Where a resource lives. Those in `Default` must be disposed before the device is reset.
enum class D3DPool : std::int32_t {
  Default = 0,
  Managed = 1,
  SystemMemory = 2,
  Scratch = 3,
};

/// How a resource will be used.
enum class D3DUsage : std::int32_t {
  None = 0,
  RenderTarget = 0x1,
  DepthStencil = 0x2,
  WriteOnly = 0x8,
  SoftwareProcessing = 0x10,
  DoNotClip = 0x20,
  Points = 0x40,
  Dynamic = 0x200,
  AutoGenMipMap = 0x400,
  DMap = 0x4000,
};
void IsFlagSet(D3DUsage);

/// The multisampling level of a render target or depth-stencil surface.
enum class D3DMultisampleType : std::int32_t {
  None = 0,
  NonMaskable = 1,
  x2 = 2,
  x3 = 3,
  x4 = 4,
  x5 = 5,
  x6 = 6,
  x7 = 7,
  x8 = 8,
  x9 = 9,
  x10 = 10,
  x11 = 11,
  x12 = 12,
  x13 = 13,
  x14 = 14,
  x15 = 15,
  x16 = 16,
};

/// The kind of a resource.
enum class D3DResourceType : std::int32_t {
  Surface = 1,
  Volume = 2,
  Texture = 3,
  VolumeTexture = 4,
  CubeTexture = 5,
  VertexBuffer = 6,
  IndexBuffer = 7,
};

}  // namespace Sarnel::Interop::Direct3D
