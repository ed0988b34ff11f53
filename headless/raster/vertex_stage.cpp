/*
 * Fetches vertices from the streams and turns them into shaded results, four to a group. The
 * constructor sorts the registers into bindings, which are filled from vertex elements, and
 * presets, which are filled with a constant. For each batch `Shade` fills both kinds, runs the
 * shader or the fixed function over the registers, and has `Emit` copy the outputs into vertices.
 * `CanRead` must have approved the highest vertex number first, for `Shade` itself checks no
 * bounds. The machine's registers are the only channel between these steps.
 */
#include "headless/raster/vertex_stage.h"

#include <algorithm>

#include "headless/raster/fog.h"

namespace Sarnel::Headless::Raster {
namespace {

using Bytecode::OutFog;
using Bytecode::OutPointSize;
using Bytecode::OutPosition;
using Bytecode::RegisterFile;

constexpr Float4 Origin{0, 0, 0, 1};

/// The fixed function leaves its results in the same registers as a shader does.
constexpr Bytecode::Register OutputOf(std::size_t varying) {
  // The fog factor needs its own case, as `RegisterOf` would take varying 10 for a colour.
  return varying == FogFactor ? OutFog : RegisterOf(varying, RegisterFile::ColorVarying, RegisterFile::TexCoordOut);
}

/// What a varying is if neither the vertex nor the shader gives it.
constexpr Float4 DefaultOf(std::size_t varying) {
  return varying == Diffuse ? Splat(1.0f) : varying == Specular ? Float4{} : Origin;
}

}  // namespace

// `_hasShader` is computed from `_isPretransformed`, so that member must stay declared before it.
VertexStage::VertexStage(const State& state, const Varyings& varyings, const Clipper& clipper, Machine& machine)
    : _state(state),
      _varyings(varyings),
      _clipper(clipper),
      _machine(machine),
      _isPretransformed(state.IsPretransformed()),
      _hasShader(state.vertexProgram.shader && !_isPretransformed) {
  if (_hasShader) {
    BindShader();
  } else {
    BindFixedFunction();
  }
}

// Outputs get presets because a shader need not write them all; an input that the vertices lack
// reads as zeros.
void VertexStage::BindShader() {
  _machine.Load(_state.vertexProgram);
  for (const Bytecode::Declaration& input : _state.vertexProgram.shader->declarations) {
    Bind(input.reg, _state.FindElement(input.usage, input.usageIndex), Float4{});
  }
  Bind(OutPosition, nullptr, Origin);
  Bind(OutPointSize, nullptr, Splat(AsFloat(_state.render[D3DRS_POINTSIZE])));
  for (const std::size_t varying : _varyings) Bind(OutputOf(varying), nullptr, DefaultOf(varying));
}

// Elements are bound straight to the output registers, so whatever no later step changes is
// already the result. At most 12 registers are bound: position, point size, two colours and eight
// texture coordinates.
void VertexStage::BindFixedFunction() {
  Bind(OutPosition, _state.FindElement(_isPretransformed ? D3DDECLUSAGE_POSITIONT : D3DDECLUSAGE_POSITION), Origin);
  Bind(OutPointSize, _state.FindElement(D3DDECLUSAGE_PSIZE), Splat(AsFloat(_state.render[D3DRS_POINTSIZE])));
  // Lighting and fog may read either colour, whatever the pixels read.
  for (const std::size_t color : {Diffuse, Specular}) {
    Bind(OutputOf(color), _state.FindElement(D3DDECLUSAGE_COLOR, color), DefaultOf(color));
  }
  for (const std::size_t varying : _varyings) {
    if (!IsTexCoord(varying)) continue;
    Bind(OutputOf(varying), _state.FindElement(D3DDECLUSAGE_TEXCOORD, varying - FirstTexCoord), DefaultOf(varying));
  }
}

// A register goes into exactly one of the two lists. Its address is kept, so the machine's
// registers must stay where they are while the stage is in use.
void VertexStage::Bind(Bytecode::Register reg, const D3DVERTEXELEMENT9* element, Float4 otherwise) {
  if (element) {
    _bindings[_bindingCount++] = {element, &_machine[reg]};
  } else {
    _presets[_presetCount++] = {&_machine[reg], otherwise};
  }
}

bool VertexStage::CanRead(std::uint32_t last) const {
  // A shader may do without a position, and pretransformed vertices have one by definition.
  if (!_hasShader && !_isPretransformed && !_state.FindElement(D3DDECLUSAGE_POSITION)) return false;
  return std::ranges::all_of(std::span(_bindings.data(), _bindingCount), [&](const Binding& binding) {
    const D3DVERTEXELEMENT9& element = *binding.element;
    const Stream& stream = _state.streams[element.Stream];
    // The last vertex needs only its elements, not a full stride: for vertex 2, a stride of 20 and
    // 4 bytes at offset 12, the stream must hold 40 + 12 + 4 = 56 bytes. The sum is in 64 bits so
    // that a large index cannot wrap.
    return std::uint64_t{last} * stream.stride + element.Offset + DescribeElement(element.Type).bytes <=
           stream.bytes.size();
  });
}

void VertexStage::Shade(std::span<const std::uint32_t> numbers, Vertex* results) {
  for (std::size_t done = 0; done < numbers.size(); done += BatchGroups * 4) {
    const std::size_t groupCount = std::min((numbers.size() - done) / 4, BatchGroups);
    // Presets are written anew for each batch, because the run before may have overwritten them.
    // Point scaling, for one, multiplies in place and would otherwise compound.
    for (const auto& [values, value] : std::span(_presets.data(), _presetCount)) {
      std::fill_n(values->begin(), groupCount, Broadcast(value));
    }
    for (const auto& [element, values] : std::span(_bindings.data(), _bindingCount)) {
      const Stream& stream = _state.streams[element->Stream];
      DescribeElement(element->Type)
          .gather(&stream.bytes[element->Offset], stream.stride, numbers.subspan(done, groupCount * 4), *values);
    }
    if (_hasShader) {
      _machine.Run(groupCount);
    } else {
      RunFixedFunction(groupCount);
    }
    Emit(groupCount, results + done);
  }
}

/// Every transform is the identity, so a position is in the camera's space and in clip space at once.
void VertexStage::RunFixedFunction(std::size_t groupCount) {
  const RenderStates& render = _state.render;
  // Pretransformed vertices have no distance to compute fog from, so theirs comes from the alpha
  // of the specular colour.
  const DWORD fogMode = _isPretransformed ? D3DFOG_NONE : render[D3DRS_FOGVERTEXMODE];
  const bool scalesPoints = !_isPretransformed && render[D3DRS_POINTSCALEENABLE];
  for (std::size_t group = 0; group < groupCount; ++group) {
    const Vector& position = _machine[OutPosition][group];
    const auto range = [&] { return Sqrt(Dot3(position, position)); };
    // Fog must be done before lighting, which clears the specular colour whose alpha may be the
    // factor.
    if (render[D3DRS_FOGENABLE]) {
      _machine[OutFog][group][X] =
          fogMode == D3DFOG_NONE
              ? _machine[OutputOf(Specular)][group][Alpha]
              : Visibility(render, fogMode, render[D3DRS_RANGEFOGENABLE] ? range() : Abs(position[Z]));
    }
    if (scalesPoints) {
      const Float4 distance = range();
      // With A and B at 0, C at 1, a distance of 4 and a viewport 480 high, a size of 0.5 becomes
      // 0.5 * 480 / 4 = 60 pixels.
      const Float4 attenuation = AsFloat(render[D3DRS_POINTSCALE_A]) + AsFloat(render[D3DRS_POINTSCALE_B]) * distance +
                                 AsFloat(render[D3DRS_POINTSCALE_C]) * distance * distance;
      _machine[OutPointSize][group][X] *= static_cast<float>(_state.viewport.Height) / Sqrt(attenuation);
    }
  }
  if (!_isPretransformed && render[D3DRS_LIGHTING]) Light(groupCount);
}

/// There are no lights and the material is all zeros, so only what the vertex's colours stand in for is seen.
void VertexStage::Light(std::size_t groupCount) {
  const RenderStates& render = _state.render;
  const auto sourceOf = [&](D3DRENDERSTATETYPE property) -> const Batch* {
    // `D3DMCS_COLOR1` gives 0, `Diffuse`, and `D3DMCS_COLOR2` gives 1, `Specular`.
    // `D3DMCS_MATERIAL` is 0 and wraps to the largest value, which the next line rejects.
    const DWORD color = render[property] - D3DMCS_COLOR1;
    const bool isGiven = color <= Specular && _state.FindElement(D3DDECLUSAGE_COLOR, color);
    return render[D3DRS_COLORVERTEX] && isGiven ? &_machine[OutputOf(color)] : nullptr;
  };
  const Batch* const diffuse = sourceOf(D3DRS_DIFFUSEMATERIALSOURCE);
  const Batch* const ambient = sourceOf(D3DRS_AMBIENTMATERIALSOURCE);
  const Batch* const emissive = sourceOf(D3DRS_EMISSIVEMATERIALSOURCE);
  const Vector ambientLight = Broadcast(Pixels::FromArgb(render[D3DRS_AMBIENT]));
  for (std::size_t group = 0; group < groupCount; ++group) {
    const auto material = [group](const Batch* source) { return source ? (*source)[group] : Vector{}; };
    Vector color = material(ambient) * ambientLight + material(emissive);
    // Alpha comes from the diffuse source alone, replacing what the sum above put there.
    color[Alpha] = material(diffuse)[Alpha];
    // The sources may be these very registers, so they are written only once the group's colour is
    // complete.
    _machine[OutputOf(Diffuse)][group] = color;
    if (render[D3DRS_SPECULARENABLE]) _machine[OutputOf(Specular)][group] = {};
  }
}

/// Turns the output registers into vertices.
void VertexStage::Emit(std::size_t groupCount, Vertex* results) {
  for (std::size_t group = 0; group < groupCount; ++group, results += 4) {
    // Registers hold one component for four vertices; transposed, each lane array holds the four
    // components of one vertex.
    const Vector positions = Transpose(_machine[OutPosition][group]);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      _clipper.Place(results[lane], positions[lane]);
      results[lane].pointSize = _machine[OutPointSize][group][X][lane];
    }
    for (const std::size_t varying : _varyings) {
      const Vector& value = _machine[OutputOf(varying)][group];
      // Colours and the fog factor are clamped to 0 to 1 before interpolation; texture coordinates
      // keep their range.
      const Vector lanes = Transpose(IsTexCoord(varying) ? value : Saturate(value));
      for (std::size_t lane = 0; lane < 4; ++lane) results[lane].varyings[varying] = lanes[lane];
    }
  }
}

}  // namespace Sarnel::Headless::Raster
