#pragma once

#include "headless/raster/rasterizer.h"
#include "headless/raster/vertex_stage.h"

namespace Sarnel::Headless::Raster {

/// The highest number among the vertices of a well-formed call that has primitives. Nothing if it runs out of indices,
/// or if a number is negative or beyond 32 bits.
std::optional<std::uint32_t> LastVertex(const DrawCall& call);

/// Makes primitives of a draw's vertices. It takes them in long runs, within which a shared vertex is shaded once.
class Assembler {
public:
  /// `LastVertex` has accepted the call.
  void Draw(const DrawCall& call, VertexStage& vertices, Rasterizer& rasterizer);

private:
  using Slot = std::uint16_t;
  static constexpr std::size_t SlotCount = 4096;
  static constexpr std::size_t MaxCorners = 6 * SlotCount;

  Slot SlotOf(std::uint32_t number);
  void DrawRun(std::size_t cornersEach, VertexStage& vertices, Rasterizer& rasterizer);

  std::array<Slot, 4 * SlotCount> _hints{};  ///< Where a vertex was put last, by the low bits of its number.
  std::array<std::uint32_t, SlotCount> _numbers{};
  std::array<Vertex, SlotCount> _shaded{};
  std::array<Slot, MaxCorners> _corners{};
  std::size_t _slotCount = 0, _cornerCount = 0;
};

}  // namespace Sarnel::Headless::Raster
