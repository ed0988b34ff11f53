#pragma once

#include "headless/d3d9/limits.h"
#include "headless/pixels/format.h"

// The platform's rules that more than one kind of resource is held to.

namespace Sarnel::Headless::D3D9 {

constexpr bool HasAny(DWORD flags, DWORD bits) { return (flags & bits) != 0; }
constexpr bool HasOnly(DWORD flags, DWORD bits) { return (flags & ~bits) == 0; }

constexpr bool IsRangeWithin(std::size_t start, std::size_t count, std::size_t size) {
  return start <= size && count <= size - start;
}

/// Whether the adapter has a format for a texture or a surface of this usage. Depth cannot be sampled.
constexpr bool Supports(const Pixels::Format* format, D3DRESOURCETYPE type, DWORD usage) {
  if (!format || (type != D3DRTYPE_SURFACE && type != D3DRTYPE_TEXTURE)) return false;
  if (HasAny(usage, D3DUSAGE_RENDERTARGET) && !format->isRenderTarget) return false;
  return HasAny(usage, D3DUSAGE_DEPTHSTENCIL) ? format->IsDepth() && type == D3DRTYPE_SURFACE : !format->IsDepth();
}

/// Whether a surface, or the top level of a texture, can have this size.
constexpr bool IsSizeValid(const Pixels::Format& format, UINT width, UINT height) {
  const auto isValid = [&](UINT side) { return side >= 1 && side <= MaxTextureSide && side % format.BlockSide() == 0; };
  return isValid(width) && isValid(height);
}

constexpr bool IsPoolValid(D3DPOOL pool, DWORD usage) {
  if (HasAny(usage, D3DUSAGE_RENDERTARGET)) return pool == D3DPOOL_DEFAULT && !HasAny(usage, D3DUSAGE_DYNAMIC);
  switch (pool) {
    case D3DPOOL_DEFAULT: return true;
    case D3DPOOL_MANAGED: return !HasAny(usage, D3DUSAGE_DYNAMIC);
    case D3DPOOL_SYSTEMMEM: return !HasAny(usage, D3DUSAGE_AUTOGENMIPMAP);
    case D3DPOOL_SCRATCH: return !HasAny(usage, D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP);
    default: return false;
  }
}

constexpr bool AreLockFlagsValid(DWORD flags, DWORD usage) {
  constexpr DWORD Hints = D3DLOCK_NOSYSLOCK | D3DLOCK_DONOTWAIT | D3DLOCK_NO_DIRTY_UPDATE;
  if (HasAny(flags, D3DLOCK_READONLY)) {
    return HasOnly(flags, Hints | D3DLOCK_READONLY) && !HasAny(usage, D3DUSAGE_WRITEONLY);
  }
  return HasOnly(flags, HasAny(usage, D3DUSAGE_DYNAMIC) ? Hints | D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE : Hints);
}

constexpr HRESULT CheckMultisampling(D3DMULTISAMPLE_TYPE type, DWORD quality) {
  return type != D3DMULTISAMPLE_NONE ? D3DERR_NOTAVAILABLE : quality != 0 ? D3DERR_INVALIDCALL : D3D_OK;
}

}  // namespace Sarnel::Headless::D3D9
