#pragma once

#include <memory>

#include "headless/raster/state.h"

namespace Sarnel::Headless::Raster {

/// Draws as Direct3D 9 does with its transforms, lights, material and texture stages left at their defaults. It keeps
/// nothing from one draw to the next but its working memory, which the first draw allocates.
class Pipeline {
public:
  Pipeline();
  ~Pipeline();

  /// Draws everything or nothing. Fails with `D3DERR_INVALIDCALL` if an index or a vertex lies outside its buffer, and
  /// as `CheckStates` does.
  HRESULT Draw(const State& state, const DrawCall& call);

private:
  struct Workspace;

  std::unique_ptr<Workspace> _workspace;
};

}  // namespace Sarnel::Headless::Raster
