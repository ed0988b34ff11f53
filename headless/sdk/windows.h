// The Win32 types and calls that the library and the headless layer use, with the widths they have on Windows.
// The one exception is WCHAR, which is this system's wchar_t.

#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define STDMETHODCALLTYPE
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
using WCHAR = wchar_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

using HANDLE = void*;
using HWND = struct HWND__*;
using HDC = struct HDC__*;
using HINSTANCE = struct HINSTANCE__*;
using HMODULE = HINSTANCE;

struct tagPOINT {
  LONG x, y;
};
using POINT = tagPOINT;

// By Win32 convention right and bottom lie just outside the rectangle, so its width is right -
// left with no 1 added.
struct tagRECT {
  LONG left, top, right, bottom;
};
using RECT = tagRECT;

using PALETTEENTRY = struct tagPALETTEENTRY;
using RGNDATA = struct _RGNDATA;

struct _GUID {
  DWORD Data1;
  WORD Data2, Data3;
  BYTE Data4[8];

  // This compares all four members, the bytes of Data4 included, so interface ids can be tested
  // with ==.
  bool operator==(const _GUID&) const = default;
};
using GUID = _GUID;

using IID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
// The literals from here to E_INVALIDARG have the top bit set and do not fit a signed 32-bit
// integer as they stand. The cast makes them negative, which is what FAILED looks for.
inline constexpr auto E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr auto E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr auto E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr auto E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr auto E_HANDLE = static_cast<HRESULT>(0x80070006);
inline constexpr auto E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr auto E_INVALIDARG = static_cast<HRESULT>(0x80070057);

// Every value that is not negative counts as success, so S_FALSE passes just as S_OK does.
constexpr bool SUCCEEDED(HRESULT status) { return status >= 0; }
constexpr bool FAILED(HRESULT status) { return status < 0; }

constexpr DWORD MAKEFOURCC(BYTE first, BYTE second, BYTE third, BYTE fourth) {
  // The first character lands in the lowest byte, so 'D', 'X', 'T', '1' gives 0x31545844. Each
  // byte is widened before its shift, because a plain BYTE would become a signed int and a fourth
  // byte of 0x80 or more would reach the sign bit.
  return DWORD{first} | DWORD{second} << 8 | DWORD{third} << 16 | DWORD{fourth} << 24;
}

inline constexpr UINT WM_NCHITTEST = 0x84;

inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
// The codes from 10 to 17 follow no row and column order, so they cannot be computed from a
// position. WindowState::HitTest takes them from a table.
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;

inline constexpr UINT CP_ACP = 0;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

// Throughout these headers, a method that the library calls is pure. Any other answers E_NOTIMPL unless the object
// overrides it, so an object spells out only what it really does.
struct IUnknown {
  // The default leaves the caller's pointer untouched, so the pointer may be read only after
  // checking the status.
  virtual HRESULT QueryInterface(REFIID, void**) { return E_NOTIMPL; }
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

#pragma GCC visibility push(default)
extern "C" {
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL GetCursorPos(POINT* point);
HWND WindowFromPoint(POINT point);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A null name gives the executable's handle, and any other name gives null.
HMODULE GetModuleHandleW(const WCHAR* name);
void Sleep(DWORD milliseconds);

// The flags must be exactly WC_NO_BEST_FIT_CHARS and the last two pointers null, or the answer is
// 0. A length of -1 counts the terminator too: L"abc" with a capacity of 0 measures 4.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int length, char* buffer, int capacity,
                        const char* defaultChar, BOOL* usedDefaultChar);
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* buffer, int capacity);
}
#pragma GCC visibility pop
