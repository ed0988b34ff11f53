/*
 * Lends a surface's pixels to the caller, by a lock or by a device context, and makes surfaces
 * that belong to no texture. Both ways share `_loan`, so one excludes the other, and each ends
 * only through its own call.
 */
#include "headless/d3d9/surface.h"

#include <algorithm>

#include "headless/d3d9/rules.h"

namespace Sarnel::Headless::D3D9 {
namespace {

/// The formats that GDI can draw on.
constexpr D3DFORMAT GdiFormats[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                                    D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};

// Gives a surface outside any texture an owner to count its references. The Child base is built
// before `surface`, which keeps a reference to it.
struct LoneSurface final : Child {
  LoneSurface(Family& family, const SurfaceShape& shape)
      : Child(family, shape.pool == D3DPOOL_DEFAULT), surface(*this, shape) {}

  Surface surface;
};

}  // namespace

Binding<Surface> MakeLoneSurface(Family& family, const SurfaceShape& shape) {
  return &(new LoneSurface(family, shape))->surface;
}

// Rows are padded to a multiple of 4 bytes: three 16-bit pixels take 6 bytes, so the pitch is 8.
// `_pitch` must stay declared before `_memory`, whose size is computed from it.
Surface::Surface(Child& owner, const SurfaceShape& shape)
    : _owner(owner),
      _shape(shape),
      _pitch((shape.format->RowBytes(shape.width) + 3) / 4 * 4),
      _memory(owner.GetFamily().budget, shape.pool, _pitch * shape.format->Blocks(shape.height)) {}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* description) {
  if (!description) return D3DERR_INVALIDCALL;
  *description = {_shape.format->id, D3DRTYPE_SURFACE, _shape.usage, _shape.pool, D3DMULTISAMPLE_NONE, 0,
                  _shape.width,      _shape.height};
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || !_shape.isLockable || IsLent()) return D3DERR_INVALIDCALL;
  if (!AreLockFlagsValid(flags, _shape.usage) || HasAny(flags, D3DLOCK_NOOVERWRITE)) return D3DERR_INVALIDCALL;
  const Pixels::View view = View();
  const RECT area = rect ? *rect : view.Bounds();
  if (!view.Contains(area) || !view.IsBlockAligned(area)) return D3DERR_INVALIDCALL;
  *locked = {static_cast<INT>(_pitch), view.Crop(area).data};
  _loan = Loan::Lock;
  // A read-only lock leaves the flag alone, so it does not by itself mark the pixels as changed.
  if (!HasAny(flags, D3DLOCK_READONLY)) _hasChanged = true;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() { return EndLoan(Loan::Lock); }

// There is no GDI here to draw with, so a device context is only a token that excludes a lock.
HRESULT Surface::GetDC(HDC* context) {
  if (!context || !_shape.isLockable || IsLent()) return D3DERR_INVALIDCALL;
  if (std::ranges::count(GdiFormats, _shape.format->id) == 0) return D3DERR_INVALIDCALL;
  *context = reinterpret_cast<HDC>(this);
  _loan = Loan::Context;
  return D3D_OK;
}

HRESULT Surface::ReleaseDC(HDC context) {
  // The token is the surface's own address, so one from another surface is refused.
  return context == reinterpret_cast<HDC>(this) ? EndLoan(Loan::Context) : D3DERR_INVALIDCALL;
}

HRESULT Surface::EndLoan(Loan loan) {
  if (_loan != loan) return D3DERR_INVALIDCALL;
  _loan = Loan::None;
  return D3D_OK;
}

}  // namespace Sarnel::Headless::D3D9
