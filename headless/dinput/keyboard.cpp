/*
 * Serves DirectInput 8 with a single kind of device, a keyboard whose keys come from the shared
 * desktop state. `DirectInput8Create` gives a `DirectInput`, and its `CreateDevice` gives a
 * `Keyboard`. A caller must set the data format and then acquire before `GetDeviceState` copies
 * the keys; setting the cooperative level is optional, but has to come before acquiring. Loss of
 * the foreground is not signalled to the device. It is noticed at the next `Acquire` or
 * `GetDeviceState`, by comparing a count under the desktop lock.
 */
#include <dinput.h>

#include <span>

#include "headless/win32/com.h"
#include "headless/win32/desktop_state.h"

namespace Sarnel::Headless {
namespace {

constexpr DWORD KeyCount = 256;

class Keyboard final : public Object<IDirectInputDevice8W> {
public:
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    if (_isAcquired) return DIERR_ACQUIRED;
    if (format != &c_dfDIKeyboard) return DIERR_INVALIDPARAM;
    _hasFormat = true;
    return DI_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    const DWORD access = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    // Holds every bit not accounted for, so an unknown flag matches neither value below and is
    // refused, just like both or none of the two.
    const DWORD ground = flags & ~(access | DISCL_NOWINKEY);
    if (access != DISCL_EXCLUSIVE && access != DISCL_NONEXCLUSIVE) return DIERR_INVALIDPARAM;
    if (ground != DISCL_FOREGROUND && ground != DISCL_BACKGROUND) return DIERR_INVALIDPARAM;
    if (ground == DISCL_BACKGROUND && (flags & DISCL_NOWINKEY) != 0) return DIERR_INVALIDPARAM;
    // Only a keyboard that is shared and always listening can do without a window.
    if (window || flags != SharedInBackground) {
      const Win32::DesktopLock desktop;
      const Win32::WindowState* state = desktop->Find(window);
      // A handle that the desktop does not know is refused, and so is a child window.
      if (!state || state->parent) return E_HANDLE;
    }
    if (access == DISCL_EXCLUSIVE && ground == DISCL_BACKGROUND) return DIERR_UNSUPPORTED;
    if (_isAcquired) return DIERR_ACQUIRED;
    _window = window;
    _flags = flags;
    return DI_OK;
  }

  HRESULT Acquire() override {
    const Win32::DesktopLock desktop;
    // A keyboard that has lost its input goes on to the checks below and takes a new count.
    // Otherwise it would answer DI_NOEFFECT and stay lost.
    if (_isAcquired && !HasLostInput(desktop)) return DI_NOEFFECT;
    if (!_hasFormat) return DIERR_INVALIDPARAM;
    if (NeedsForeground()) {
      // The same lock covers this test and the count below, so the count belongs to a moment when
      // the window was in front.
      if (desktop->Foreground() != _window) return DIERR_OTHERAPPHASPRIO;
      _timesLeftForeground = desktop->Find(_window)->timesLeftForeground;
    }
    _isAcquired = true;
    return DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, void* data) override {
    if (!_isAcquired) return DIERR_NOTACQUIRED;
    if (size != KeyCount || !data) return DIERR_INVALIDPARAM;
    const Win32::DesktopLock desktop;
    if (HasLostInput(desktop)) {
      // The loss is reported once. Further calls give DIERR_NOTACQUIRED until `Acquire` succeeds.
      _isAcquired = false;
      return DIERR_INPUTLOST;
    }
    const std::span states(static_cast<std::uint8_t*>(data), KeyCount);
    // DirectInput marks a key that is down by the high bit of its byte.
    for (std::size_t key = 0; key < KeyCount; ++key) states[key] = desktop->keys[key] ? 0x80 : 0;
    return DI_OK;
  }

private:
  static constexpr DWORD SharedInBackground = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;

  bool NeedsForeground() const { return (_flags & DISCL_FOREGROUND) != 0; }

  /// Input stays lost even if the window has come back since.
  bool HasLostInput(const Win32::DesktopLock& desktop) const {
    if (!NeedsForeground()) return false;
    const Win32::WindowState* window = desktop->Find(_window);
    // A count of 3 at `Acquire` and 4 now is a loss, and so is a window that can no longer be
    // found.
    return !window || window->timesLeftForeground != _timesLeftForeground;
  }

  HWND _window = nullptr;
  // Lets a keyboard be acquired without a call to `SetCooperativeLevel`.
  DWORD _flags = SharedInBackground;
  std::uint64_t _timesLeftForeground = 0;  ///< The window's count when the keyboard was acquired.
  bool _hasFormat = false;
  bool _isAcquired = false;
};

class DirectInput final : public Object<IDirectInput8W> {
public:
  HRESULT CreateDevice(REFGUID device, IDirectInputDevice8W** result, IUnknown* outer) override {
    if (outer) return DIERR_UNSUPPORTED;
    if (device != GUID_SysKeyboard) return DIERR_DEVICENOTREG;
    return result ? Create<Keyboard>(result) : E_POINTER;
  }
};

}  // namespace
}  // namespace Sarnel::Headless

// The layer knows this format by its address, so the keys need no list.
const DIDATAFORMAT c_dfDIKeyboard{sizeof(DIDATAFORMAT), 0, 0, Sarnel::Headless::KeyCount, 0, nullptr};

HRESULT DirectInput8Create(HINSTANCE module, DWORD version, REFIID interfaceId, void** result, IUnknown* outer) {
  using namespace Sarnel::Headless;
  if (!result) return E_POINTER;
  if (!module || version != DIRECTINPUT_VERSION || outer) return DIERR_INVALIDPARAM;
  if (interfaceId != IID_IDirectInput8W) return E_NOINTERFACE;
  return Create<DirectInput>(reinterpret_cast<IDirectInput8W**>(result));
}
