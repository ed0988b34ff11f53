// DirectInput 8, as far as a keyboard needs it.

#pragma once

#include <windows.h>

#ifndef DIRECTINPUT_VERSION
// An includer that defines the version first keeps its own choice. The value is 8.0, with the
// major number in the high byte.
#define DIRECTINPUT_VERSION 0x0800
#endif

inline constexpr HRESULT DI_OK = 0;
// This is 1, so SUCCEEDED accepts it, but a comparison with DI_OK does not.
inline constexpr HRESULT DI_NOEFFECT = S_FALSE;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr auto DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154);
// The codes that start with 0x8007 carry a Win32 error in the low word, so 0x8007001E holds error
// 0x1E.
inline constexpr auto DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005);
inline constexpr auto DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);
inline constexpr auto DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
inline constexpr auto DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AA);

// A caller joins one of the first two flags with one of the next two, so NONEXCLUSIVE | FOREGROUND
// is 0x6. NOWINKEY is an extra on top.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x1;
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
inline constexpr DWORD DISCL_FOREGROUND = 0x4;
inline constexpr DWORD DISCL_BACKGROUND = 0x8;
inline constexpr DWORD DISCL_NOWINKEY = 0x10;

inline constexpr IID IID_IDirectInput8W{0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
inline constexpr GUID GUID_SysKeyboard{0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

struct DIOBJECTDATAFORMAT;

struct DIDATAFORMAT {
  DWORD dwSize, dwObjSize, dwFlags, dwDataSize, dwNumObjs;
  DIOBJECTDATAFORMAT* rgodf;
};

// DirectInput wants the data format set before Acquire, and gives out state only while the device
// is acquired. The size passed to GetDeviceState has to agree with the format's dwDataSize.
struct IDirectInputDevice8W : IUnknown {
  virtual HRESULT Acquire() = 0;
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
};

struct IDirectInput8W : IUnknown {
  virtual HRESULT CreateDevice(REFGUID device, IDirectInputDevice8W** result, IUnknown* outer) = 0;
};

#pragma GCC visibility push(default)
extern "C" {
extern const DIDATAFORMAT c_dfDIKeyboard;

HRESULT DirectInput8Create(HINSTANCE module, DWORD version, REFIID interfaceId, void** result, IUnknown* outer);
}
#pragma GCC visibility pop
