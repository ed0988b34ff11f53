#pragma once

#include <cstdint>
#include <memory>

// All that differs between the platforms for a test through the public classes: a window, and a person's hands.

namespace Sarnel::Testing {

/// The handle of a new top-level window with a sizing frame and a caption. It closes with the last copy.
std::shared_ptr<void> OpenWindow(int clientWidth, int clientHeight);

/// By DirectInput key code.
void SetKey(std::uint8_t key, bool isDown);

void PlaceCursor(int screenX, int screenY);

}  // namespace Sarnel::Testing
