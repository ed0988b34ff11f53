#pragma once

#include <bitset>

#include "headless/raster/state.h"
#include "headless/raster/vertex.h"

namespace Sarnel::Headless::Raster {

/// What the shading of a draw's pixels reads and does.
struct Usage {
  explicit Usage(const State& state);

  Varyings varyings;
  std::bitset<VaryingCount> readsZOrW;  ///< Of the other varyings, x and y are enough.
  std::bitset<SamplerCount> samplers;
  bool kills = false;
  bool writesDepth = false;
};

/// `D3D_OK` if a draw can honour the states that bear on it; `E_NOTIMPL` if one of them asks for what the pipeline does
/// not do; `D3DERR_INVALIDCALL` if one has a value that means nothing.
HRESULT CheckStates(const State& state, const Usage& usage, D3DPRIMITIVETYPE type);

}  // namespace Sarnel::Headless::Raster
