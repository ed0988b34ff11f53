/*
 * Builds a texture's chain of surfaces and, when the texture makes its own levels, refills the
 * lower ones from the first once that may have changed.
 */
#include "headless/d3d9/texture.h"

#include "headless/pixels/transfer.h"

namespace Sarnel::Headless::D3D9 {

Texture::Texture(Family& family, SurfaceShape top, UINT levelCount) : ChildObject(family, top.pool == D3DPOOL_DEFAULT) {
  for (SurfaceShape shape = top; _levels.size() < levelCount;) {
    // A deque moves no surface as it grows, so references to earlier levels stay good.
    _views.push_back(_levels.emplace_back(*this, shape).Read());
    shape.width = Pixels::LevelSide(shape.width, 1);
    shape.height = Pixels::LevelSide(shape.height, 1);
  }
}

UINT Texture::LevelCount() const { return MakesOwnLevels() ? 1 : static_cast<UINT>(_levels.size()); }

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** result) {
  return level < LevelCount() ? HandOut(result, _levels[level]) : D3DERR_INVALIDCALL;
}

std::span<const Pixels::ConstView> Texture::MipChain() {
  if (MakesOwnLevels() && _levels.front().TakeChange()) {
    // Going upwards matters: each level is filtered from the one before, already refilled.
    for (std::size_t i = 1; i < _levels.size(); ++i) {
      Pixels::Transfer(_levels[i].Write(), _views[i - 1], {Pixels::Filter::Box});
    }
  }
  return _views;
}

}  // namespace Sarnel::Headless::D3D9
