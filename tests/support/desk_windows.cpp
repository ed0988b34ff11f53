/*
 * Serves the test desk with real Win32 windows and injected input, dispatching the messages that
 * are waiting before each call returns.
 */
#include <windows.h>

#include "tests/support/desk.h"

namespace Sarnel::Testing {
namespace {

void PumpMessages() {
  for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&message);
}

}  // namespace

std::shared_ptr<void> OpenWindow(int clientWidth, int clientHeight) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = L"SarnelTest";
  // From the second window on, this fails because the class exists already, and CreateWindowW uses
  // the earlier registration.
  RegisterClassW(&windowClass);

  // Unlike an overlapped window, a pop-up is not held to a least size.
  constexpr DWORD Style = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE;
  RECT outer{0, 0, clientWidth, clientHeight};
  // CreateWindowW takes the outer size, so the frame is added around the client area; left and top
  // become negative, hence the subtractions below.
  AdjustWindowRect(&outer, Style, FALSE);
  const HWND window = CreateWindowW(windowClass.lpszClassName, L"", Style, 100, 100, outer.right - outer.left,
                                    outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
  PumpMessages();
  // Windows lets only the creating thread destroy a window, so the last copy must be released
  // there.
  return {window, DestroyWindow};
}

void SetKey(std::uint8_t key, bool isDown) {
  keybd_event(static_cast<BYTE>(MapVirtualKeyW(key, MAPVK_VSC_TO_VK)), key, isDown ? 0 : KEYEVENTF_KEYUP, 0);
  PumpMessages();
}

void PlaceCursor(int screenX, int screenY) {
  SetCursorPos(screenX, screenY);
  PumpMessages();
}

}  // namespace Sarnel::Testing
