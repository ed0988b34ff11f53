#pragma once

#include "headless/raster/packing.h"
#include "headless/raster/state.h"

// The tests that a pixel must pass, and its way into the render target. Quads are taken strictly in order, so those of
// one batch may overlap.

namespace Sarnel::Headless::Raster {

struct Quad {
  Int4 alive;  ///< The pixels that are covered, and have failed no test.
  Float4 depth;
  Float4 second, third;  ///< The shares of those corners of the primitive, as seen in the window.
  std::uint32_t x, y;    ///< Of the top left pixel. Both are even.
  bool isCounterClockwise;
};

/// A `D3DCMPFUNC`. Less one, its value has a bit for each outcome that passes.
class Comparison {
public:
  explicit Comparison(DWORD function)
      : _ifEqual(MaskIf((function - 1) & 2)),
        _flipIfLess(MaskIf((function - 1) & 1) ^ _ifEqual),
        _flipIfGreater(MaskIf((function - 1) & 4) ^ _ifEqual) {}

  Int4 operator()(Int4 a, Int4 b) const { return _ifEqual ^ ((a < b) & _flipIfLess) ^ ((a > b) & _flipIfGreater); }

private:
  Int4 _ifEqual, _flipIfLess, _flipIfGreater;
};

class DepthStencil {
public:
  explicit DepthStencil(const State& state);

  /// Tests the living pixels and updates the surface. Those that fail are alive no more.
  void Test(std::span<Quad> quads) const;

private:
  struct StencilFace {
    Comparison passes;
    DWORD onFail, onDepthFail, onPass;
  };

  Int4 TestStencil(Quad& quad, Int4 passesDepth, Int4 words) const;
  Int4 Operate(DWORD operation, Int4 stencil) const;

  Pixels::View _surface;
  bool _testsDepth, _testsStencil;
  Field _depth, _stencil;
  Comparison _passesDepth;
  Int4 _depthWriteBits{}, _stencilWriteBits{};
  Int4 _reference{}, _stencilMask{};
  StencilFace _clockwise, _counterClockwise;
};

class Blender {
public:
  explicit Blender(const State& state);

  /// Puts the living pixels of each quad, with the colour of the same index, into the render target.
  void Write(std::span<const Quad> quads, const Batch& colors) const;

private:
  /// What a factor can depend on: the source's channels, the destination's, and the saturated source alpha.
  static constexpr std::size_t SourceTerms = 0, DestinationTerms = 4, SaturatedTerm = 8;

  /// Every blend factor, with the sign that the operation gives it, is linear in one term.
  struct Factor {
    float constant = 0, scale = 0;
    std::size_t term = SourceTerms + Alpha;

    bool operator==(const Factor&) const = default;
    Float4 operator()(Float4 value) const { return constant + scale * value; }
  };

  struct Equation {
    Factor source, destination;
    DWORD operation = 0;

    bool operator==(const Equation&) const = default;
  };

  static Equation Resolve(const RenderStates& render, std::size_t channel);

  template <class Combine>
  void Write(std::span<const Quad> quads, const Batch& colors, Combine combine) const;
  Vector Blend(const Vector& source, const Vector& destination) const;

  Pixels::View _target;
  Packing _packing;
  Int4 _writeBits{};
  bool _blends;
  std::array<Equation, 4> _equations{};
  bool _weighsBySourceAlpha;  ///< The common case: the same sum in every channel, and no other term.
};

}  // namespace Sarnel::Headless::Raster
