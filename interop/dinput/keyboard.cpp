/*
 * Gives a DirectInput device the keyboard data format, then reads the state of all its keys in one
 * call.
 */
#include "interop/dinput/keyboard.h"

#include <dinput.h>

#include "interop/errors.h"

namespace Sarnel::Interop::DInput {

DirectInputKeyboard8::DirectInputKeyboard8(IDirectInputDevice8W* handle) : DirectInputDevice8(handle) {
  // The format must be set before the device is acquired, and it lays the state out as the 256
  // bytes that `ReadStates` asks for.
  if (handle) handle->SetDataFormat(&c_dfDIKeyboard);
}

HResult DirectInputKeyboard8::ReadStates(std::span<std::uint8_t> stateArray) {
  // Tested before the size, so that a default span counts as missing and not as one of the wrong
  // length.
  if (!stateArray.data()) throw ArgumentNullError("stateArray");
  if (stateArray.size() != KEY_COUNT) {
    throw ArgumentError("Size of keyboard state array should be equal to 256", "stateArray");
  }
  return _handle.Call([&](auto& device) { return device.GetDeviceState(KEY_COUNT, stateArray.data()); });
}

}  // namespace Sarnel::Interop::DInput
