// The device's life, its swap chains and its cursor.

#include "headless/d3d9/device.h"

#include <bit>

#include "headless/d3d9/adapter.h"
#include "headless/win32/desktop_state.h"

namespace Sarnel::Headless::D3D9 {
namespace {

template <class Record>
HRESULT Answer(Record* result, const Record& record) {
  if (!result) return D3DERR_INVALIDCALL;
  *result = record;
  return D3D_OK;
}

}  // namespace

// `Reset` reconfigures this swap chain and does not replace it.
Device::Device(IDirect3D9& direct3D, HWND focusWindow)
    : _direct3D(Reference<IDirect3D9>::Share(&direct3D)), _focusWindow(focusWindow), _swapChain(new SwapChain(*this)) {}

// Comparing counts catches a loss that is already over: with 3 recorded at the last reset and 4
// now, the device stays lost until a reset records 4.
bool Device::IsLost() const { return _needsReset || Win32::DesktopLock()->timesDisplayLost != _timesDisplayLost; }

HRESULT Device::GetDirect3D(IDirect3D9** result) { return HandOut(result, *_direct3D); }

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) { return Answer(caps, Capabilities()); }

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
  if (swapChain != 0) return D3DERR_INVALIDCALL;
  const D3DPRESENT_PARAMETERS& parameters = _swapChain->Parameters();
  return Answer(mode, parameters.Windowed ? DesktopMode : FullScreenMode(parameters));
}

UINT Device::GetAvailableTextureMem() { return static_cast<UINT>(_family.budget.available); }

HRESULT Device::TestCooperativeLevel() {
  // While the display itself is lost a reset cannot succeed, so this answer comes before the one
  // that invites the caller to reset.
  if (Win32::DesktopLock()->isDisplayLost) return D3DERR_DEVICELOST;
  return IsLost() ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  if (TestCooperativeLevel() == D3DERR_DEVICELOST) return D3DERR_DEVICELOST;
  // A failure up to this point leaves `_needsReset` as it was, so a working device is not lost
  // through bad parameters.
  if (const HRESULT status = Resolve(*parameters, _focusWindow); FAILED(status)) return status;

  // As on the platform, a reset that fails from here on leaves the device lost.
  _needsReset = true;
  // Counts only objects to which a caller still has references. One default-pool vertex buffer
  // that was not released makes it 1 and fails the reset, but one that is merely bound does not
  // count.
  if (_family.resetBlockers != 0) return D3DERR_INVALIDCALL;
  // Dropping the bindings destroys whatever only they kept alive, so that its memory is back in
  // the budget before the new buffers are made.
  _state = {};
  _autoDepthStencil = {};
  return Budgeted([&] {
    _swapChain->Configure(*parameters);
    // Has to follow `Configure`, which sets up the back buffer for the new parameters.
    SetRenderTarget(0, &_swapChain->BackBuffer());
    if (parameters->EnableAutoDepthStencil) {
      _autoDepthStencil =
          MakeLoneSurface(_family, DepthShape(Pixels::FindFormat(parameters->AutoDepthStencilFormat),
                                              parameters->BackBufferWidth, parameters->BackBufferHeight));
      // Bound twice on purpose: `_autoDepthStencil` keeps the surface alive when another one takes
      // its place in the state.
      _state.depthStencil = _autoDepthStencil;
      _state.render[D3DRS_ZENABLE] = D3DZB_TRUE;
    }
    // These two lines come last, so that running out of memory above leaves the device lost.
    _timesDisplayLost = Win32::DesktopLock()->timesDisplayLost;
    _needsReset = false;
    return D3D_OK;
  });
}

UINT Device::GetNumberOfSwapChains() { return 1; }

HRESULT Device::GetSwapChain(UINT index, IDirect3DSwapChain9** result) {
  return index == 0 ? HandOut(result, *_swapChain) : D3DERR_INVALIDCALL;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** result) {
  return swapChain == 0 ? _swapChain->GetBackBuffer(index, type, result) : D3DERR_INVALIDCALL;
}

HRESULT Device::Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirtyRegion) {
  return _swapChain->Present(source, destination, window, dirtyRegion, 0);
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** result) {
  // Extra swap chains are for windows only, and the device itself must be windowed too.
  if (!parameters || !parameters->Windowed || !_swapChain->Parameters().Windowed) return D3DERR_INVALIDCALL;
  if (IsLost()) return D3DERR_DEVICELOST;
  if (const HRESULT status = Resolve(*parameters, _focusWindow); FAILED(status)) return status;
  return CreateChild<SwapChain>(result, *this, *parameters);
}

HRESULT Device::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* image) {
  // A null image, or one that another device made, gives null here.
  const Surface* surface = Own<Surface>(image);
  if (!surface || surface->IsLent()) return D3DERR_INVALIDCALL;
  const Pixels::ConstView view = surface->Read();
  // Both sides must be powers of two: 32 by 64 passes, 48 by 48 does not.
  if (view.format->id != D3DFMT_A8R8G8B8 || !std::has_single_bit(view.width) || !std::has_single_bit(view.height) ||
      view.width > DesktopMode.Width || view.height > DesktopMode.Height)
    return D3DERR_INVALIDCALL;
  return Guarded([&] {
    // Rows of 32-bit pixels have no padding.
    const auto* pixels = reinterpret_cast<const D3DCOLOR*>(view.data);
    // One lock covers all three writes, so no other holder of the lock sees a new image with an
    // old hot spot.
    const Win32::DesktopLock desktop;
    desktop->cursor.image = {view.width, view.height, {pixels, pixels + std::size_t{view.width} * view.height}};
    desktop->cursor.hotSpotX = hotSpotX;
    desktop->cursor.hotSpotY = hotSpotY;
    return D3D_OK;
  });
}

void Device::SetCursorPosition(int x, int y, DWORD /*flags*/) { MoveCursor(x, y); }

BOOL Device::ShowCursor(BOOL show) {
  Win32::DesktopLock()->cursor.isVisible = show != FALSE;
  // Returns the previous setting, so the first `ShowCursor(TRUE)` on a device returns `FALSE`.
  return std::exchange(_isCursorVisible, show != FALSE);
}

}  // namespace Sarnel::Headless::D3D9
