#pragma once

#include <cstdint>

#include "interop/direct3d/resource_types.h"
#include "interop/export.h"

struct _D3DXIMAGE_INFO;

namespace Sarnel::Interop::Direct3D {

/// How an image is scaled: one of `None` to `Box`, with any of the options above them.
enum class D3DXImageFilter : std::int32_t {
  None = 1,
  Point = 2,
  Linear = 3,
  Triangle = 4,
  Box = 5,
  MirrorU = 0x10000,
  MirrorV = 0x20000,
  MirrorW = 0x40000,
  Mirror = 0x70000,
  Dither = 0x80000,
  Default = -1,  ///< `Triangle` with `Dither`; for mip levels, `Box`.
};
void IsFlagSet(D3DXImageFilter);

/// The kinds of image file that can be loaded.
enum class D3DXImageFileFormat : std::int32_t {
  Bmp = 0,
  Jpg = 1,
  Tga = 2,
  Png = 3,
  Dds = 4,
  Ppm = 5,
  Dib = 6,
  Hdr = 7,
  Pfm = 8,
};

/// What an image file holds. No operation here fills one in; it is for engines that ask D3DX themselves.
struct SARNEL_API ImageInfo {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t Depth = 0;
  std::uint32_t MipLevels = 0;
  D3DFormat Format{};
  D3DResourceType ResourceType{};
  D3DXImageFileFormat ImageFileFormat{};

  ImageInfo() = default;
  explicit ImageInfo(const _D3DXIMAGE_INFO& ii) noexcept;
};

}  // namespace Sarnel::Interop::Direct3D
