#pragma once

#include <cstdint>

namespace Sarnel::Interop {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const Point&) const = default;
};

/// Reaches the platform as left = x, top = y, right = x + width, bottom = y + height; the sums wrap in 32 bits.
///
/// <windows.h> declares a function of this name. Where both are in scope, write `Sarnel::Interop::Rectangle`.
struct Rectangle {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool operator==(const Rectangle&) const = default;
};

}  // namespace Sarnel::Interop
