/*
 * Opens a plain window and keeps its handle for the other two functions, so OpenWindow has to come
 * first. The default window procedure handles all messages, and its answer to the close button is
 * to destroy the window. Pump notices that by asking whether the handle is still valid.
 */
#include <windows.h>

#include "host.h"

namespace Host {
namespace {

HWND window;

}  // namespace

void* OpenWindow(int clientWidth, int clientHeight) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = L"Sarnel Interop";
  RegisterClassW(&windowClass);

  constexpr DWORD Style = WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  RECT outer{0, 0, clientWidth, clientHeight};
  // Grows the rectangle by the frame and caption, so that the client area gets the requested size.
  // Left and top become negative, hence the subtractions below.
  AdjustWindowRect(&outer, Style, FALSE);
  window = CreateWindowW(windowClass.lpszClassName, windowClass.lpszClassName, Style, CW_USEDEFAULT, CW_USEDEFAULT,
                         outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
  return window;
}

bool Pump() {
  // Empties the queue without waiting, so a frame isn't held up when there are no messages.
  for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&message);
  return IsWindow(window);
}

void CloseWindow() { DestroyWindow(window); }

}  // namespace Host
