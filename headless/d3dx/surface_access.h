#pragma once

#include <d3dx9.h>

#include "headless/pixels/transfer.h"
#include "headless/win32/com.h"

// What the texture loader and the surface loaders have in common.

namespace Sarnel::Headless::D3dx {

/// A filter without its options.
constexpr DWORD FilterKind(DWORD filter) { return filter & 0xFFFF; }

/// Nothing if `filter` is not valid. D3DX_DEFAULT stands for `defaultFilter`.
std::optional<Pixels::TransferOptions> ParseFilter(DWORD filter, D3DCOLOR colorKey,
                                                   DWORD defaultFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER);

/// Keeps the whole of a surface locked for as long as it lives.
class SurfaceLock {
public:
  SurfaceLock() = default;
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
  ~SurfaceLock();

  /// May be called until it succeeds.
  HRESULT Lock(IDirect3DSurface9& surface, DWORD flags = 0);
  HRESULT LockLevel(IDirect3DTexture9& texture, UINT level);

  const Pixels::View& Pixels() const { return _pixels; }

private:
  Reference<IDirect3DSurface9> _surface;
  Pixels::View _pixels;
};

/// A surface's format and size, without pixels. The format is null unless it is one of colour.
Pixels::View OutlineOf(const D3DSURFACE_DESC& description);

}  // namespace Sarnel::Headless::D3dx
