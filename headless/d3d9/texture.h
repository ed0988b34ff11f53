#pragma once

#include <deque>
#include <vector>

#include "headless/d3d9/surface.h"

namespace Sarnel::Headless::D3D9 {

class Texture final : public ChildObject<IDirect3DTexture9> {
public:
  Texture(Family& family, SurfaceShape top, UINT levelCount);

  /// A texture that makes its own mip levels shows only the first.
  UINT LevelCount() const;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** result) override;

  Surface& Level(UINT level) { return _levels[level]; }
  const SurfaceShape& Shape() const { return _levels.front().Shape(); }

  /// Every level, up to date for sampling.
  std::span<const Pixels::ConstView> MipChain();

private:
  bool MakesOwnLevels() const { return (Shape().usage & D3DUSAGE_AUTOGENMIPMAP) != 0; }

  std::deque<Surface> _levels;
  std::vector<Pixels::ConstView> _views;
};

}  // namespace Sarnel::Headless::D3D9
