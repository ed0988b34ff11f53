#pragma once

#include <d3d9.h>

#include <bit>
#include <span>
#include <string>
#include <vector>

#include "tests/support/rig.h"

namespace Sarnel::Testing {

inline constexpr D3DCOLOR Black = 0xFF000000, White = 0xFFFFFFFF, Red = 0xFFFF0000, Green = 0xFF00FF00,
                          Blue = 0xFF0000FF;
inline constexpr D3DCOLOR Background = 0x66336699;  ///< 0.2, 0.4, 0.6, with alpha 0.4.

struct Vertex {
  float x = 0, y = 0, z = 0.5f, w = 1;
  D3DCOLOR diffuse = White, specular = 0;
  float u = 0, v = 0;
};

using Vertices = std::vector<Vertex>;

/// What a vertex's position is given in. In the window, `w` is its reciprocal.
enum class Space { Window, Clip };

/// A state and its value, which may be a float.
template <class State>
struct Setting {
  template <class Value>
  Setting(State state, Value value) : state(state), value(static_cast<std::uint32_t>(value)) {}
  Setting(State state, float value) : state(state), value(std::bit_cast<std::uint32_t>(value)) {}

  State state;
  std::uint32_t value;
};

using RenderStates = std::vector<Setting<D3DRENDERSTATETYPE>>;
using SamplerStates = std::vector<Setting<D3DSAMPLERSTATETYPE>>;
using Bytes = std::vector<std::uint8_t>;

template <class T>
Bytes BytesOf(const std::vector<T>& values) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(values.data());
  return {first, first + values.size() * sizeof(T)};
}

Bytes Repeated(const Bytes& bytes, int times);

/// The most that two colours differ by in any channel.
int Distance(D3DCOLOR first, D3DCOLOR second);

/// A device within a scene, drawing to a small cleared target with depth and stencil, and with lighting off. The target
/// is divided into cells, one for each case of a test. A call that fails here throws.
class Canvas {
public:
  static constexpr int Side = 64, CellSide = 8;

  /// Cells and expectations are for a canvas of the usual side.
  explicit Canvas(int side = Side);

  Direct3DDevice9& Device() const { return *_rig.device; }
  std::vector<std::uint32_t> Picture() const { return _rig.ReadBackBuffer(); }

  /// Turns back from another render target.
  void UseBackBuffer();

  void Set(const RenderStates& states);
  void SetSampler(const SamplerStates& states, unsigned sampler = 0);

  /// Binds a square texture, with these bytes in each level.
  void SetTexture(D3DFORMAT format, unsigned side, const std::vector<Bytes>& levels, unsigned sampler = 0,
                  DWORD usage = 0);

  /// In assembly language; an empty text stands for the fixed function.
  void SetShaders(const std::string& vertexShader, const std::string& pixelShader = "");

  void SetStream(unsigned stream, const Bytes& bytes, unsigned stride, unsigned offset = 0);
  void SetIndices(D3DFORMAT format, const Bytes& bytes);
  void SetElements(const std::vector<D3DVERTEXELEMENT9>& elements);

  /// Binds vertices to stream 0, with their format.
  void SetVertices(const Vertices& vertices, Space space = Space::Window);

  void Draw(D3DPRIMITIVETYPE type, unsigned primitiveCount, unsigned startVertex = 0);

  /// Moves on to the next cell, whose middle must end up in a colour.
  void NextCell(D3DCOLOR expected, const std::string& note = "");

  /// A clockwise strip of two triangles over the current cell, like `model` but for x, y, u and v. The texture
  /// coordinates run from the model's to 1 more.
  Vertices Cell(const Vertex& model = {}, Space space = Space::Window) const;

  /// Draws such a strip.
  void Fill(const Vertex& model = {}, Space space = Space::Window);

  void Expect(int x, int y, D3DCOLOR expected, const std::string& note = "");

  /// The pixels that are not as expected, a line for each.
  std::string Surprises() const;

private:
  struct Expectation {
    int x, y;
    D3DCOLOR color;
    std::string note;
  };

  Rig _rig;
  int _cellX = -CellSide, _cellY = 0;
  std::vector<Expectation> _expectations;
};

}  // namespace Sarnel::Testing
