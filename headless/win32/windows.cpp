// The platform's questions about windows and the cursor.

#include "headless/win32/desktop_state.h"

using namespace Sarnel::Headless::Win32;

BOOL GetClientRect(HWND window, RECT* rect) {
  const DesktopLock desktop;
  const WindowState* state = desktop->Find(window);
  if (!state || !rect) return FALSE;
  *rect = {0, 0, static_cast<LONG>(state->client.width), static_cast<LONG>(state->client.height)};
  return TRUE;
}

// Moves the point in place by the origin of the client area: with the origin at (100, 50), the
// point (5, 5) becomes (105, 55).
BOOL ClientToScreen(HWND window, POINT* point) {
  const DesktopLock desktop;
  const WindowState* state = desktop->Find(window);
  if (!state || !point) return FALSE;
  const Position origin = desktop->ClientOrigin(*state);
  *point = {static_cast<LONG>(origin.x + point->x), static_cast<LONG>(origin.y + point->y)};
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  const DesktopLock desktop;
  if (desktop->isDisplayLost || !point) return FALSE;
  *point = {desktop->cursor.x, desktop->cursor.y};
  return TRUE;
}

// The temporary lock lasts until the end of the full expression, so it is still there while
// `WindowAt` runs.
HWND WindowFromPoint(POINT point) { return DesktopLock()->WindowAt({point.x, point.y}); }

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM lParam) {
  const DesktopLock desktop;
  const WindowState* state = desktop->Find(window);
  if (!state || message != WM_NCHITTEST) return 0;
  const Position origin = desktop->ClientOrigin(*state);
  // The low word of `lParam` is the screen x and the next word the y. The signed 16-bit casts keep
  // negative coordinates: 0xFFF6 is -10, not 65526. Taking off the origin makes both relative to
  // the client area.
  return state->HitTest(
      {static_cast<std::int16_t>(lParam) - origin.x, static_cast<std::int16_t>(lParam >> 16) - origin.y});
}
