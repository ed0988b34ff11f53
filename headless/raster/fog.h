#pragma once

#include <numbers>

#include "headless/raster/lanes.h"
#include "headless/raster/state.h"

namespace Sarnel::Headless::Raster {

/// How much of its own colour is left to something at a distance, from 0 to 1. `mode` is not `D3DFOG_NONE`.
inline Float4 Visibility(const RenderStates& render, DWORD mode, Float4 distance) {
  if (mode == D3DFOG_LINEAR) {
    const float start = AsFloat(render[D3DRS_FOGSTART]), end = AsFloat(render[D3DRS_FOGEND]);
    return Saturate((end - distance) / (end - start));
  }
  const Float4 thickness = distance * AsFloat(render[D3DRS_FOGDENSITY]);
  return Saturate(Exp2(-std::numbers::log2e_v<float> * (mode == D3DFOG_EXP2 ? thickness * thickness : thickness)));
}

}  // namespace Sarnel::Headless::Raster
