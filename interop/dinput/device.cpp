/*
 * Owns one DirectInput device and forwards the cooperative level and the request for access to it,
 * giving back an `HResult` each time.
 */
#include "interop/dinput/device.h"

#include <dinput.h>

#include "interop/native.h"

namespace Sarnel::Interop::DInput {

using namespace Detail;

DirectInputDevice8::DirectInputDevice8(IDirectInputDevice8W* handle) noexcept : _handle(handle) {}
// Defaulted here, where dinput.h has made the interface a complete type; the header only declares
// it.
DirectInputDevice8::~DirectInputDevice8() = default;
void DirectInputDevice8::Dispose() noexcept { _handle.Release(); }

HResult DirectInputDevice8::SetCooperativeLevel(void* hWnd, DICooperativeLevel coopLevel) {
  return _handle.Call(
      [&](auto& device) { return device.SetCooperativeLevel(static_cast<HWND>(hWnd), As<DWORD>(coopLevel)); });
}

HResult DirectInputDevice8::Acquire() {
  return _handle.Call([](auto& device) { return device.Acquire(); });
}

}  // namespace Sarnel::Interop::DInput
