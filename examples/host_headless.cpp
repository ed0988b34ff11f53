// A window on the headless desktop, and a script in place of the person in front of it.

#include <headless/desktop.h>
#include <png.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "host.h"

namespace Host {
namespace {

using namespace Sarnel::Headless;

// Empty until OpenWindow fills it. Being optional, the window can be destroyed at a chosen moment
// in CloseWindow instead of at exit.
std::optional<Window> window;
int frame = 0;

}  // namespace

void* OpenWindow(int clientWidth, int clientHeight) { return window.emplace(clientWidth, clientHeight).Handle(); }

bool Pump() {
  // Counts before it compares, so the first call is frame 1. The right key is held for 20 frames,
  // and the display is gone from frame 60 until frame 65, which takes the renderer through its
  // recovery.
  switch (++frame) {
    case 20: PressKey(Right); break;
    case 40: ReleaseKey(Right); break;
    case 60: LoseDisplay(); break;
    case 65: RestoreDisplay(); break;
    case 120: PressKey(Escape); break;
    default: break;
  }
  // Escape at frame 120 normally ends the loop. This limit stops a program that doesn't respond to
  // it.
  return frame < 200;
}

void CloseWindow() {
  // Must be taken before the reset, which destroys the window it comes from.
  const Picture picture = window->Presented();
  window.reset();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = PNG_FORMAT_BGRA;
  if (!png_image_write_to_file(&image, "frame.png", 0, picture.pixels.data(), 0, nullptr)) {
    throw std::runtime_error(image.message);
  }
  std::puts("Wrote the last presented frame to frame.png");
}

}  // namespace Host
