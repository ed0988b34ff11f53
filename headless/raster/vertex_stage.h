#pragma once

#include "headless/raster/clipper.h"
#include "headless/raster/elements.h"
#include "headless/raster/machine.h"

namespace Sarnel::Headless::Raster {

/// Reads vertices from the streams and shades them, for one draw.
class VertexStage {
public:
  VertexStage(const State& state, const Varyings& varyings, const Clipper& clipper, Machine& machine);

  /// Whether the vertices have a position, and the streams hold all that is read of the vertices up to `last`.
  bool CanRead(std::uint32_t last) const;

  /// Shades the numbered vertices, a multiple of four of them, into as many results.
  void Shade(std::span<const std::uint32_t> numbers, Vertex* results);

private:
  /// An element that is read, and the register that takes it.
  struct Binding {
    const D3DVERTEXELEMENT9* element;
    Batch* values;
  };

  /// A register that holds a fixed value unless something writes it.
  struct Preset {
    Batch* values;
    Float4 value;
  };

  void BindShader();
  void BindFixedFunction();
  void Bind(Bytecode::Register reg, const D3DVERTEXELEMENT9* element, Float4 otherwise);

  void RunFixedFunction(std::size_t groupCount);
  void Light(std::size_t groupCount);
  void Emit(std::size_t groupCount, Vertex* results);

  static constexpr std::size_t MaxRegisters = 32;

  const State& _state;
  const Varyings& _varyings;
  const Clipper& _clipper;
  Machine& _machine;
  bool _isPretransformed;
  bool _hasShader;
  std::array<Binding, MaxRegisters> _bindings;
  std::array<Preset, MaxRegisters> _presets;
  std::size_t _bindingCount = 0, _presetCount = 0;
};

}  // namespace Sarnel::Headless::Raster
