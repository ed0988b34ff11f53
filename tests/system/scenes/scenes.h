#pragma once

#include "tests/support/canvas.h"

// Each scene draws on a fresh canvas, and says what some of its pixels must be. Those colours are worked out by hand.

namespace Sarnel::Testing::Scenes {

// geometry.cpp
void Triangles(Canvas& canvas);
void FillRule(Canvas& canvas);
void LinesAndPoints(Canvas& canvas);
void Perspective(Canvas& canvas);
void Clipping(Canvas& canvas);
void DebugAids(Canvas& canvas);
void Indices(Canvas& canvas);
void VertexLayouts(Canvas& canvas);
void ElementTypes(Canvas& canvas);

// texturing.cpp
void Addressing(Canvas& canvas);
void Formats(Canvas& canvas);
void Mipmaps(Canvas& canvas);
void Floor(Canvas& canvas);
void RenderToTexture(Canvas& canvas);

// shading.cpp
void FixedFunction(Canvas& canvas);
void Fog(Canvas& canvas);
void VertexShaders11(Canvas& canvas);
void VertexShaders20(Canvas& canvas);
void PixelShaders(Canvas& canvas);
void TextureInstructions(Canvas& canvas);

// output.cpp
void Comparisons(Canvas& canvas);
void Depth(Canvas& canvas);
void Stencil(Canvas& canvas);
void Blending(Canvas& canvas);
void SmallSurfaces(Canvas& canvas);

}  // namespace Sarnel::Testing::Scenes
