/*
 * Turns the indices of a draw call into points, lines and triangles for the rasterizer. `Draw`
 * collects corners as slot numbers, with `SlotOf` finding or assigning the slot of each vertex,
 * and `DrawRun` shades the collected vertices together before drawing from them. `Draw` checks no
 * index itself, so `LastVertex` has to come first.
 */
#include "headless/raster/assembler.h"

#include <algorithm>

namespace Sarnel::Headless::Raster {
namespace {

/// Where among the indices a primitive's corners are, in the order that keeps its winding and puts first the corner
/// that flat shading takes.
std::array<std::uint32_t, 3> CornersOf(const DrawCall& call, std::uint32_t primitive) {
  // An odd strip triangle swaps its last two corners to undo the strip's alternating winding: with
  // `first` at 1 it takes 1, 3, 2. For points and lines the surplus places go unread.
  const std::uint32_t first = primitive * call.Step();
  if (call.type == D3DPT_TRIANGLEFAN) return {first + 1, first + 2, 0};
  if (call.type == D3DPT_TRIANGLESTRIP && primitive % 2 == 1) return {first, first + 2, first + 1};
  return {first, first + 1, first + 2};
}

std::uint32_t IndexAt(const DrawCall& call, std::size_t place) {
  if (call.indexBytes == 0) return static_cast<std::uint32_t>(place);
  const std::uint8_t* index = &call.indices[place * call.indexBytes];
  return call.indexBytes == 2 ? Read<std::uint16_t>(index) : Read<std::uint32_t>(index);
}

}  // namespace

std::optional<std::uint32_t> LastVertex(const DrawCall& call) {
  const std::uint32_t count = call.IndexCount();
  std::uint32_t lowest = 0, highest = count - 1;
  if (call.indexBytes != 0) {
    // Dividing leaves out a partial index at the end: 7 bytes hold three 2-byte indices.
    if (call.indices.size() / call.indexBytes < count) return std::nullopt;
    lowest = highest = IndexAt(call, 0);
    for (std::size_t place = 1; place < count; ++place) {
      lowest = std::min(lowest, IndexAt(call, place));
      highest = std::max(highest, IndexAt(call, place));
    }
  }
  if (call.baseVertex + lowest < 0 || call.baseVertex + highest > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(call.baseVertex + highest);
}

void Assembler::Draw(const DrawCall& call, VertexStage& vertices, Rasterizer& rasterizer) {
  const std::size_t cornersEach = call.CornersEach();
  for (std::uint32_t primitive = 0; primitive < call.primitiveCount; ++primitive) {
    // Assumes that every corner needs a new slot, so a primitive is never split between runs: with
    // 4094 slots taken, a triangle starts a new run.
    if (_slotCount + cornersEach > SlotCount || _cornerCount + cornersEach > MaxCorners) {
      DrawRun(cornersEach, vertices, rasterizer);
    }
    const auto places = CornersOf(call, primitive);
    for (std::size_t i = 0; i < cornersEach; ++i) {
      _corners[_cornerCount++] = SlotOf(static_cast<std::uint32_t>(call.baseVertex + IndexAt(call, places[i])));
    }
  }
  // Nothing may wait for the next call, which can have another primitive type or other vertices
  // under the same numbers.
  DrawRun(cornersEach, vertices, rasterizer);
}

/// A hint is believed only if its slot bears it out, so the hints never need clearing.
Assembler::Slot Assembler::SlotOf(std::uint32_t number) {
  Slot& hint = _hints[number % _hints.size()];
  // Entries of `_numbers` below `_slotCount` were written in this run, so a match there is right
  // even if the hint is older. Numbers 5 and 16389 share a hint; when they alternate, they are
  // only shaded more often.
  if (hint >= _slotCount || _numbers[hint] != number) {
    hint = static_cast<Slot>(_slotCount++);
    _numbers[hint] = number;
  }
  return hint;
}

// Pads the run with its first vertex to a multiple of four, so 5 slots become 8. `SlotCount` is
// itself such a multiple, so the padding fits, and no corner refers to it.
void Assembler::DrawRun(std::size_t cornersEach, VertexStage& vertices, Rasterizer& rasterizer) {
  while (_slotCount % 4 != 0) _numbers[_slotCount++] = _numbers[0];
  vertices.Shade({_numbers.data(), _slotCount}, _shaded.data());
  for (std::size_t first = 0; first < _cornerCount; first += cornersEach) {
    const auto corner = [&](std::size_t i) -> const Vertex& { return _shaded[_corners[first + i]]; };
    switch (cornersEach) {
      case 1: rasterizer.Draw(corner(0)); break;
      case 2: rasterizer.Draw(corner(0), corner(1)); break;
      default: rasterizer.Draw(corner(0), corner(1), corner(2));
    }
  }
  _slotCount = _cornerCount = 0;
}

}  // namespace Sarnel::Headless::Raster
