#pragma once

// The window, which is all that the example needs from its platform beyond the library.

namespace Host {

/// Opens the program's one window, and gives its handle.
void* OpenWindow(int clientWidth, int clientHeight);

/// Lets the window system work between two frames. False once the window has been closed.
bool Pump();

void CloseWindow();

/// DirectInput key codes.
enum Key : unsigned char { Escape = 0x01, Left = 0xCB, Right = 0xCD };

}  // namespace Host
