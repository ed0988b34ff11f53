#include "headless/d3d9/texture.h"

#include <algorithm>

#include "headless/pixels/transfer.h"

namespace Sarnel::Headless::D3D9 {

Texture::Texture(Family& family, SurfaceShape top, UINT levelCount) : ChildObject(family, top.pool == D3DPOOL_DEFAULT) {
  for (SurfaceShape shape = top; _levels.size() < levelCount;) {
    _views.push_back(_levels.emplace_back(*this, shape).Read());
    shape.width = std::max(shape.width / 2, 1u);
    shape.height = std::max(shape.height / 2, 1u);
  }
}

DWORD Texture::GetLevelCount() { return MakesOwnLevels() ? 1 : static_cast<DWORD>(_levels.size()); }

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** result) {
  return level < GetLevelCount() ? HandOut(result, _levels[level]) : D3DERR_INVALIDCALL;
}

std::span<const Pixels::ConstView> Texture::MipChain() {
  if (MakesOwnLevels() && _levels.front().TakeChange()) {
    for (std::size_t i = 1; i < _levels.size(); ++i) {
      Pixels::Transfer(_levels[i].Write(), _views[i].Bounds(), _views[i - 1], _views[i - 1].Bounds(),
                       {Pixels::Filter::Box});
    }
  }
  return _views;
}

}  // namespace Sarnel::Headless::D3D9
