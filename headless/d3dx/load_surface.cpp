#include "headless/d3dx/surface_access.h"

namespace Sarnel::Headless::D3dx {
namespace {

using Pixels::Height;
using Pixels::Width;

/// A rectangle that lies within a surface of colour.
struct Region {
  IDirect3DSurface9* surface = nullptr;
  Reference<IDirect3DDevice9> device;
  D3DSURFACE_DESC description{};
  RECT rect{};

  bool IsIn(D3DPOOL pool) const { return description.Pool == pool; }
  POINT Corner() const { return {rect.left, rect.top}; }

  /// The rectangle, moved to the origin.
  RECT Size() const { return {0, 0, rect.right - rect.left, rect.bottom - rect.top}; }
};

/// No rectangle stands for the whole surface.
std::optional<Region> RegionOf(IDirect3DSurface9* surface, const RECT* rect) {
  Region region;
  region.surface = surface;
  if (!surface || FAILED(surface->GetDesc(&region.description)) || FAILED(surface->GetDevice(region.device.Put()))) {
    return std::nullopt;
  }
  const Pixels::View outline = OutlineOf(region.description);
  region.rect = rect ? *rect : outline.Bounds();
  if (!outline.format || !outline.Contains(region.rect)) return std::nullopt;
  return region;
}

/// Makes a surface in system memory of a region's size and format. It is the last level of a texture, since only
/// there can a compressed surface end within a block.
HRESULT CreateStaging(const Region& region, Reference<IDirect3DSurface9>& staging) {
  const UINT side = OutlineOf(region.description).format->BlockSide();
  UINT level = 0;
  while ((Width(region.rect) | Height(region.rect)) << level & (side - 1)) ++level;
  Reference<IDirect3DTexture9> texture;
  const HRESULT status =
      region.device->CreateTexture(Width(region.rect) << level, Height(region.rect) << level, level + 1, 0,
                                   region.description.Format, D3DPOOL_SYSTEMMEM, texture.Put(), nullptr);
  return FAILED(status) ? status : texture->GetSurfaceLevel(level, staging.Put());
}

/// A surface of the default pool that cannot be locked is updated from one that can.
HRESULT Write(const Region& to, const Pixels::ConstView& source, const RECT& sourceRect,
              const Pixels::TransferOptions& options) {
  const auto write = [&](IDirect3DSurface9& surface, const RECT& rect) {
    SurfaceLock lock;
    const HRESULT status = lock.Lock(surface);
    if (SUCCEEDED(status)) Pixels::Transfer(lock.Pixels(), rect, source, sourceRect, options);
    return status;
  };
  HRESULT status = write(*to.surface, to.rect);
  if (SUCCEEDED(status) || !to.IsIn(D3DPOOL_DEFAULT)) return status;
  Reference<IDirect3DSurface9> staging;
  status = CreateStaging(to, staging);
  if (SUCCEEDED(status)) status = write(*staging, to.Size());
  const POINT corner = to.Corner();
  return FAILED(status) ? status : to.device->UpdateSurface(staging.Get(), nullptr, to.surface, &corner);
}

/// A surface of the default pool that cannot be locked is copied to a render target that can.
HRESULT LockToRead(const Region& from, SurfaceLock& lock) {
  HRESULT status = lock.Lock(*from.surface, D3DLOCK_READONLY);
  if (SUCCEEDED(status) || !from.IsIn(D3DPOOL_DEFAULT)) return status;
  Reference<IDirect3DSurface9> copy;
  status = from.device->CreateRenderTarget(from.description.Width, from.description.Height, from.description.Format,
                                           D3DMULTISAMPLE_NONE, 0, TRUE, copy.Put(), nullptr);
  if (SUCCEEDED(status)) status = from.device->StretchRect(from.surface, nullptr, copy.Get(), nullptr, D3DTEXF_NONE);
  return FAILED(status) ? status : lock.Lock(*copy, D3DLOCK_READONLY);
}

bool CopyOnDevice(const Region& to, const Region& from) {
  if (!to.IsIn(D3DPOOL_DEFAULT) || Width(to.rect) != Width(from.rect) || Height(to.rect) != Height(from.rect)) {
    return false;
  }
  if (from.IsIn(D3DPOOL_DEFAULT)) {
    return SUCCEEDED(to.device->StretchRect(from.surface, &from.rect, to.surface, &to.rect, D3DTEXF_NONE));
  }
  const POINT corner = to.Corner();
  return from.IsIn(D3DPOOL_SYSTEMMEM) &&
         SUCCEEDED(to.device->UpdateSurface(from.surface, &from.rect, to.surface, &corner));
}

HRESULT CopyThroughMemory(const Region& to, const Region& from, const Pixels::TransferOptions& options) {
  SurfaceLock source;
  if (to.surface == from.surface && SUCCEEDED(source.Lock(*from.surface))) {
    Pixels::Transfer(source.Pixels(), to.rect, source.Pixels(), from.rect, options);
    return D3D_OK;
  }
  const HRESULT status = LockToRead(from, source);
  return FAILED(status) ? status : Write(to, source.Pixels(), from.rect, options);
}

}  // namespace
}  // namespace Sarnel::Headless::D3dx

using namespace Sarnel::Headless;

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const PALETTEENTRY* destinationPalette,
                                  const RECT* destinationRect, const void* source, D3DFORMAT sourceFormat,
                                  UINT sourcePitch, const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                  DWORD filter, D3DCOLOR colorKey) {
  if (destinationPalette || sourcePalette) return E_NOTIMPL;
  const auto to = D3dx::RegionOf(destination, destinationRect);
  const auto options = D3dx::ParseFilter(filter, colorKey);
  if (!to || !options || !source || !sourceRect) return D3DERR_INVALIDCALL;
  // All that is known of the source's size is that it reaches the rectangle's far corner.
  const Pixels::ConstView pixels{Pixels::FindFormat(sourceFormat), static_cast<const std::uint8_t*>(source),
                                 sourcePitch, static_cast<UINT>(sourceRect->right),
                                 static_cast<UINT>(sourceRect->bottom)};
  if (!pixels.format || pixels.format->IsDepth() || !pixels.Contains(*sourceRect)) return D3DERR_INVALIDCALL;
  return Guarded([&] { return D3dx::Write(*to, pixels, *sourceRect, *options); });
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY* destinationPalette,
                                   const RECT* destinationRect, IDirect3DSurface9* source,
                                   const PALETTEENTRY* sourcePalette, const RECT* sourceRect, DWORD filter,
                                   D3DCOLOR colorKey) {
  if (destinationPalette || sourcePalette) return E_NOTIMPL;
  const auto to = D3dx::RegionOf(destination, destinationRect);
  const auto from = D3dx::RegionOf(source, sourceRect);
  if (!to || !from) return D3DERR_INVALIDCALL;
  if (D3dx::FilterKind(filter) != D3DX_FILTER_BOX && colorKey == 0 && D3dx::CopyOnDevice(*to, *from)) return D3D_OK;

  const auto options = D3dx::ParseFilter(filter, colorKey);
  if (!options) return D3DERR_INVALIDCALL;
  const HRESULT status = Guarded([&] { return D3dx::CopyThroughMemory(*to, *from, *options); });
  // What was read from a lost device is not to be trusted, and would outlive the reset.
  const bool leavesDevice = from->IsIn(D3DPOOL_DEFAULT) && !to->IsIn(D3DPOOL_DEFAULT);
  return leavesDevice && FAILED(from->device->TestCooperativeLevel()) ? D3DERR_DEVICELOST : status;
}
