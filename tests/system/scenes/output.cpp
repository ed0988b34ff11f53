/*
 * Scenes for what decides whether and how a pixel is written: alpha, depth and stencil tests,
 * blending, and targets of odd sizes. The tables pair render states with a result, and their loops
 * give each case a cell of its own, so that cases do not draw over one another. States and the
 * depth and stencil buffers are shared, however, so a loop must set again, or put back, what an
 * earlier case changed.
 */
#include "tests/system/scenes/scenes.h"

namespace Sarnel::Testing::Scenes {

void Comparisons(Canvas& canvas) {
  // The text lists the outcomes that pass, with the new value on the left: '<' means that it is
  // below the stored depth or the alpha reference.
  const std::pair<D3DCMPFUNC, std::string_view> functions[] = {
      {D3DCMP_NEVER, ""},    {D3DCMP_LESS, "<"},      {D3DCMP_EQUAL, "="},         {D3DCMP_LESSEQUAL, "<="},
      {D3DCMP_GREATER, ">"}, {D3DCMP_NOTEQUAL, "<>"}, {D3DCMP_GREATEREQUAL, ">="}, {D3DCMP_ALWAYS, "<=>"}};
  const struct {
    char outcome;
    D3DCOLOR color;
    float depth;
  } pixels[] = {{'<', 0x7F00FF00, 0.25f}, {'=', 0x8000FF00, 0.5f}, {'>', 0x8100FF00, 0.75f}};
  canvas.Device().Clear(std::nullopt, D3DClearFlags::ZBuffer, 0, 0.5f, 0);
  canvas.Set({{D3DRS_ALPHAREF, 0x80}});
  // One test is off in each round, so the other alone decides.
  for (const bool isAlpha : {false, true}) {
    for (const auto& [outcome, color, depth] : pixels) {
      for (const auto& [function, passes] : functions) {
        canvas.NextCell(passes.find(outcome) != passes.npos ? color : Background);
        canvas.Set({{D3DRS_ZENABLE, !isAlpha},
                    {D3DRS_ZFUNC, function},
                    {D3DRS_ALPHATESTENABLE, isAlpha},
                    {D3DRS_ALPHAFUNC, function}});
        canvas.Fill({.z = depth, .diffuse = color});
      }
    }
  }
}

void Depth(Canvas& canvas) {
  // Red is drawn at 0.5 under these states, and then green at 0.6 under the usual ones.
  const std::pair<RenderStates, D3DCOLOR> cases[] = {
      {{}, Red},
      {{{D3DRS_ZWRITEENABLE, false}}, Green},
      {{{D3DRS_ZENABLE, false}}, Green},
      {{{D3DRS_ALPHATESTENABLE, true}, {D3DRS_ALPHAFUNC, D3DCMP_NEVER}}, Green},
      {{{D3DRS_DEPTHBIAS, 0.09f}}, Red},
      {{{D3DRS_DEPTHBIAS, 0.11f}}, Green},
  };
  // Depth biases of 0.09 and 0.11 move red to 0.59 and 0.61, either side of green's 0.6. A pixel
  // dropped by the alpha test must not write its depth, or green would fail there.
  for (const auto& [states, expected] : cases) {
    canvas.NextCell(expected);
    canvas.Set(states);
    canvas.Fill({.z = 0.5f, .diffuse = Red});
    // A case that changes another state needs it put back here. ALPHAFUNC may stay as it is while
    // its test is off.
    canvas.Set(
        {{D3DRS_ZENABLE, true}, {D3DRS_ZWRITEENABLE, true}, {D3DRS_ALPHATESTENABLE, false}, {D3DRS_DEPTHBIAS, 0}});
    canvas.Fill({.z = 0.6f, .diffuse = Green});
  }

  // In one draw, a slope that passes through a level quad at column 32; then again, pushed back by ten columns' worth.
  for (const float top : {16.0f, 40.0f}) {
    const float bottom = top + 20;
    // Red gains 1/64 of depth per column and meets 0.505 at column 32.3, so 32 is red and 33 blue.
    // A factor of 10 adds 10/64 and moves that to 22.3. The level triangle has no slope, so it
    // gets no bias.
    canvas.Set({{D3DRS_SLOPESCALEDEPTHBIAS, top == 16 ? 0.0f : 10.0f}});
    canvas.SetVertices({{0, top, 0.505f, 1, Blue},
                        {128, top, 0.505f, 1, Blue},
                        {0, bottom, 0.505f, 1, Blue},
                        {0, top, 0, 1, Red},
                        {64, top, 1, 1, Red},
                        {0, bottom, 0, 1, Red}});
    canvas.Draw(D3DPT_TRIANGLELIST, 2);
  }
  canvas.Expect(32, 18, Red);
  canvas.Expect(33, 18, Blue);
  canvas.Expect(22, 42, Red);
  canvas.Expect(23, 42, Blue);
}

void Stencil(Canvas& canvas) {
  // The reference is 0x35. Each case turns the cell green if it leaves the right value in it.
  const auto on = [](D3DSTENCILOP operation) { return RenderStates{{D3DRS_STENCILPASS, operation}}; };
  const RenderStates twoSided{{D3DRS_TWOSIDEDSTENCILMODE, true},
                              {D3DRS_STENCILPASS, D3DSTENCILOP_INCR},
                              {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR}};
  // The reference stands on the left of a comparison: 0x35 < 7 fails, but masked with 0x0F it is 5
  // < 7 and passes. Write mask 0xF0 lets in just the upper half of 0x35, which makes 7 into 0x37.
  const struct {
    DWORD before;
    RenderStates states;
    DWORD after;
    bool isCounterClockwise = false;
  } cases[] = {
      {7, on(D3DSTENCILOP_KEEP), 7},
      {7, on(D3DSTENCILOP_ZERO), 0},
      {7, on(D3DSTENCILOP_REPLACE), 0x35},
      {7, on(D3DSTENCILOP_INVERT), 0xF8},
      {7, on(D3DSTENCILOP_INCRSAT), 8},
      {255, on(D3DSTENCILOP_INCRSAT), 255},
      {255, on(D3DSTENCILOP_INCR), 0},
      {7, on(D3DSTENCILOP_DECRSAT), 6},
      {0, on(D3DSTENCILOP_DECRSAT), 0},
      {0, on(D3DSTENCILOP_DECR), 255},
      {7, {{D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE}, {D3DRS_STENCILWRITEMASK, 0xF0}}, 0x37},
      {7, {{D3DRS_STENCILFUNC, D3DCMP_LESS}, {D3DRS_STENCILFAIL, D3DSTENCILOP_INCR}}, 8},
      {7, {{D3DRS_STENCILFUNC, D3DCMP_LESS}, {D3DRS_STENCILMASK, 0x0F}, {D3DRS_STENCILPASS, D3DSTENCILOP_DECR}}, 6},
      {7, {{D3DRS_ZFUNC, D3DCMP_NEVER}, {D3DRS_STENCILZFAIL, D3DSTENCILOP_INCR}}, 8},
      {7, {{D3DRS_STENCILPASS, D3DSTENCILOP_INCR}}, 8, true},
      {7, twoSided, 8},
      {7, twoSided, 6, true},
  };
  const RenderStates usual{{D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
                           {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
                           {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
                           {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
                           {D3DRS_STENCILREF, 0x35},
                           {D3DRS_STENCILMASK, 0xFF},
                           {D3DRS_STENCILWRITEMASK, 0xFF},
                           {D3DRS_TWOSIDEDSTENCILMODE, false},
                           {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}};
  canvas.Set({{D3DRS_STENCILENABLE, true}, {D3DRS_CULLMODE, D3DCULL_NONE}});
  for (const auto& [before, states, after, isCounterClockwise] : cases) {
    canvas.NextCell(Green);
    canvas.Set(usual);
    // This clears the stencil of the whole target, which is harmless because earlier cells are
    // already checked and keep their colours.
    canvas.Device().Clear(std::nullopt, D3DClearFlags::Stencil, 0, 1, before);
    canvas.Set(states);
    Vertices corners = canvas.Cell({.diffuse = Red});
    // Exchanging the middle corners turns both triangles of the strip around, yet they cover the
    // same square.
    if (isCounterClockwise) std::swap(corners[1], corners[2]);
    canvas.SetVertices(corners);
    canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
    // The two checks keep the stencil value as it is, and between them cover the cell: green where
    // it equals `after`, blue where it does not. LESSEQUAL lets them draw over the red at the same
    // depth.
    canvas.Set(usual);
    canvas.Set({{D3DRS_STENCILFUNC, D3DCMP_EQUAL}, {D3DRS_STENCILREF, after}});
    canvas.Fill({.diffuse = Green});
    canvas.Set({{D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL}});
    canvas.Fill({.diffuse = Blue});
  }
}

void Blending(Canvas& canvas) {
  // The source is (1, 0.6, 0.2) with alpha 0.8, and the background (0.2, 0.4, 0.6) with alpha 0.4.
  constexpr Vertex Source{.diffuse = 0xCCFF9933};
  const struct {
    D3DBLEND factor;
    // Each is one colour times the factor, with the other colour multiplied by zero. For SRCCOLOR,
    // green gives 0.6 * 0.6 = 0.36 = 0x5C and 0.4 * 0.6 = 0.24 = 0x3D.
    D3DCOLOR timesSource, timesBackground;
  } factors[] = {
      {D3DBLEND_ZERO, 0, 0},
      {D3DBLEND_ONE, 0xCCFF9933, Background},
      {D3DBLEND_SRCCOLOR, 0xA3FF5C0A, 0x52333D1F},
      {D3DBLEND_INVSRCCOLOR, 0x29003D29, 0x1400297A},
      {D3DBLEND_SRCALPHA, 0xA3CC7A29, 0x5229527A},
      {D3DBLEND_INVSRCALPHA, 0x29331F0A, 0x140A141F},
      {D3DBLEND_DESTALPHA, 0x52663D14, 0x2914293D},
      {D3DBLEND_INVDESTALPHA, 0x7A995C1F, 0x3D1F3D5C},
      {D3DBLEND_DESTCOLOR, 0x52333D1F, 0x290A295C},
      {D3DBLEND_INVDESTCOLOR, 0x7ACC5C14, 0x3D293D3D},
      {D3DBLEND_BLENDFACTOR, 0x44AA0033, 0x22220099},
      {D3DBLEND_INVBLENDFACTOR, 0x88559900, 0x44116600},
  };
  const auto blend = [&](D3DBLEND source, D3DBLEND destination, D3DCOLOR expected,
                         D3DBLENDOP operation = D3DBLENDOP_ADD) {
    canvas.NextCell(expected);
    canvas.Set({{D3DRS_SRCBLEND, source}, {D3DRS_DESTBLEND, destination}, {D3DRS_BLENDOP, operation}});
    canvas.Fill(Source);
  };
  canvas.Set({{D3DRS_ALPHABLENDENABLE, true}, {D3DRS_BLENDFACTOR, 0x55AA00FF}});
  for (const auto& [factor, timesSource, timesBackground] : factors) {
    blend(factor, D3DBLEND_ZERO, timesSource);
    blend(D3DBLEND_ZERO, factor, timesBackground);
  }
  // The factor is the lesser of 0.8 and 1 - 0.4, so 0.6, but for alpha it is 1.
  blend(D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO, 0xCC995C1F);
  // This factor governs both sides, so the ZERO beside it is ignored: red is 1 * 0.8 + 0.2 * 0.2 =
  // 0.84 = 0xD6.
  blend(D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, 0xB8D68F47);
  blend(D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, 0x7A5C7085);
  blend(D3DBLEND_ONE, D3DBLEND_ONE, 0xFFFFFFCC);
  // Results are clamped: blue would be 0.2 - 0.6 and ends at 0.
  blend(D3DBLEND_ONE, D3DBLEND_ONE, 0x66CC3300, D3DBLENDOP_SUBTRACT);
  blend(D3DBLEND_ONE, D3DBLEND_ONE, 0x00000066, D3DBLENDOP_REVSUBTRACT);
  // Minimum and maximum compare the colours unscaled, so the ZERO factors do nothing.
  blend(D3DBLEND_ZERO, D3DBLEND_ZERO, 0x66336633, D3DBLENDOP_MIN);
  blend(D3DBLEND_ZERO, D3DBLEND_ZERO, 0xCCFF9999, D3DBLENDOP_MAX);
  canvas.Set({{D3DRS_SEPARATEALPHABLENDENABLE, true},
              {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
              {D3DRS_DESTBLENDALPHA, D3DBLEND_SRCALPHA},
              {D3DRS_BLENDOPALPHA, D3DBLENDOP_SUBTRACT}});
  // Colour still adds, while alpha becomes 0.8 * 1 - 0.4 * 0.8 = 0.48 = 0x7A.
  blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x7AD68F47);
  canvas.Set({{D3DRS_SEPARATEALPHABLENDENABLE, false}, {D3DRS_COLORWRITEENABLE, 0b1001}});
  // The mask admits red and alpha, so green and blue keep the background's 0x66 and 0x99.
  blend(D3DBLEND_ONE, D3DBLEND_ZERO, 0xCCFF6699);
}

void SmallSurfaces(Canvas& canvas) {
  // 16 bits to a pixel in both, and odd sides, so that quads hang over the edges.
  Direct3DDevice9& device = canvas.Device();
  std::unique_ptr<Direct3DTexture9> texture;
  std::unique_ptr<Direct3DSurface9> depth;
  Require(device.CreateTexture(7, 5, 1, D3DUsage::RenderTarget, D3DFormat::R5G6B5, D3DPool::Default, texture));
  Require(device.CreateDepthStencilSurface(7, 5, D3DFormat::D16, D3DMultisampleType::None, 0, false, depth));
  Require(device.SetRenderTarget(0, LevelOf(*texture).get()));
  Require(device.SetDepthStencilSurface(depth.get()));
  Require(device.Clear(std::nullopt, D3DClearFlags::Target | D3DClearFlags::ZBuffer, Blue, 0.5f, 0));
  // R5G6B5 stores no alpha, and it must read as 1 for the green to be added in full.
  canvas.Set({{D3DRS_ALPHABLENDENABLE, true}, {D3DRS_SRCBLEND, D3DBLEND_DESTALPHA}, {D3DRS_DESTBLEND, D3DBLEND_ONE}});
  // Depth falls by 0.1 per column from 0.85. Column 3 has 0.55, behind the cleared 0.5, and column
  // 4 has 0.45, so green starts there.
  canvas.SetVertices(
      {{0, 0, 0.85f, 1, 0x5500}, {7, 0, 0.15f, 1, 0x5500}, {0, 5, 0.85f, 1, 0x5500}, {7, 5, 0.15f, 1, 0x5500}});
  canvas.Draw(D3DPT_TRIANGLESTRIP, 2);

  canvas.UseBackBuffer();
  canvas.Set({{D3DRS_ALPHABLENDENABLE, false}});
  // The 7 by 5 depth surface is too small for the back buffer.
  Require(device.SetDepthStencilSurface(nullptr));
  Require(device.SetTexture(0, texture.get()));
  // Each texel becomes 8 by 8 pixels, 56 by 40 in all. Corners half a pixel out make the blocks
  // start on whole pixels, and the checks read the first pixel of each block.
  canvas.SetVertices({{.x = -0.5f, .y = -0.5f},
                      {.x = 55.5f, .y = -0.5f, .u = 1},
                      {.x = -0.5f, .y = 39.5f, .v = 1},
                      {.x = 55.5f, .y = 39.5f, .u = 1, .v = 1}});
  canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
  for (int x = 0; x < 7; ++x) {
    for (int y = 0; y < 5; ++y) canvas.Expect(x * 8, y * 8, x < 4 ? Blue : 0xFF0055FF);
  }
}

}  // namespace Sarnel::Testing::Scenes
