/*
 * Gives a test or host program its handle on the simulated desktop: it opens and moves windows,
 * reads what was drawn in them, and sets the cursor, keys and display state. Each call takes a
 * DesktopLock and works on the one DesktopState that the process shares. A Window keeps only an
 * opaque handle, which is looked up again on each use, so it stays harmless after its parent has
 * closed it.
 */
#include "headless/desktop.h"

#include <stdexcept>

#include "headless/win32/desktop_state.h"

namespace Sarnel::Headless {
namespace {

using Win32::DesktopLock;
using Win32::WindowState;

std::uint32_t CheckedSide(int side) {
  // The check comes before the cast, which would turn -1 into 4294967295. The limit also bounds a
  // picture to 16384 * 16384 pixels, or 1 GiB.
  if (side < 0 || side > 16384) throw std::invalid_argument("A window's side must be from 0 to 16384 pixels");
  return static_cast<std::uint32_t>(side);
}

HWND Open(void* parent, Win32::Position corner, int width, int height) {
  WindowState window{.parent = static_cast<HWND>(parent), .corner = corner};
  window.Resize(CheckedSide(width), CheckedSide(height));
  return DesktopLock()->Open(std::move(window));
}

/// Does nothing to a child whose parent has closed.
template <class Action>
void WithWindow(void* handle, Action&& action) {
  // The lock is held while the action runs, because the pointer from Find is good only until the
  // list of windows changes. The action must not take a DesktopLock itself, since the mutex is not
  // recursive.
  const DesktopLock desktop;
  if (WindowState* window = desktop->Find(static_cast<HWND>(handle))) action(*window);
}

}  // namespace

Window::Window(int clientWidth, int clientHeight) : _handle(Open(nullptr, {}, clientWidth, clientHeight)) {}

Window::Window(const Window& parent, int x, int y, int width, int height)
    : _handle(Open(parent._handle, {x, y}, width, height)) {}

Window::~Window() { DesktopLock()->Close(static_cast<HWND>(_handle)); }

void Window::MoveTo(int x, int y) {
  WithWindow(_handle, [&](WindowState& window) { window.corner = {x, y}; });
}

void Window::Resize(int clientWidth, int clientHeight) {
  WithWindow(_handle, [&](WindowState& window) { window.Resize(CheckedSide(clientWidth), CheckedSide(clientHeight)); });
}

void Window::Activate() { DesktopLock()->Raise(static_cast<HWND>(_handle)); }

Picture Window::Presented() const {
  Picture picture;
  WithWindow(_handle, [&](const WindowState& window) { picture = window.client; });
  // The top byte of a presented pixel means nothing.
  for (std::uint32_t& pixel : picture.pixels) pixel |= 0xFF000000;
  return picture;
}

Cursor CurrentCursor() { return DesktopLock()->cursor; }

void MoveCursor(int x, int y) {
  const DesktopLock desktop;
  desktop->cursor.x = x;
  desktop->cursor.y = y;
}

void PressKey(std::uint8_t key) { DesktopLock()->keys.set(key); }

void ReleaseKey(std::uint8_t key) { DesktopLock()->keys.reset(key); }

void LoseDisplay() {
  const DesktopLock desktop;
  desktop->isDisplayLost = true;
  // RestoreDisplay leaves this count alone, so a loss that was already undone still shows to
  // whoever compares counts.
  ++desktop->timesDisplayLost;
}

void RestoreDisplay() { DesktopLock()->isDisplayLost = false; }

}  // namespace Sarnel::Headless
