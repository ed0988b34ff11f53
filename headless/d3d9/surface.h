#pragma once

#include "headless/d3d9/child.h"
#include "headless/pixels/view.h"

namespace Sarnel::Headless::D3D9 {

/// A surface to be made. Its sides are from 1 to `MaxTextureSide`.
struct SurfaceShape {
  const Pixels::Format* format;
  UINT width, height;
  DWORD usage;
  D3DPOOL pool;
  bool isLockable;
};

constexpr SurfaceShape DepthShape(const Pixels::Format* format, UINT width, UINT height) {
  return {format, width, height, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, format && format->id == D3DFMT_D16_LOCKABLE};
}

/// A surface has no life of its own: its references are those of its owner, such as the texture that it is a level of.
class Surface final : public IDirect3DSurface9 {
public:
  Surface(Child& owner, const SurfaceShape& shape);

  ULONG AddRef() override { return _owner.AddReference(); }
  ULONG Release() override { return _owner.DropReference(); }
  HRESULT GetDevice(IDirect3DDevice9** result) override { return HandOut(result, _owner.GetFamily().device); }
  HRESULT GetDesc(D3DSURFACE_DESC* description) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;
  HRESULT GetDC(HDC* context) override;
  HRESULT ReleaseDC(HDC context) override;

  Child& Owner() const { return _owner; }
  const SurfaceShape& Shape() const { return _shape; }

  /// Whether the caller has the pixels, through a lock or a device context.
  bool IsLent() const { return _loan != Loan::None; }

  Pixels::ConstView Read() const { return View(); }
  Pixels::View Write() {
    _hasChanged = true;
    return View();
  }

  /// Whether the pixels may have changed since this was last asked.
  bool TakeChange() { return std::exchange(_hasChanged, IsLent()); }

private:
  enum class Loan : std::uint8_t { None, Lock, Context };

  Pixels::View View() const { return {_shape.format, _memory.Bytes().data(), _pitch, _shape.width, _shape.height}; }
  HRESULT EndLoan(Loan loan);

  Child& _owner;
  SurfaceShape _shape;
  std::size_t _pitch;
  Memory _memory;
  Loan _loan = Loan::None;
  bool _hasChanged = false;
};

/// Makes a surface that is part of no texture. The binding is all that holds it.
Binding<Surface> MakeLoneSurface(Family& family, const SurfaceShape& shape);

}  // namespace Sarnel::Headless::D3D9
