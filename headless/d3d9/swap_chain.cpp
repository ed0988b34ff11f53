/*
 * Checks and completes presentation parameters, owns the back buffers made from them, and copies a
 * picture to a window's client area. Parameters go through Resolve first, then Configure, which
 * replaces the buffers; Present and GetBackBuffer work on what it left. Present draws through
 * Show, which clips and stretches, and then rotates the pictures if the chain flips. Window
 * contents are touched only while a DesktopLock is held.
 */
#include "headless/d3d9/swap_chain.h"

#include <algorithm>

#include "headless/d3d9/adapter.h"
#include "headless/d3d9/device.h"
#include "headless/d3d9/rules.h"
#include "headless/pixels/transfer.h"
#include "headless/win32/desktop_state.h"

namespace Sarnel::Headless::D3D9 {
namespace {

// Runs on the caller's values before Resolve fills in the zeros, so a count of 0 passes here and
// becomes 1 later. A copying chain may have one back buffer at most, and a windowed one may not
// ask for a refresh rate.
bool AreChoicesValid(const D3DPRESENT_PARAMETERS& parameters) {
  const UINT interval = parameters.PresentationInterval;
  const UINT maxBuffers = parameters.SwapEffect == D3DSWAPEFFECT_COPY ? 1 : D3DPRESENT_BACK_BUFFERS_MAX;
  return parameters.SwapEffect >= D3DSWAPEFFECT_DISCARD && parameters.SwapEffect <= D3DSWAPEFFECT_COPY &&
         parameters.BackBufferCount <= maxBuffers &&
         (interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_ONE ||
          interval == D3DPRESENT_INTERVAL_IMMEDIATE) &&
         (parameters.Windowed ? parameters.FullScreen_RefreshRateInHz == 0 : HasMode(FullScreenMode(parameters)));
}

/// Cuts a destination range to [0, size), and the source range that is stretched over it in proportion.
bool Clip(LONG& start, LONG& end, LONG& sourceStart, LONG& sourceEnd, std::uint32_t size) {
  // The original start and length are kept because both source edges are measured from them after
  // the destination has been cut. Take a destination of [-10, 30), a source of [0, 20) and a size
  // of 20: the destination becomes [0, 20) and the source [5, 15).
  const std::int64_t origin = start, length = std::int64_t{end} - start, sourceLength = sourceEnd - sourceStart;
  start = std::max(start, 0);
  end = std::min(end, static_cast<LONG>(size));
  // An empty or wholly outside range stops here, which also keeps a zero length from reaching the
  // divisions below.
  if (start >= end) return false;
  // The end is rounded up and the start down, so a source pixel that is only partly covered is
  // still included. The end has to be computed first, because it needs the uncut `sourceStart`.
  sourceEnd = sourceStart + static_cast<LONG>(((end - origin) * sourceLength + length - 1) / length);
  sourceStart += static_cast<LONG>((start - origin) * sourceLength / length);
  return true;
}

HRESULT Show(const Pixels::ConstView& buffer, RECT from, const RECT* destination, HWND handle) {
  const Win32::DesktopLock desktop;
  Win32::WindowState* window = desktop->Find(handle);
  if (!window) return D3DERR_INVALIDCALL;
  Picture& picture = window->client;
  const Pixels::View client{Pixels::FindFormat(D3DFMT_X8R8G8B8), reinterpret_cast<std::uint8_t*>(picture.pixels.data()),
                            picture.width * sizeof(D3DCOLOR), picture.width, picture.height};
  RECT to = destination ? *destination : client.Bounds();
  // An inverted destination is an error, but one that is empty or lies outside the client area
  // succeeds and draws nothing.
  if (to.left > to.right || to.top > to.bottom) return D3DERR_INVALIDCALL;
  if (Clip(to.left, to.right, from.left, from.right, client.width) &&
      Clip(to.top, to.bottom, from.top, from.bottom, client.height)) {
    Pixels::Transfer(client, to, buffer, from);
  }
  return D3D_OK;
}

/// A full-screen window's client area is the screen.
void CoverScreen(const D3DPRESENT_PARAMETERS& parameters) {
  const Win32::DesktopLock desktop;
  if (Win32::WindowState* window = desktop->Find(parameters.hDeviceWindow)) {
    window->Resize(parameters.BackBufferWidth, parameters.BackBufferHeight);
    // The corner is moved off the screen by the frame and caption, so that the client area itself
    // begins at the screen's origin.
    window->corner = {-window->Frame(), -window->Frame() - window->Caption()};
    desktop->Raise(window->handle);
  }
}

}  // namespace

HRESULT Resolve(D3DPRESENT_PARAMETERS& parameters, HWND focusWindow) {
  if (!parameters.hDeviceWindow) parameters.hDeviceWindow = focusWindow;
  RECT client{};
  if (!GetClientRect(parameters.hDeviceWindow, &client) || !AreChoicesValid(parameters)) return D3DERR_INVALIDCALL;
  // GetClientRect gives a rectangle whose left and top are 0, so right and bottom are the width
  // and height.
  if (parameters.BackBufferWidth == 0) parameters.BackBufferWidth = static_cast<UINT>(client.right);
  if (parameters.BackBufferHeight == 0) parameters.BackBufferHeight = static_cast<UINT>(client.bottom);
  if (parameters.BackBufferFormat == D3DFMT_UNKNOWN) parameters.BackBufferFormat = DesktopMode.Format;
  if (parameters.BackBufferCount == 0) parameters.BackBufferCount = 1;

  const Pixels::Format* format = Pixels::FindFormat(parameters.BackBufferFormat);
  const Pixels::Format* depthFormat = Pixels::FindFormat(parameters.AutoDepthStencilFormat);
  // The order matters: `format` is dereferenced for the size check only after Supports has
  // accepted it. The depth format counts only if an automatic depth buffer is asked for.
  if (!Supports(format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET) ||
      !IsSizeValid(*format, parameters.BackBufferWidth, parameters.BackBufferHeight) ||
      (parameters.EnableAutoDepthStencil && !Supports(depthFormat, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL))) {
    return D3DERR_INVALIDCALL;
  }
  return CheckMultisampling(parameters.MultiSampleType, parameters.MultiSampleQuality);
}

SwapChain::SwapChain(Device& device) : ChildObject(device.GetFamily(), false), _device(device) {}

// The `true` is what surfaces and textures pass for the default pool, where this chain's buffers
// also live.
SwapChain::SwapChain(Device& device, const D3DPRESENT_PARAMETERS& parameters)
    : ChildObject(device.GetFamily(), true), _device(device) {
  Configure(parameters);
}

void SwapChain::Configure(const D3DPRESENT_PARAMETERS& parameters) {
  // The old buffers are let go before new ones are made, so that both sets need not fit in memory
  // at once. With the count at 0, GetBackBuffer refuses every index if making the new ones throws.
  _buffers.clear();
  _parameters.BackBufferCount = 0;
  const SurfaceShape shape{Pixels::FindFormat(parameters.BackBufferFormat),
                           parameters.BackBufferWidth,
                           parameters.BackBufferHeight,
                           D3DUSAGE_RENDERTARGET,
                           D3DPOOL_DEFAULT,
                           HasAny(parameters.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)};
  // A flipping chain has one surface more than its back buffers: a count of 2 makes 3.
  std::vector<Binding<Surface>> buffers(parameters.BackBufferCount +
                                        (parameters.SwapEffect == D3DSWAPEFFECT_FLIP ? 1 : 0));
  for (Binding<Surface>& buffer : buffers) buffer = MakeLoneSurface(GetFamily(), shape);
  if (!parameters.Windowed) CoverScreen(parameters);
  _buffers = std::move(buffers);
  _parameters = parameters;
}

HRESULT SwapChain::Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirtyRegion,
                           DWORD flags) {
  if (dirtyRegion || flags != 0) return E_NOTIMPL;
  if (_device.IsLost()) return D3DERR_DEVICELOST;
  const Pixels::ConstView buffer = BackBuffer().Read();
  const RECT from = source ? *source : buffer.Bounds();
  // All the buffers are checked, not just the one shown, because a flip writes to each of them.
  const bool isLent = std::ranges::any_of(_buffers, [](const Binding<Surface>& each) { return each->IsLent(); });
  if (!buffer.Contains(from) || isLent || _device.IsDrawingOn(BackBuffer())) return D3DERR_INVALIDCALL;
  return Guarded([&] {
    const HRESULT status = Show(buffer, from, destination, window ? window : _parameters.hDeviceWindow);
    if (SUCCEEDED(status) && _parameters.SwapEffect == D3DSWAPEFFECT_FLIP) Flip();
    return status;
  });
}

// The surfaces stay where they are, and the pictures move up by one.
void SwapChain::Flip() {
  // Neighbours are swapped from the front, so pictures A, B, C become B, A, C and then B, C, A.
  // The picture just shown ends up last, and surface pointers that callers hold keep their index.
  for (std::size_t i = 1; i < _buffers.size(); ++i) {
    const Pixels::View first = _buffers[i - 1]->Write();
    std::swap_ranges(first.data, first.data + first.pitch * first.height, _buffers[i]->Write().data);
  }
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** result) {
  // Compared with the count and not with the size of `_buffers`, so a flipping chain's extra
  // surface is never handed out.
  if (index >= _parameters.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  return HandOut(result, *_buffers[index]);
}

}  // namespace Sarnel::Headless::D3D9
