/*
 * Carries quads through the depth and stencil tests and blends their colours into the render
 * target. Both `DepthStencil` and `Blender` turn the render states into masks and factors once, at
 * construction, and then work through `UpdateQuads`, which reads a quad's four pixels as integers,
 * lets a callback change them and writes them back. The tests clear lanes in `Quad::alive`, and
 * `Blender::Write` leaves those pixels alone, so testing has to come before writing. A quad is
 * stored before the next is read, so overlapping quads see each other's results.
 */
#include "headless/raster/output.h"

#include <algorithm>

#include "headless/pixels/codec.h"

namespace Sarnel::Headless::Raster {
namespace {

// The cast keeps the bits, so a mask of 0xFFFFFFFF becomes -1 in each lane.
Int4 SplatState(DWORD state) { return Splat(static_cast<std::int32_t>(state)); }

/// `Row` holds two `Pixel`s. If `MayOverhang`, a quad's right column or bottom row may lie outside the surface.
template <class Pixel, class Row, bool MayOverhang, class Quads, class Change>
void UpdateQuadsAs(const Pixels::View surface, Quads quads, Change change) {
  using Words [[gnu::vector_size(4 * sizeof(Pixel))]] = Pixel;
  using Rows [[gnu::vector_size(2 * sizeof(Row))]] = Row;
  for (auto& quad : quads) {
    // With a width of 5, the quad at x = 4 has its right column outside. Then a single pixel per
    // row is read and written, and the missing ones count as zero.
    const bool isWide = !MayOverhang || quad.x + 1 < surface.width;
    const bool isTall = !MayOverhang || quad.y + 1 < surface.height;
    const auto read = [&](const std::uint8_t* row) { return isWide ? Read<Row>(row) : Read<Pixel>(row); };
    const auto write = [&](std::uint8_t* row, Row pixels) {
      isWide ? Write(row, pixels) : Write(row, static_cast<Pixel>(pixels));
    };
    std::uint8_t* const top = surface.data + quad.y * surface.pitch + quad.x * sizeof(Pixel);
    const Rows before{read(top), isTall ? read(top + surface.pitch) : 0};
    // Widening gives each pixel an `Int4` lane, whatever its size in memory, so `change` is
    // written once for both sizes.
    const Int4 words = change(quad, __builtin_convertvector(std::bit_cast<Words>(before), Int4));
    const auto after = std::bit_cast<Rows>(__builtin_convertvector(words, Words));
    write(top, after[0]);
    if (isTall) write(top + surface.pitch, after[1]);
  }
}

/// Replaces the words of each quad, in a surface of 16-bit or 32-bit pixels, with `change(quad, words)`.
template <class Quads, class Change>
void UpdateQuads(const Pixels::View& surface, Quads quads, Change change) {
  if (surface.format->blockBytes == 2) return UpdateQuadsAs<std::uint16_t, std::uint32_t, true>(surface, quads, change);
  // Quads start at even coordinates, so with even sides none can overhang and the checks are
  // compiled out.
  const bool hasOddSide = (surface.width | surface.height) % 2 != 0;
  if (hasOddSide) return UpdateQuadsAs<std::uint32_t, std::uint64_t, true>(surface, quads, change);
  UpdateQuadsAs<std::uint32_t, std::uint64_t, false>(surface, quads, change);
}

}  // namespace

// Without a depth test the comparison always passes and no depth bits are written, so the stencil
// test can run alone and takes its pass operation. The counterclockwise face starts as a copy of
// the clockwise one and differs only in two-sided mode.
DepthStencil::DepthStencil(const State& state)
    : _surface(state.depthBuffer),
      _testsDepth(state.TestsDepth()),
      _testsStencil(state.TestsStencil()),
      _passesDepth(_testsDepth ? state.render[D3DRS_ZFUNC] : D3DCMP_ALWAYS),
      _clockwise{Comparison(state.render[D3DRS_STENCILFUNC]), state.render[D3DRS_STENCILFAIL],
                 state.render[D3DRS_STENCILZFAIL], state.render[D3DRS_STENCILPASS]},
      _counterClockwise(_clockwise) {
  const RenderStates& render = state.render;
  if (_testsDepth) {
    _depth = Field(_surface.format->channels[0]);
    _depthWriteBits = _depth.Bits() & MaskIf(render[D3DRS_ZWRITEENABLE]);
  }
  if (_testsStencil) {
    _stencil = Field(_surface.format->channels[1]);
    // The write mask is cut to the stencil's range before it is moved into position, so that it
    // cannot touch the depth bits of the same word.
    _stencilWriteBits = _stencil.Place(SplatState(render[D3DRS_STENCILWRITEMASK]) & _stencil.Largest());
    _reference = SplatState(render[D3DRS_STENCILREF]) & _stencil.Largest();
    // This needs no such limit, as it is applied to a reference and a stored value that are both
    // within range.
    _stencilMask = SplatState(render[D3DRS_STENCILMASK]);
  }
  if (render[D3DRS_TWOSIDEDSTENCILMODE]) {
    _counterClockwise = {Comparison(render[D3DRS_CCW_STENCILFUNC]), render[D3DRS_CCW_STENCILFAIL],
                         render[D3DRS_CCW_STENCILZFAIL], render[D3DRS_CCW_STENCILPASS]};
  }
}

void DepthStencil::Test(std::span<Quad> quads) const {
  // The surface is not touched at all if neither test is on.
  if (!_testsDepth && !_testsStencil) return;
  UpdateQuads(_surface, quads, [this](Quad& quad, Int4 words) {
    // Depth is compared as the integer that the surface would store, so drawing again at the same
    // depth compares as equal. Saturating first keeps it in range and turns what is not a number
    // into 0.
    const Int4 depth = _depth.Quantize(Saturate(quad.depth));
    const Int4 passesDepth = _passesDepth(depth, _depth.Extract(words));
    // The stencil comes before depth failures are removed from `alive`, because those pixels still
    // need their depth-fail operation. It does remove its own failures, so they write no depth.
    if (_testsStencil) words = TestStencil(quad, passesDepth, words);
    quad.alive &= passesDepth;
    return Select(quad.alive & _depthWriteBits, _depth.Place(depth), words);
  });
}

/// Gives the words with their stencil updated.
Int4 DepthStencil::TestStencil(Quad& quad, Int4 passesDepth, Int4 words) const {
  const StencilFace& face = quad.isCounterClockwise ? _counterClockwise : _clockwise;
  const Int4 stencil = _stencil.Extract(words);
  // The reference is the left operand: `D3DCMP_LESS` passes where the reference is less than the
  // stored value.
  const Int4 passes = face.passes(_reference & _stencilMask, stencil & _stencilMask);
  const Int4 ifPasses = Select(passesDepth, Operate(face.onPass, stencil), Operate(face.onDepthFail, stencil));
  const Int4 updated = Select(passes, ifPasses, Operate(face.onFail, stencil));
  // `alive` is narrowed only after this, since pixels that fail the stencil test still get the
  // fail operation.
  words = Select(quad.alive & _stencilWriteBits, _stencil.Place(updated), words);
  quad.alive &= passes;
  return words;
}

/// Only the low bits of the result count. A true comparison is -1.
Int4 DepthStencil::Operate(DWORD operation, Int4 stencil) const {
  switch (operation) {
    case D3DSTENCILOP_ZERO: return Int4{};
    case D3DSTENCILOP_REPLACE: return _reference;
    // Subtracting a true comparison adds one, so an 8-bit stencil goes from 254 to 255 and stays
    // there. The plain increment below gives 256, whose low eight bits are 0, and so wraps.
    case D3DSTENCILOP_INCRSAT: return stencil - (stencil < _stencil.Largest());
    case D3DSTENCILOP_DECRSAT: return stencil + (stencil > 0);
    case D3DSTENCILOP_INVERT: return ~stencil;
    case D3DSTENCILOP_INCR: return stencil + 1;
    case D3DSTENCILOP_DECR: return stencil - 1;
    default: return stencil;
  }
}

Blender::Blender(const State& state)
    : _target(state.colorBuffer),
      _packing(*state.colorBuffer.format),
      _blends(state.render[D3DRS_ALPHABLENDENABLE] != 0) {
  for (std::size_t channel = 0; channel < 4; ++channel) {
    // Bit 0 of the state enables red and bit 3 alpha. A disabled channel contributes no bits, so
    // its old value survives each write.
    _writeBits |= _packing[channel].Bits() & MaskIf(state.render[D3DRS_COLORWRITEENABLE] >> channel & 1);
    if (_blends) _equations[channel] = Resolve(state.render, channel);
  }
  // Constant factors carry the source alpha as their term with a scale of 0, so one plus one
  // qualifies for the short path as well. Without blending the equations stay at operation 0,
  // which rules it out.
  const Equation& red = _equations[X];
  _weighsBySourceAlpha = red.operation == D3DBLENDOP_ADD && red.source.term == SourceTerms + Alpha &&
                         red.destination.term == SourceTerms + Alpha && std::ranges::count(_equations, red) == 4;
}

Blender::Equation Blender::Resolve(const RenderStates& render, std::size_t channel) {
  const bool isSeparate = channel == Alpha && render[D3DRS_SEPARATEALPHABLENDENABLE];
  const DWORD operation = render[isSeparate ? D3DRS_BLENDOPALPHA : D3DRS_BLENDOP];
  const DWORD source = render[isSeparate ? D3DRS_SRCBLENDALPHA : D3DRS_SRCBLEND];
  DWORD destination = render[isSeparate ? D3DRS_DESTBLENDALPHA : D3DRS_DESTBLEND];
  // These two source factors decide the destination factor too, whatever its own state says.
  if (source == D3DBLEND_BOTHSRCALPHA) destination = D3DBLEND_INVSRCALPHA;
  if (source == D3DBLEND_BOTHINVSRCALPHA) destination = D3DBLEND_SRCALPHA;

  const float given = Pixels::FromArgb(render[D3DRS_BLENDFACTOR])[channel];
  const float isAlpha = channel == Alpha ? 1 : 0;
  // The rows follow the numeric order of `D3DBLEND`, which `factor` uses as the index, so they
  // must not be rearranged and the state must be one of these values.
  const Factor factors[] = {
      {0},                                    // ZERO
      {1},                                    // ONE
      {0, 1, SourceTerms + channel},          // SRCCOLOR
      {1, -1, SourceTerms + channel},         // INVSRCCOLOR
      {0, 1, SourceTerms + Alpha},            // SRCALPHA
      {1, -1, SourceTerms + Alpha},           // INVSRCALPHA
      {0, 1, DestinationTerms + Alpha},       // DESTALPHA
      {1, -1, DestinationTerms + Alpha},      // INVDESTALPHA
      {0, 1, DestinationTerms + channel},     // DESTCOLOR
      {1, -1, DestinationTerms + channel},    // INVDESTCOLOR
      {isAlpha, 1 - isAlpha, SaturatedTerm},  // SRCALPHASAT
      {0, 1, SourceTerms + Alpha},            // BOTHSRCALPHA
      {1, -1, SourceTerms + Alpha},           // BOTHINVSRCALPHA
      {given},                                // BLENDFACTOR
      {1 - given},                            // INVBLENDFACTOR
  };
  // Folding the sign into the factor turns both subtractions into sums. For `D3DBLENDOP_SUBTRACT`,
  // a destination factor of 1 - a becomes -1 + a, which is -0.75 at a = 0.25.
  const auto factor = [&](DWORD blend, DWORD negatedBy) {
    const auto& row = factors[blend - D3DBLEND_ZERO];
    const float sign = operation == negatedBy ? -1 : 1;
    return Factor{sign * row.constant, sign * row.scale, row.term};
  };
  return {factor(source, D3DBLENDOP_REVSUBTRACT), factor(destination, D3DBLENDOP_SUBTRACT), operation};
}

void Blender::Write(std::span<const Quad> quads, const Batch& colors) const {
  if (!_blends) return Write(quads, colors, [](const Vector& source, const Vector&) { return source; });
  if (!_weighsBySourceAlpha) {
    return Write(quads, colors,
                 [this](const Vector& source, const Vector& destination) { return Blend(source, destination); });
  }
  Write(quads, colors, [equation = _equations[X]](const Vector& source, const Vector& destination) {
    // Source 0.8 with alpha 0.25 over 0.4, weighed by alpha and its inverse, gives 0.2 + 0.3 =
    // 0.5. Nothing here is negative, as the operation is an addition, so an upper bound is enough.
    const Vector sum = source * equation.source(source[Alpha]) + destination * equation.destination(source[Alpha]);
    return EachComponent(Min, sum, Replicate(Splat(1.0f)));
  });
}

template <class Combine>
void Blender::Write(std::span<const Quad> quads, const Batch& colors, Combine combine) const {
  // Advances once per quad, dead or alive, which keeps colours and quads in step. `colors` needs
  // at least as many groups as there are quads.
  const Vector* source = colors.data();
  UpdateQuads(_target, quads, [&](const Quad& quad, Int4 words) {
    const Vector color = combine(Saturate(*source++), _packing.Unpack(words));
    return Select(quad.alive & _writeBits, _packing.Pack(color), words);
  });
}

Vector Blender::Blend(const Vector& source, const Vector& destination) const {
  const Float4 saturated = Min(source[Alpha], 1 - destination[Alpha]);
  // The order must match `SourceTerms`, `DestinationTerms` and `SaturatedTerm`, which index this
  // array.
  const Float4 terms[] = {source[X],      source[Y],      source[Z],          source[Alpha], destination[X],
                          destination[Y], destination[Z], destination[Alpha], saturated};
  const auto blend = [&terms](const Equation& equation, Float4 from, Float4 onto) {
    const auto& [ofSource, ofDestination, operation] = equation;
    // Minimum and maximum ignore the blend factors.
    if (operation == D3DBLENDOP_MIN) return Min(from, onto);
    if (operation == D3DBLENDOP_MAX) return Max(from, onto);
    // Subtraction can go below zero: 0.5 - 0.6 is stored as 0.
    return Saturate(from * ofSource(terms[ofSource.term]) + onto * ofDestination(terms[ofDestination.term]));
  };
  return EachComponent(blend, _equations, source, destination);
}

}  // namespace Sarnel::Headless::Raster
