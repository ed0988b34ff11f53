#pragma once

#include "headless/raster/machine.h"
#include "headless/raster/output.h"
#include "headless/raster/usage.h"

namespace Sarnel::Headless::Raster {

/// How much a quantity changes from one pixel to the next.
struct Gradient {
  float across = 0, down = 0;
};

/// What the pixels of a point, a line or a triangle are interpolated from.
struct Primitive {
  std::array<const Vertex*, 3> corners;  ///< A line or a point repeats its first.
  std::array<Gradient, 2> shares{};      ///< Of the second and third corner, which are 0 at the first.
};

/// What the pieces that one primitive is cut into have in common.
struct Face {
  const Vertex* first;  ///< Gives the colours in flat shading.
  bool isCounterClockwise = false;
  float depthBias = 0;
};

/// The pixels of a row from `left` up to but not including `right`. It lies within the render target, or is empty.
struct Span {
  std::int32_t left = 0, right = 0;
};

/// Gathers covered quads into batches, which may run across primitives, and takes them to the render target.
class PixelStage {
public:
  /// Memory that lasts from draw to draw.
  struct Workspace {
    Machine machine{Bytecode::Profile::Ps20};
    Samplers samplers;
    BlockCache blocks;
    std::array<Quad, BatchGroups> quads{};
    Batch fog{};
  };

  PixelStage(const State& state, const Usage& usage, Workspace& workspace);

  /// Begins a primitive. Its vertices are not read afterwards.
  void Begin(const Primitive& primitive, const Face& face);

  /// Covers pixels of the even row `y` and of the row below it.
  void Cover(std::int32_t y, Span upper, Span lower);

  /// Finishes all that has been covered.
  void Flush();

private:
  /// A value at the first corner, and how far from it those at the other two are.
  template <class T>
  struct Interpolant {
    T first, toSecond, toThird;

    T At(Float4 second, Float4 third) const { return first + toSecond * second + toThird * third; }
  };

  Batch& InputOf(std::size_t varying);
  void Interpolate();
  void ShadeFixedFunction(Batch& colors);
  void ApplyFog(Batch& colors);
  void TestLate(const Batch& colors);

  const State& _state;
  const Usage& _usage;
  Workspace& _workspace;
  DepthStencil _depthStencil;
  Blender _blender;
  bool _testsEarly;  ///< Nothing in shading can change the outcome, so hidden quads need not be shaded.

  std::size_t _readyCount = 0;  ///< The quads whose varyings have been interpolated.
  std::size_t _quadCount = 0;   ///< Those, and the ones of the current primitive that await it.

  Float4 _originX{}, _originY{};  ///< The first corner, less each lane's row within its quad.
  std::array<Float4, 2> _sharesAcross{}, _sharesDown{};
  Interpolant<Float4> _depth{}, _inverseW{};
  std::array<Interpolant<Float4>, VaryingCount> _varyings;  ///< By component, and with the distances divided by w.
  bool _isCounterClockwise = false;
};

}  // namespace Sarnel::Headless::Raster
