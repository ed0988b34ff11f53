#pragma once

#include <cstdint>
#include <string>

#include "interop/direct3d/resource_types.h"
#include "interop/export.h"

struct _D3DADAPTER_IDENTIFIER9;
struct _D3DCAPS9;
struct _D3DDISPLAYMODE;

namespace Sarnel::Interop::Direct3D {

/// What a device can do in general.
enum class D3DDeviceCaps : std::int32_t {
  NONE = 0,
  EXECUTESYSTEMMEMORY = 0x10,
  EXECUTEVIDEOMEMORY = 0x20,
  TLVERTEXSYSTEMMEMORY = 0x40,
  TLVERTEXVIDEOMEMORY = 0x80,
  TEXTURESYSTEMMEMORY = 0x100,
  TEXTUREVIDEOMEMORY = 0x200,
  DRAWPRIMTLVERTEX = 0x400,
  CANRENDERAFTERFLIP = 0x800,
  TEXTURENONLOCALVIDMEM = 0x1000,
  DRAWPRIMITIVES2 = 0x2000,
  SEPARATETEXTUREMEMORIES = 0x4000,
  DRAWPRIMITIVES2EX = 0x8000,
  HWTRANSFORMANDLIGHT = 0x10000,
  CANBLTSYSTONONLOCAL = 0x20000,
  HWRASTERIZATION = 0x80000,
  PUREDEVICE = 0x100000,
  QUINTICRTPATCHES = 0x200000,
  RTPATCHES = 0x400000,
  RTPATCHHANDLEZERO = 0x800000,
  NPATCHES = 0x1000000,
};
void IsFlagSet(D3DDeviceCaps);

/// What a device can do with textures, and what it asks of them.
enum class D3DTextureCaps : std::int32_t {
  NONE = 0,
  PERSPECTIVE = 0x1,
  POW2 = 0x2,
  ALPHA = 0x4,
  SQUAREONLY = 0x20,
  TEXREPEATNOTSCALEDBYSIZE = 0x40,
  ALPHAPALETTE = 0x80,
  NONPOW2CONDITIONAL = 0x100,
  PROJECTED = 0x400,
  CUBEMAP = 0x800,
  VOLUMEMAP = 0x2000,
  MIPMAP = 0x4000,
  MIPVOLUMEMAP = 0x8000,
  MIPCUBEMAP = 0x10000,
  CUBEMAP_POW2 = 0x20000,
  VOLUMEMAP_POW2 = 0x40000,
  NOPROJECTEDBUMPENV = 0x200000,
};
void IsFlagSet(D3DTextureCaps);

/// A mode that an adapter can put its display in.
struct SARNEL_API DisplayMode {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t RefreshRate = 0;  ///< In hertz.
  D3DFormat Format{};

  DisplayMode() = default;
  explicit DisplayMode(const _D3DDISPLAYMODE& dm) noexcept;

  _D3DDISPLAYMODE ToD3DDISPLAYMODE() const noexcept;
};

/// Some of the capabilities of an adapter's hardware device. The flag fields keep the bits that no member names.
struct SARNEL_API D3DCaps {
  std::uint32_t MaxTextureWidth = 0;
  std::uint32_t MaxTextureHeight = 0;
  std::uint32_t MaxTextureRepeat = 0;
  std::uint32_t MaxTextureAspectRatio = 0;
  std::uint32_t MaxDrawPrimitive = 0;  ///< The most primitives that one call may draw.
  D3DDeviceCaps DevCaps{};
  D3DTextureCaps TextureCaps{};

  D3DCaps() = default;
  explicit D3DCaps(const _D3DCAPS9& pCaps) noexcept;
};

/// An adapter's description, and the name of its driver.
struct SARNEL_API D3DAdapterIdentifier {
  std::wstring AdapterName;
  std::wstring DriverName;

  D3DAdapterIdentifier() = default;
  explicit D3DAdapterIdentifier(const _D3DADAPTER_IDENTIFIER9& pInfo);
};

}  // namespace Sarnel::Interop::Direct3D
