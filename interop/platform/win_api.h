#pragma once

#include <cstdint>

#include "interop/export.h"
#include "interop/geometry.h"
#include "interop/platform/codes.h"

namespace Sarnel::Interop::Platform {

/// Questions about the engine's window, and the parts of a mouse message. Nothing here reports a failure.
class SARNEL_API WinApi {
public:
  WinApi() = delete;

  /// The wheel delta of one notch.
  static constexpr std::int32_t WHEEL_DELTA_BASE = 120;

  /// The client area, in client coordinates. All zero for a handle that names no window.
  static Rectangle GetWindowClientRect(void* windowHandle) noexcept;

  /// A client point in screen coordinates. Unchanged for a handle that names no window.
  static Point ClientToScreen(void* windowHandle, Point localPoint) noexcept;

  /// The part of the window that the cursor is on, by the default hit test: the window's own procedure is not asked.
  /// `Nowhere` if the cursor cannot be read, or is over a child window, another window or none.
  static HitTestResult TestWindowPoint(void* hWnd) noexcept;

  /// The x of a mouse message's position parameter.
  static constexpr std::int32_t GetXParam(std::int32_t value) noexcept { return static_cast<std::int16_t>(value); }

  /// The y of a mouse message's position parameter.
  static constexpr std::int32_t GetYParam(std::int32_t value) noexcept { return value >> 16; }

  /// The `MK` bits of a mouse message's other parameter.
  static constexpr std::uint16_t GetKeyStateParam(std::int32_t value) noexcept {
    return static_cast<std::uint16_t>(value);
  }

  /// The wheel delta of that parameter, positive away from the user.
  static constexpr std::int16_t GetWheelDeltaParam(std::int32_t value) noexcept {
    return static_cast<std::int16_t>(value >> 16);
  }
};

}  // namespace Sarnel::Interop::Platform
