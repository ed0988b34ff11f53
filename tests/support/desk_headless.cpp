/*
 * Serves the test desk from the headless layer, by forwarding to its window, keys and cursor.
 */
#include "headless/desktop.h"
#include "tests/support/desk.h"

namespace Sarnel::Testing {

std::shared_ptr<void> OpenWindow(int clientWidth, int clientHeight) {
  const auto window = std::make_shared<Headless::Window>(clientWidth, clientHeight);
  // The result points to the handle but shares ownership of the Window, which therefore lives
  // until the last copy goes.
  return {window, window->Handle()};
}

void SetKey(std::uint8_t key, bool isDown) { (isDown ? Headless::PressKey : Headless::ReleaseKey)(key); }

void PlaceCursor(int screenX, int screenY) { Headless::MoveCursor(screenX, screenY); }

}  // namespace Sarnel::Testing
