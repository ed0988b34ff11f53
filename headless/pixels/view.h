#pragma once

#include "headless/pixels/format.h"

namespace Sarnel::Headless::Pixels {

constexpr std::uint32_t Width(const RECT& rect) { return static_cast<std::uint32_t>(rect.right - rect.left); }
constexpr std::uint32_t Height(const RECT& rect) { return static_cast<std::uint32_t>(rect.bottom - rect.top); }

/// A rectangle of pixels in memory that someone else owns. `pitch` is the step from one row of blocks to the next.
template <class Byte>
struct BasicView {
  const Format* format = nullptr;
  Byte* data = nullptr;
  std::size_t pitch = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  /// The block that holds a pixel.
  Byte* At(std::uint32_t x, std::uint32_t y) const {
    const int shift = format->IsCompressed() ? 2 : 0;
    return data + (y >> shift) * pitch + std::size_t{x >> shift} * format->blockBytes;
  }

  RECT Bounds() const { return {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)}; }

  /// Whether a rectangle holds at least one pixel, and none outside the view.
  bool Contains(const RECT& rect) const {
    return 0 <= rect.left && rect.left < rect.right && static_cast<std::uint32_t>(rect.right) <= width &&
           0 <= rect.top && rect.top < rect.bottom && static_cast<std::uint32_t>(rect.bottom) <= height;
  }

  /// Whether a rectangle within the view cuts no block in two.
  bool IsBlockAligned(const RECT& rect) const {
    const auto onEdge = [side = format->BlockSide()](LONG at, std::uint32_t end) {
      return static_cast<std::uint32_t>(at) % side == 0 || static_cast<std::uint32_t>(at) == end;
    };
    return onEdge(rect.left, 0) && onEdge(rect.top, 0) && onEdge(rect.right, width) && onEdge(rect.bottom, height);
  }

  /// The pixels of a rectangle that lies within the view and starts at a block's corner.
  BasicView Crop(const RECT& rect) const {
    return {format, At(static_cast<std::uint32_t>(rect.left), static_cast<std::uint32_t>(rect.top)), pitch, Width(rect),
            Height(rect)};
  }

  operator BasicView<const Byte>() const { return {format, data, pitch, width, height}; }
};

using View = BasicView<std::uint8_t>;
using ConstView = BasicView<const std::uint8_t>;

}  // namespace Sarnel::Headless::Pixels
