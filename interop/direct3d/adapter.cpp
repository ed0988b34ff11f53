/*
 * Copies Direct3D 9's structures for modes, capabilities and adapter names into the library's own
 * types, which callers can use without d3d9.h. Only `DisplayMode` also converts back.
 */
#include "interop/direct3d/adapter.h"

#include <d3d9.h>

#include <algorithm>

#include "interop/direct3d/ansi.h"
#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

namespace {

/// A driver may fill a field to its last byte, and leave no room for a terminating zero.
std::wstring TextOf(std::span<const char> field) { return FromAnsi({field.begin(), std::ranges::find(field, '\0')}); }

}  // namespace

DisplayMode::DisplayMode(const D3DDISPLAYMODE& dm) noexcept
    : Width(dm.Width), Height(dm.Height), RefreshRate(dm.RefreshRate), Format(As<D3DFormat>(dm.Format)) {}

// The list is positional and follows the field order of the platform's structure. The first three
// fields have the same type, so a swap would still compile.
D3DDISPLAYMODE DisplayMode::ToD3DDISPLAYMODE() const noexcept {
  return {Width, Height, RefreshRate, As<D3DFORMAT>(Format)};
}

D3DCaps::D3DCaps(const D3DCAPS9& pCaps) noexcept
    : MaxTextureWidth(pCaps.MaxTextureWidth),
      MaxTextureHeight(pCaps.MaxTextureHeight),
      MaxTextureRepeat(pCaps.MaxTextureRepeat),
      MaxTextureAspectRatio(pCaps.MaxTextureAspectRatio),
      MaxDrawPrimitive(pCaps.MaxPrimitiveCount),
      DevCaps(As<D3DDeviceCaps>(pCaps.DevCaps)),
      TextureCaps(As<D3DTextureCaps>(pCaps.TextureCaps)) {}

// Each field is cut at its first zero before it is converted, so "abc" followed by padding gives
// three characters.
D3DAdapterIdentifier::D3DAdapterIdentifier(const D3DADAPTER_IDENTIFIER9& pInfo)
    : AdapterName(TextOf(pInfo.Description)), DriverName(TextOf(pInfo.Driver)) {}

}  // namespace Sarnel::Interop::Direct3D
