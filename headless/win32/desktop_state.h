#pragma once

#include <windows.h>

#include <bitset>
#include <mutex>
#include <vector>

#include "headless/desktop.h"

namespace Sarnel::Headless::Win32 {

/// Wide enough that no sum of window positions overflows.
struct Position {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

struct WindowState {
  HWND handle = nullptr;
  HWND parent = nullptr;
  Position corner{};  ///< The outer one, on the screen or in the parent's client area.
  Picture client{};
  std::uint64_t timesLeftForeground = 0;

  int Frame() const { return parent ? 0 : Window::FrameWidth; }
  int Caption() const { return parent ? 0 : Window::CaptionHeight; }

  /// The HT code of a point given from the corner of the client area.
  int HitTest(Position point) const;

  void Resize(std::uint32_t width, std::uint32_t height);
};

/// All that is on the desktop. A handle is a serial number, which is looked up and never dereferenced.
class DesktopState {
public:
  HWND Open(WindowState window);

  /// Closes a window and its descendants.
  void Close(HWND handle);

  void Raise(HWND handle);

  /// Null for a handle that names no window.
  WindowState* Find(HWND handle);

  /// The uppermost top-level window.
  HWND Foreground() const;

  /// The corner of a window's client area on the screen.
  Position ClientOrigin(const WindowState& window);

  /// The innermost window that shows at a point of the screen.
  HWND WindowAt(Position point);

  Cursor cursor;
  std::bitset<256> keys;
  bool isDisplayLost = false;
  std::uint64_t timesDisplayLost = 0;

private:
  /// Runs a change of the stacking order, and notes which window it takes out of the foreground.
  template <class Change>
  void Restack(Change&& change);

  std::vector<WindowState> _windows;  ///< From the bottom up.
  std::uintptr_t _lastHandle = 0x10000;
};

/// Sole access to the process's desktop, for as long as this lives.
class DesktopLock {
public:
  DesktopLock();

  DesktopState* operator->() const { return &_state; }

private:
  std::lock_guard<std::mutex> _guard;
  DesktopState& _state;
};

}  // namespace Sarnel::Headless::Win32
