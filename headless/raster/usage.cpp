/*
 * Decides, before a draw, what its pixels read and whether its states can be honoured. `Usage`
 * gathers varyings and samplers from the pixel shader, or from the fixed function's rules without
 * one. `CheckStates` needs that result for the same state, since some states matter only if the
 * pixels use what they affect. Meaningless values are looked for first, so a state with both
 * faults gives `D3DERR_INVALIDCALL`.
 */
#include "headless/raster/usage.h"

#include <algorithm>

namespace Sarnel::Headless::Raster {
namespace {

using Bytecode::RegisterFile;

// A value is judged only while the feature that reads it is on, so a draw is not refused for
// leftovers in states that are switched off.
bool AreMeaningful(const State& state) {
  const RenderStates& render = state.render;
  const bool blends = render[D3DRS_ALPHABLENDENABLE], blendsAlpha = blends && render[D3DRS_SEPARATEALPHABLENDENABLE];
  const bool stencils = state.TestsStencil(), twoSided = stencils && render[D3DRS_TWOSIDEDSTENCILMODE];
  const auto within = [&](DWORD low, DWORD high, auto... states) {
    return ((low <= render[states] && render[states] <= high) && ...);
  };
  const auto compares = [&](D3DRENDERSTATETYPE function) { return within(D3DCMP_NEVER, D3DCMP_ALWAYS, function); };
  const auto operate = [&](auto... operations) { return within(D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, operations...); };
  const auto blend = [&](D3DRENDERSTATETYPE operation, auto... factors) {
    return within(D3DBLENDOP_ADD, D3DBLENDOP_MAX, operation) &&
           within(D3DBLEND_ZERO, D3DBLEND_INVBLENDFACTOR, factors...);
  };
  // Both halves of each rule are evaluated even where the rule does not apply, so `holds` must be
  // computable for any value at all.
  const struct {
    bool applies, holds;
  } rules[] = {
      {render[D3DRS_ALPHATESTENABLE] != 0, compares(D3DRS_ALPHAFUNC)},
      {render[D3DRS_FOGENABLE] != 0, within(D3DFOG_NONE, D3DFOG_LINEAR, D3DRS_FOGTABLEMODE, D3DRS_FOGVERTEXMODE)},
      {state.TestsDepth(), compares(D3DRS_ZFUNC)},
      {stencils, compares(D3DRS_STENCILFUNC) && operate(D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS)},
      {twoSided, compares(D3DRS_CCW_STENCILFUNC) &&
                     operate(D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS)},
      {blends, blend(D3DRS_BLENDOP, D3DRS_SRCBLEND, D3DRS_DESTBLEND)},
      {blendsAlpha, blend(D3DRS_BLENDOPALPHA, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA)},
      {state.TestsDepth() || stencils,
       state.depthBuffer.width >= state.colorBuffer.width && state.depthBuffer.height >= state.colorBuffer.height},
  };
  return std::ranges::all_of(rules, [](const auto& rule) { return !rule.applies || rule.holds; });
}

bool AreImplemented(const State& state, const Usage& usage, D3DPRIMITIVETYPE type) {
  const RenderStates& render = state.render;
  // Triangles filled as points count as well. The comparison relies on lists, strips and fans of
  // triangles being the last primitive types.
  const bool drawsPoints =
      type == D3DPT_POINTLIST || (type >= D3DPT_TRIANGLELIST && render[D3DRS_FILLMODE] == D3DFILL_POINT);
  const bool transforms = !state.vertexProgram.shader && !state.IsPretransformed();
  // Varying 4 is the third texture coordinate, so it looks at the state two after `D3DRS_WRAP0`.
  const auto wraps = [&](std::size_t varying) {
    return IsTexCoord(varying) && render[D3DRS_WRAP0 + varying - FirstTexCoord] != 0;
  };
  for (std::size_t i = 0; i < SamplerCount; ++i) {
    const auto& [levels, states] = state.samplers[i];
    if (usage.samplers[i] && !levels.empty() && states[D3DSAMP_SRGBTEXTURE]) return false;
  }
  const bool refusals[] = {
      render[D3DRS_ENABLEADAPTIVETESSELLATION] != 0,
      transforms && render[D3DRS_VERTEXBLEND],
      drawsPoints && render[D3DRS_POINTSPRITEENABLE],
      std::ranges::any_of(usage.varyings, wraps),
      state.TestsDepth() && render[D3DRS_ZENABLE] == D3DZB_USEW,
      render[D3DRS_SRGBWRITEENABLE] != 0,
  };
  return std::ranges::count(refusals, true) == 0;
}

}  // namespace

Usage::Usage(const State& state) {
  if (const Bytecode::Shader* shader = state.pixelProgram.shader) {
    for (const Bytecode::Declaration& input : shader->declarations) {
      if (input.reg.file == RegisterFile::Sampler) {
        samplers.set(input.reg.index);
      } else {
        // Colour register 1 becomes 0 + 1, `Specular`; texture coordinate 3 becomes 2 + 3, varying
        // 5.
        const std::size_t varying =
            (input.reg.file == RegisterFile::TexCoord ? FirstTexCoord : Diffuse) + input.reg.index;
        varyings.Add(varying);
        // The shift drops the bits of x and y, so a mask of those two alone gives false.
        readsZOrW[varying] = input.mask >> Z != 0;
      }
    }
    for (const Bytecode::Instruction& instruction : shader->instructions) {
      kills |= instruction.opcode == Bytecode::Opcode::TexKill;
      writesDepth |= instruction.destination.reg.file == RegisterFile::DepthOut;
    }
  } else {
    // Without a shader only the first texture is read, and its coordinate is interpolated only if
    // there is one.
    samplers[0] = !state.samplers[0].levels.empty();
    readsZOrW.set(Diffuse).set(Specular);
    varyings.Add(Diffuse);
    if (state.render[D3DRS_SPECULARENABLE]) varyings.Add(Specular);
    if (samplers[0]) varyings.Add(FirstTexCoord);
  }
  // The factor from the vertices is needed only while no table mode is set.
  if (state.render[D3DRS_FOGENABLE] && state.render[D3DRS_FOGTABLEMODE] == D3DFOG_NONE) varyings.Add(FogFactor);
}

HRESULT CheckStates(const State& state, const Usage& usage, D3DPRIMITIVETYPE type) {
  if (!AreMeaningful(state)) return D3DERR_INVALIDCALL;
  return AreImplemented(state, usage, type) ? D3D_OK : E_NOTIMPL;
}

}  // namespace Sarnel::Headless::Raster
