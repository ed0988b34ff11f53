/*
 * Answers questions about a window's client area and the cursor by asking the platform afresh on
 * each call.
 */
#include "interop/platform/win_api.h"

#include <windows.h>

namespace Sarnel::Interop::Platform {

Rectangle WinApi::GetWindowClientRect(void* windowHandle) noexcept {
  RECT rect{};
  GetClientRect(static_cast<HWND>(windowHandle), &rect);
  // Subtracts unsigned, so that extreme edges wrap instead of overflowing; edges 10 and 110 give
  // 100.
  const auto length = [](LONG start, LONG end) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start));
  };
  return {rect.left, rect.top, length(rect.left, rect.right), length(rect.top, rect.bottom)};
}

Point WinApi::ClientToScreen(void* windowHandle, Point localPoint) noexcept {
  POINT point{localPoint.x, localPoint.y};
  ::ClientToScreen(static_cast<HWND>(windowHandle), &point);
  return {point.x, point.y};
}

HitTestResult WinApi::TestWindowPoint(void* hWnd) noexcept {
  POINT cursor{};
  if (!GetCursorPos(&cursor)) return HitTestResult::Nowhere;
  const HWND window = WindowFromPoint(cursor);
  if (!window || window != hWnd) return HitTestResult::Nowhere;
  // Packs the screen point as a mouse message does, x in the low half: (-5, 300) becomes
  // 0x012CFFFB.
  const auto position = static_cast<std::int32_t>((cursor.x & 0xFFFF) | (cursor.y & 0xFFFF) << 16);
  return static_cast<HitTestResult>(DefWindowProcW(window, WM_NCHITTEST, 0, position));
}

}  // namespace Sarnel::Interop::Platform
