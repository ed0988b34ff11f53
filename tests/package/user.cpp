/*
 * Exercises the library as a program of its own and answers through its exit code: 0 for success,
 * or the number of the check that failed.
 */
#include <interop/interop.h>

#include <array>

using namespace Sarnel::Interop;

#ifdef _WIN32

int main() { return Direct3D::Direct3DLibrary9().GetAdapterCount() > 0 ? 0 : 1; }

#else

#include <headless/desktop.h>

int main() {
  using Platform::WinApi;
  const Sarnel::Headless::Window window(640, 480);
  if (WinApi::GetWindowClientRect(window.Handle()) != Rectangle{0, 0, 640, 480}) return 1;

  const Point middle = WinApi::ClientToScreen(window.Handle(), {320, 240});
  Sarnel::Headless::MoveCursor(middle.x, middle.y);
  if (WinApi::TestWindowPoint(window.Handle()) != Platform::HitTestResult::Client) return 2;

  using enum DInput::DICooperativeLevel;
  std::unique_ptr<DInput::DirectInputKeyboard8> keyboard;
  std::array<std::uint8_t, 256> keys{};
  DInput::DirectInput8::Instance().CreateKeyboard(keyboard);
  keyboard->SetCooperativeLevel(window.Handle(), NonExclusive | Foreground);
  keyboard->Acquire();
  Sarnel::Headless::PressKey(0x39);
  // `keys` is indexed by scan code, and a key that is down has the high bit of its byte set.
  return keyboard->ReadStates(keys).IsSuccess() && keys[0x39] == 0x80 ? 0 : 3;
}

#endif
