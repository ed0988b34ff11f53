// The headless desktop: what a program uses in place of a person at a screen. Everything here may be called on any
// thread. Coordinates are in pixels, and may be negative.

#pragma once

#include <cstdint>
#include <vector>

#pragma GCC visibility push(default)

namespace Sarnel::Headless {

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;  ///< ARGB, row by row from the top.

  std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels.at(std::size_t{y} * width + x); }
};

/// A window, open for as long as this lives. A size outside 0 to 16384 throws `std::invalid_argument`.
class Window {
public:
  /// A top-level window has a sizing frame on every side, and a caption between the frame and the client area.
  static constexpr int FrameWidth = 4;
  static constexpr int CaptionHeight = 20;

  /// A top-level window with its outer corner at (0, 0). It opens above all others, in the foreground.
  Window(int clientWidth, int clientHeight);

  /// A child without frame or caption, placed in its parent's client area. It closes when the parent does.
  Window(const Window& parent, int x, int y, int width, int height);

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  /// Never given to another window.
  void* Handle() const noexcept { return _handle; }

  /// Moves the outer corner, on the screen or within the parent's client area.
  void MoveTo(int x, int y);

  /// Blackens the picture.
  void Resize(int clientWidth, int clientHeight);

  /// Raises the window above its siblings. A top-level window also becomes the foreground one.
  void Activate();

  /// The client area as presenting has left it: opaque, and at first black.
  Picture Presented() const;

private:
  void* _handle;
};

struct Cursor {
  int x = 0;
  int y = 0;

  // As a device has set them.
  bool isVisible = false;
  Picture image;
  std::uint32_t hotSpotX = 0;
  std::uint32_t hotSpotY = 0;
};

Cursor CurrentCursor();
void MoveCursor(int x, int y);

/// By DirectInput key code.
void PressKey(std::uint8_t key);
void ReleaseKey(std::uint8_t key);

/// As when the screen is locked: every device is lost, and the cursor cannot be read.
void LoseDisplay();

/// Devices that were lost can now be reset.
void RestoreDisplay();

}  // namespace Sarnel::Headless

#pragma GCC visibility pop
