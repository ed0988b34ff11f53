/*
 * Cuts covered spans into quads of two by two pixels, then shades, tests and blends them in
 * batches. `Begin` sets up the interpolants of a primitive, and `Cover` adds its quads with their
 * depth and corner shares. `Interpolate` turns the shares into varyings, which must happen before
 * the next `Begin` replaces the interpolants. `Flush` takes the whole batch through shading, fog
 * and any late tests to the blender, and empties it.
 */
#include "headless/raster/pixel_stage.h"

#include <algorithm>

#include "headless/raster/fog.h"

namespace Sarnel::Headless::Raster {
namespace {

using Bytecode::RegisterFile;

constexpr Bytecode::Register OutColor{RegisterFile::ColorOut, 0};
constexpr Bytecode::Register OutDepth{RegisterFile::DepthOut, 0};

// Where each lane lies within its quad.
constexpr Int4 LaneX{0, 1, 0, 1};
constexpr Int4 LaneY{0, 0, 1, 1};

}  // namespace

PixelStage::PixelStage(const State& state, const Usage& usage, Workspace& workspace)
    : _state(state),
      _usage(usage),
      _workspace(workspace),
      _depthStencil(state),
      _blender(state),
      _testsEarly(!usage.kills && !usage.writesDepth && !state.render[D3DRS_ALPHATESTENABLE]) {
  for (std::size_t i = 0; i < SamplerCount; ++i) {
    if (usage.samplers[i]) workspace.samplers[i] = Sampler(state.samplers[i], workspace.blocks);
  }
  if (state.pixelProgram.shader) workspace.machine.Load(state.pixelProgram, &workspace.samplers);
}

void PixelStage::Begin(const Primitive& primitive, const Face& face) {
  // The waiting quads belong to the primitive before, whose interpolants are overwritten below.
  Interpolate();
  const Vertex *a = primitive.corners[0], *b = primitive.corners[1], *c = primitive.corners[2];
  _originX = Splat(static_cast<float>(a->window.x) / Subpixels);
  // Taking each lane's row off here lets `Cover` subtract from a single `y`. With the corner at
  // 10.25 the lanes hold 10.25, 10.25, 9.25, 9.25, so row 12 lies 1.75 below it in the upper lanes
  // and 2.75 in the lower.
  _originY = ToFloat(a->window.y - LaneY * Subpixels) / float{Subpixels};
  const auto [second, third] = primitive.shares;
  _sharesAcross = {Splat(second.across), Splat(third.across)};
  _sharesDown = {Splat(second.down), Splat(third.down)};
  const auto interpolant = [&](float WindowPosition::*field) {
    const float first = a->window.*field;
    return Interpolant<Float4>{Splat(first), Splat(b->window.*field - first), Splat(c->window.*field - first)};
  };
  _inverseW = interpolant(&WindowPosition::inverseW);
  _depth = interpolant(&WindowPosition::depth);
  // Moving the first value alone shifts the whole plane, as the other two are differences from it.
  _depth.first += face.depthBias;
  _isCounterClockwise = face.isCounterClockwise;
  const bool isFlat = _state.render[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  for (const std::size_t i : _usage.varyings) {
    const Float4 first = a->varyings[i];
    // Dividing by w here and multiplying the shares by w in `Interpolate` corrects for
    // perspective. Take values 0 and 6 with inverse w of 1 and 0.5: the difference is kept as 3,
    // and halfway along w is 1 / 0.75, so the share becomes 0.667 and the value 2, not 3.
    _varyings[i] = isFlat && i <= Specular ? Interpolant<Float4>{face.first->varyings[i], {}, {}}
                                           : Interpolant<Float4>{first, (b->varyings[i] - first) * b->window.inverseW,
                                                                 (c->varyings[i] - first) * c->window.inverseW};
  }
}

void PixelStage::Cover(std::int32_t y, Span upper, Span lower) {
  // Taken before an empty span is replaced below, so that the lanes of an empty row stay dead.
  const Int4 left{upper.left, upper.left, lower.left, lower.left};
  const Int4 right{upper.right, upper.right, lower.right, lower.right};
  // An empty span must not widen the walk. With {0, 0} above {40, 44}, starting from the lesser
  // left would make twenty dead quads first.
  if (upper.left >= upper.right) upper = lower;
  if (lower.left >= lower.right) lower = upper;
  const std::int32_t end = std::max(upper.right, lower.right);
  const Float4 down = static_cast<float>(y) - _originY;
  const Float4 secondInRow = down * _sharesDown[0], thirdInRow = down * _sharesDown[1];
  Quad* quad = &_workspace.quads[_quadCount];
  // Quads start at even columns. A span from 5 to 8 gives one at 4, whose left lanes are dead, and
  // one at 6.
  for (Int4 x = (std::min(upper.left, lower.left) & ~1) + LaneX; x[0] < end; x += 2) {
    const Float4 across = ToFloat(x) - _originX;
    const Float4 second = secondInRow + across * _sharesAcross[0], third = thirdInRow + across * _sharesAcross[1];
    *quad++ = {(x >= left) & (x < right),     _depth.At(second, third), second, third, static_cast<std::uint32_t>(x[0]),
               static_cast<std::uint32_t>(y), _isCounterClockwise};
    // A full batch goes out at once, so there is room for a quad whenever `Cover` is entered. The
    // interpolants outlast the flush and serve the rest of the primitive.
    if (++_quadCount < BatchGroups) continue;
    Flush();
    quad = _workspace.quads.data();
  }
}

/// Drops the waiting quads that are hidden, and gives the others their varyings.
void PixelStage::Interpolate() {
  const std::span waiting(_workspace.quads.data() + _readyCount, _quadCount - _readyCount);
  if (_testsEarly) _depthStencil.Test(waiting);
  const auto isDead = [](const Quad& quad) { return !Any(quad.alive); };
  // A quad stays while one lane lives. Those between two spans that lie apart go here too, even
  // without an early test.
  const auto count = static_cast<std::size_t>(std::remove_if(waiting.begin(), waiting.end(), isDead) - waiting.begin());

  // Depth is linear in the window, but the varyings are linear in clip space.
  std::array<Float4, BatchGroups> second, third;
  for (std::size_t i = 0; i < count; ++i) {
    const Float4 w = 1 / _inverseW.At(waiting[i].second, waiting[i].third);
    second[i] = waiting[i].second * w;
    third[i] = waiting[i].third * w;
  }
  for (const std::size_t varying : _usage.varyings) {
    const auto& [first, toSecond, toThird] = _varyings[varying];
    const Interpolant<Vector> lanes{Broadcast(first), Broadcast(toSecond), Broadcast(toThird)};
    // The survivors have moved up in order, so entry i of each input belongs to quad i of the
    // batch.
    Vector* values = InputOf(varying).data() + _readyCount;
    // Where nothing reads Z or W, they keep whatever the register held before.
    if (_usage.readsZOrW[varying]) {
      for (std::size_t i = 0; i < count; ++i) values[i] = lanes.At(second[i], third[i]);
      continue;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const Vector value = lanes.At(second[i], third[i]);
      values[i][X] = value[X];
      values[i][Y] = value[Y];
    }
  }
  _quadCount = _readyCount += count;
}

void PixelStage::Flush() {
  Interpolate();
  if (_quadCount == 0) return;
  Batch& colors = _workspace.machine[OutColor];
  if (_state.pixelProgram.shader) {
    _workspace.machine.Run(_quadCount);
  } else {
    ShadeFixedFunction(colors);
  }
  // Fog comes before the late tests because table fog needs the interpolated depth, which
  // `TestLate` may replace with the shader's.
  if (_state.render[D3DRS_FOGENABLE]) ApplyFog(colors);
  if (!_testsEarly) TestLate(colors);
  _blender.Write({_workspace.quads.data(), _quadCount}, colors);
  _quadCount = _readyCount = 0;
}

/// The fixed function takes its inputs from the same registers as a shader does.
Batch& PixelStage::InputOf(std::size_t varying) {
  if (varying == FogFactor) return _workspace.fog;
  return _workspace.machine[RegisterOf(varying, RegisterFile::Input, RegisterFile::TexCoord)];
}

void PixelStage::ShadeFixedFunction(Batch& colors) {
  const Batch &diffuse = InputOf(Diffuse), &specular = InputOf(Specular);
  if (_usage.samplers[0]) {
    _workspace.samplers[0].Sample({InputOf(FirstTexCoord).data(), _quadCount}, false, colors.data());
    for (std::size_t i = 0; i < _quadCount; ++i) {
      // Alpha is left as the texture gave it; that of the diffuse colour counts only without a
      // texture.
      for (const std::size_t channel : {X, Y, Z}) colors[i][channel] *= diffuse[i][channel];
    }
  } else {
    std::copy_n(diffuse.begin(), _quadCount, colors.begin());
  }
  if (!_state.render[D3DRS_SPECULARENABLE]) return;
  for (std::size_t i = 0; i < _quadCount; ++i) {
    for (const std::size_t channel : {X, Y, Z})
      colors[i][channel] = Saturate(colors[i][channel]) + specular[i][channel];
  }
}

/// The projection is the identity, with which table fog goes by depth and not by w.
void PixelStage::ApplyFog(Batch& colors) {
  const DWORD tableMode = _state.render[D3DRS_FOGTABLEMODE];
  const Vector fog = Broadcast(Pixels::FromArgb(_state.render[D3DRS_FOGCOLOR]));
  for (std::size_t i = 0; i < _quadCount; ++i) {
    const Float4 visibility = tableMode == D3DFOG_NONE
                                  ? _workspace.fog[i][X]
                                  : Visibility(_state.render, tableMode, _workspace.quads[i].depth);
    for (const std::size_t channel : {X, Y, Z}) {
      // Visibility 1 keeps the colour and 0 leaves only fog: 0.8 in fog of 0.2 at visibility 0.25
      // becomes 0.35. Clamping first keeps an overbright colour from outshining the fog.
      colors[i][channel] = fog[channel] + (Saturate(colors[i][channel]) - fog[channel]) * visibility;
    }
  }
}

void PixelStage::TestLate(const Batch& colors) {
  const RenderStates& render = _state.render;
  const Comparison passesAlpha(render[D3DRS_ALPHATESTENABLE] ? render[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS);
  const Int4 reference = Splat(static_cast<std::int32_t>(render[D3DRS_ALPHAREF] & 0xFF));
  const std::span quads(_workspace.quads.data(), _quadCount);
  for (std::size_t i = 0; i < quads.size(); ++i) {
    // Alpha is compared in whole steps of 255, so 0.25 counts as 64.
    quads[i].alive &= passesAlpha(Round(Saturate(colors[i][Alpha]) * 255), reference);
    if (_usage.kills) quads[i].alive &= ~_workspace.machine.Killed(i);
    if (_usage.writesDepth) quads[i].depth = _workspace.machine[OutDepth][i][X];
  }
  // Comes last, when the shader's depth is in place and rejected lanes are already dead.
  _depthStencil.Test(quads);
}

}  // namespace Sarnel::Headless::Raster
