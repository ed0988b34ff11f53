/*
 * Keeps the windows in one list, ordered from the bottom up, and answers from it which window is
 * in the foreground and which lies under a point. Top-level windows and children share the list,
 * and a null parent marks the top-level ones. Positions are resolved by walking up the parents,
 * and hits by walking down from the top level. The state is reached through DesktopLock, whose
 * mutex guards all of it.
 */
#include "headless/win32/desktop_state.h"

#include <algorithm>

namespace Sarnel::Headless::Win32 {
namespace {

// Initialized at compile time, so a static object's constructor in another source file can already
// lock it.
constinit std::mutex desktopMutex;

/// Never destroyed, so that a static window or device can outlive `main`.
DesktopState& TheDesktop() {
  alignas(DesktopState) static std::byte storage[sizeof(DesktopState)];
  static auto* const desktop = new (storage) DesktopState;
  return *desktop;
}

}  // namespace

DesktopLock::DesktopLock() : _guard(desktopMutex), _state(TheDesktop()) {}

int WindowState::HitTest(Position point) const {
  constexpr int Zones[3][3] = {
      {HTTOPLEFT, HTTOP, HTTOPRIGHT},
      {HTLEFT, HTCLIENT, HTRIGHT},
      {HTBOTTOMLEFT, HTBOTTOM, HTBOTTOMRIGHT},
  };
  // Along one axis: in the first frame, between the two, in the second; or outside.
  const auto zone = [frame = Frame()](std::int64_t at, std::int64_t start, std::int64_t end) {
    // With a frame of 4 and a range from 0 to 100, -4 to -1 give 0, 0 to 99 give 1, and 100 to 103
    // give 2. Both -5 and 104 are outside.
    return at < start - frame || at >= end + frame ? -1 : at < start ? 0 : at < end ? 1 : 2;
  };
  const int column = zone(point.x, 0, client.width);
  // The middle row starts at the top of the caption, so the side frames run alongside it too. The
  // sign of y then tells the caption from the client area.
  const int row = zone(point.y, -Caption(), client.height);
  if (column < 0 || row < 0) return HTNOWHERE;
  return Zones[row][column] == HTCLIENT && point.y < 0 ? HTCAPTION : Zones[row][column];
}

void WindowState::Resize(std::uint32_t width, std::uint32_t height) {
  // The old picture is dropped and the new one starts as zeros. Widening one side first makes the
  // product a size_t.
  client = {width, height, std::vector<std::uint32_t>(std::size_t{width} * height)};
}

template <class Change>
void DesktopState::Restack(Change&& change) {
  // This keeps a handle, not a pointer, because the change may move the elements of the list.
  const HWND before = Foreground();
  change();
  if (WindowState* window = Find(before); window && before != Foreground()) ++window->timesLeftForeground;
}

HWND DesktopState::Open(WindowState window) {
  // Serial numbers are not reused, so the handle of a closed window finds nothing, not a newer
  // window.
  window.handle = reinterpret_cast<HWND>(++_lastHandle);
  Restack([&] { _windows.push_back(std::move(window)); });
  return _windows.back().handle;
}

void DesktopState::Close(HWND handle) {
  // The window goes first, then its children one by one, each search starting afresh because the
  // recursion invalidates iterators. Null is the parent of top-level windows, so passing it closes
  // them all. Restack is not needed: only a window that is being closed can leave the foreground
  // here.
  std::erase_if(_windows, [&](const WindowState& window) { return window.handle == handle; });
  const auto firstChild = [&] { return std::ranges::find(_windows, handle, &WindowState::parent); };
  while (firstChild() != _windows.end()) Close(firstChild()->handle);
}

void DesktopState::Raise(HWND handle) {
  const auto window = std::ranges::find(_windows, handle, &WindowState::handle);
  // The others keep their order: raising A in [A, B, C] gives [B, C, A].
  if (window != _windows.end()) Restack([&] { std::rotate(window, window + 1, _windows.end()); });
}

WindowState* DesktopState::Find(HWND handle) {
  const auto window = std::ranges::find(_windows, handle, &WindowState::handle);
  return window == _windows.end() ? nullptr : &*window;
}

HWND DesktopState::Foreground() const {
  const auto window = std::ranges::find(_windows.rbegin(), _windows.rend(), HWND{}, &WindowState::parent);
  return window == _windows.rend() ? nullptr : window->handle;
}

Position DesktopState::ClientOrigin(const WindowState& window) {
  const WindowState* parent = Find(window.parent);
  const Position base = parent ? ClientOrigin(*parent) : Position{};
  // The corner is the outer one, so the frame and caption are added to reach the client area. For
  // a child both are 0.
  return {base.x + window.corner.x + window.Frame(), base.y + window.corner.y + window.Frame() + window.Caption()};
}

HWND DesktopState::WindowAt(Position point) {
  const auto hitTest = [&](const WindowState& window) {
    const Position origin = ClientOrigin(window);
    return window.HitTest({point.x - origin.x, point.y - origin.y});
  };
  // A child shows only within its parent's client area.
  for (HWND parent = nullptr;;) {
    // The search runs from the top down among the windows of one parent, starting with the
    // top-level ones.
    const auto hit = std::find_if(_windows.rbegin(), _windows.rend(), [&](const WindowState& window) {
      return window.parent == parent && hitTest(window) != HTNOWHERE;
    });
    if (hit == _windows.rend()) return parent;
    // A hit on a frame or caption ends the descent, while one in the client area goes on to the
    // children.
    if (hitTest(*hit) != HTCLIENT) return hit->handle;
    parent = hit->handle;
  }
}

}  // namespace Sarnel::Headless::Win32
