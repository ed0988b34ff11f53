/*
 * Creates the DirectInput object on the first call of `Instance`, and makes keyboard devices from
 * it.
 */
#include "interop/dinput/direct_input.h"

#include <dinput.h>

#include <stdexcept>

namespace Sarnel::Interop::DInput {

DirectInput8::DirectInput8() {
  const HResult status = _handle.Fill([](IDirectInput8W** input) {
    return DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                              reinterpret_cast<void**>(input), nullptr);
  });
  // Throwing out of the constructor leaves the static in `Instance` uninitialised, which is why a
  // later call runs the constructor again.
  if (!status.IsSuccess()) throw std::runtime_error("Can't create DirectInput8 interface");
}

DirectInput8::~DirectInput8() = default;

DirectInput8& DirectInput8::Instance() {
  // A pointer, so that nothing is left to run when the library is unloaded.
  static auto* const _instance = new DirectInput8;
  return *_instance;
}

// The new device ends up in a `DirectInputKeyboard8`, whose constructor sets the data format, so
// the caller still has to set the cooperative level and acquire it.
HResult DirectInput8::CreateKeyboard(std::unique_ptr<DirectInputKeyboard8>& device) {
  return _handle.HandOut(
      device, [](auto& input, auto** keyboard) { return input.CreateDevice(GUID_SysKeyboard, keyboard, nullptr); });
}

void DirectInput8::Dispose() noexcept { _handle.Release(); }

}  // namespace Sarnel::Interop::DInput
