/*
 * Supplies the starting values of a device's render and sampler states, tells real render state
 * numbers from gaps, and works out where drawing may land. The state numbers index the arrays
 * directly, so the two tables below are lists of exceptions laid over ranges and zeros.
 * DrawableArea reads the viewport and scissor as they stand when it is called, and keeps nothing.
 */
#include "headless/d3d9/state.h"

#include <algorithm>
#include <bit>

namespace Sarnel::Headless::D3D9 {
namespace {

// Render states are stored as DWORDs, so a float state holds the float's bit pattern and not its
// rounded value: Bits(1) is 0x3F800000.
constexpr DWORD Bits(float value) { return std::bit_cast<DWORD>(value); }

/// The first and last of each run of consecutive render states.
constexpr std::pair<D3DRENDERSTATETYPE, D3DRENDERSTATETYPE> RenderStateRuns[] = {
    {D3DRS_ZENABLE, D3DRS_SHADEMODE},
    {D3DRS_ZWRITEENABLE, D3DRS_LASTPIXEL},
    {D3DRS_SRCBLEND, D3DRS_DESTBLEND},
    {D3DRS_CULLMODE, D3DRS_SPECULARENABLE},
    {D3DRS_FOGCOLOR, D3DRS_FOGDENSITY},
    {D3DRS_RANGEFOGENABLE, D3DRS_RANGEFOGENABLE},
    {D3DRS_STENCILENABLE, D3DRS_TEXTUREFACTOR},
    {D3DRS_WRAP0, D3DRS_LIGHTING},
    {D3DRS_AMBIENT, D3DRS_NORMALIZENORMALS},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE},
    {D3DRS_VERTEXBLEND, D3DRS_CLIPPLANEENABLE},
    {D3DRS_POINTSIZE, D3DRS_PATCHEDGESTYLE},
    {D3DRS_DEBUGMONITORTOKEN, D3DRS_COLORWRITEENABLE},
    {D3DRS_TWEENFACTOR, D3DRS_ANTIALIASEDLINEENABLE},
    {D3DRS_MINTESSELLATIONLEVEL, D3DRS_DEPTHBIAS},
    {D3DRS_WRAP8, D3DRS_BLENDOPALPHA},
};

/// Every other default is 0.
constexpr std::pair<D3DRENDERSTATETYPE, DWORD> RenderStateDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGEND, Bits(1)},
    {D3DRS_FOGDENSITY, Bits(1)},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_POINTSIZE, Bits(1)},
    {D3DRS_POINTSIZE_MIN, Bits(1)},
    {D3DRS_POINTSCALE_A, Bits(1)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_POINTSIZE_MAX, Bits(MaxPointSize)},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC},
    {D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR},
    {D3DRS_MINTESSELLATIONLEVEL, Bits(1)},
    {D3DRS_MAXTESSELLATIONLEVEL, Bits(1)},
    {D3DRS_ADAPTIVETESS_Z, Bits(1)},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0xF},
    {D3DRS_COLORWRITEENABLE2, 0xF},
    {D3DRS_COLORWRITEENABLE3, 0xF},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

}  // namespace

// Both ends of a run belong to it. The first run is 7 to 9 and the second 14 to 16, so 8 is a
// render state and 10 is not.
bool IsRenderState(D3DRENDERSTATETYPE state) {
  return std::ranges::any_of(RenderStateRuns, [&](auto run) { return run.first <= state && state <= run.second; });
}

RenderStates DefaultRenderStates() {
  // The zeros have to come first, since the table names only what differs from them.
  // D3DRS_ALPHABLENDENABLE, for one, is absent and so starts as FALSE.
  RenderStates states{};
  for (const auto& [state, value] : RenderStateDefaults) states[state] = value;
  return states;
}

// Sampler state numbers start at 1, so element 0 is unused. D3DSAMP_MIPFILTER keeps its zero,
// which is D3DTEXF_NONE: no mip level but the top is sampled until a caller sets it.
SamplerStates DefaultSamplerStates() {
  SamplerStates states{};
  states[D3DSAMP_ADDRESSU] = states[D3DSAMP_ADDRESSV] = states[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
  states[D3DSAMP_MAGFILTER] = states[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
  states[D3DSAMP_MAXANISOTROPY] = 1;
  return states;
}

// The right and bottom edges are exclusive. With X = 10 and Width = 100 the viewport spans [10,
// 110), and an enabled scissor of [50, 200) cuts that to [50, 110).
RECT State::DrawableArea() const {
  const RECT area{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                  static_cast<LONG>(viewport.X + viewport.Width), static_cast<LONG>(viewport.Y + viewport.Height)};
  return render[D3DRS_SCISSORTESTENABLE] ? Intersect(area, scissor) : area;
}

// Rectangles that do not overlap give an inverted result, not a zeroed one: [0, 10) and [20, 30)
// give left 20 and right 10. A caller must take left >= right, or top >= bottom, as empty.
RECT Intersect(const RECT& first, const RECT& second) {
  return {std::max(first.left, second.left), std::max(first.top, second.top), std::min(first.right, second.right),
          std::min(first.bottom, second.bottom)};
}

}  // namespace Sarnel::Headless::D3D9
