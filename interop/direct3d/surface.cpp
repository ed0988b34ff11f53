/*
 * Wraps a Direct3D surface and gives access to its pixels, either by locking a rectangle or
 * through a GDI device context. The description is read once, at construction, and kept as plain
 * values, so it can still be read after the surface is released. Each successful lock or device
 * context has to be given back by its matching call.
 */
#include "interop/direct3d/surface.h"

#include <d3d9.h>

#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

namespace {

// Only borrows the surface. A null one, or one that fails to describe itself, gives a description
// of zeros.
SurfaceDesc Describe(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC description{};
  if (surface && surface->GetDesc(&description) != D3D_OK) description = {};
  return SurfaceDesc(&description);
}

}  // namespace

// The pointer is read without a check, so it must not be null.
SurfaceDesc::SurfaceDesc(const D3DSURFACE_DESC* pDesc) noexcept
    : Format(As<D3DFormat>(pDesc->Format)),
      Type(As<D3DResourceType>(pDesc->Type)),
      Usage(As<D3DUsage>(pDesc->Usage)),
      Pool(As<D3DPool>(pDesc->Pool)),
      MultiSampleType(As<D3DMultisampleType>(pDesc->MultiSampleType)),
      MultiSampleQuality(pDesc->MultiSampleQuality),
      Width(pDesc->Width),
      Height(pDesc->Height) {}

Direct3DSurface9::Direct3DSurface9(IDirect3DSurface9* handle) noexcept
    : _handle(handle), _description(Describe(handle)) {}
Direct3DSurface9::~Direct3DSurface9() = default;
void Direct3DSurface9::Dispose() noexcept { _handle.Release(); }

HResult Direct3DSurface9::LockRect(const Rectangle& rectToLock, D3DLock lockFlags, D3DLockedRect& lockedRect) {
  // The platform takes a null rectangle as the whole surface, but one is always passed here, so a
  // caller who wants everything gives the full bounds.
  const RECT rect = ToRect(rectToLock);
  D3DLOCKED_RECT locked{};
  const HResult status =
      _handle.Call([&](auto& surface) { return surface.LockRect(&locked, &rect, As<DWORD>(lockFlags)); });
  // Rows are Pitch bytes apart, which can be more than the pixels need: 100 pixels of A8R8G8B8
  // fill 400 bytes, yet the next row may start later.
  lockedRect = status.IsSuccess() ? D3DLockedRect{locked.Pitch, locked.pBits} : D3DLockedRect{};
  return status;
}

// The pointer from LockRect must not be used after this.
HResult Direct3DSurface9::UnlockRect() {
  return _handle.Call([](auto& surface) { return surface.UnlockRect(); });
}

HResult Direct3DSurface9::GetDC(void*& hDC) {
  HDC context = nullptr;
  const HResult status = _handle.Call([&](auto& surface) { return surface.GetDC(&context); });
  hDC = status.IsSuccess() ? context : nullptr;
  return status;
}

// Takes the context that GetDC gave for this same surface.
HResult Direct3DSurface9::ReleaseDC(void* hDC) {
  return _handle.Call([&](auto& surface) { return surface.ReleaseDC(static_cast<HDC>(hDC)); });
}

}  // namespace Sarnel::Interop::Direct3D
