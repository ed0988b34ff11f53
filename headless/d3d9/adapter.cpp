/*
 * Answers for a single simulated display adapter and creates devices on it. `Direct3DCreate9`
 * makes the object whose queries draw on a fixed table of mode sizes, on format rules and on
 * `Capabilities`. `CreateDevice` also checks the behavior flags, and runs the new device's first
 * `Reset` before handing it out. `FullScreenMode` turns presentation parameters into a display
 * mode, which `HasMode` tests against the same table that the enumeration reports, so the two
 * cannot disagree.
 */
#include "headless/d3d9/adapter.h"

#include <algorithm>
#include <bit>

#include "headless/bytecode/profile.h"
#include "headless/d3d9/device.h"
#include "headless/d3d9/rules.h"

namespace Sarnel::Headless::D3D9 {
namespace {

// Each size is offered in both display formats and only at the refresh rate of `DesktopMode`.
constexpr std::pair<UINT, UINT> ModeSizes[] = {{640, 480},  {800, 600},   {1024, 768},
                                               {1280, 720}, {1280, 1024}, {1920, 1080}};

constexpr bool IsDisplayFormat(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5; }

/// There is one adapter, and it has one type of device.
constexpr HRESULT CheckDevice(UINT adapter, D3DDEVTYPE type) {
  // A type outside the enumeration is an invalid call, while a real type that this adapter lacks
  // is merely unavailable: `D3DDEVTYPE_REF` passes this line and fails on the next.
  if (adapter != 0 || type < D3DDEVTYPE_HAL || type > D3DDEVTYPE_NULLREF) return D3DERR_INVALIDCALL;
  return type == D3DDEVTYPE_HAL ? D3D_OK : D3DERR_NOTAVAILABLE;
}

constexpr HRESULT CheckBehavior(DWORD flags) {
  constexpr DWORD Processing =
      D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
  // Exactly one kind of vertex processing must be chosen, so none fails, and so do two together.
  if (!std::has_single_bit(flags & Processing)) return D3DERR_INVALIDCALL;
  if (HasAny(flags, D3DCREATE_PUREDEVICE) && !HasAny(flags, D3DCREATE_HARDWARE_VERTEXPROCESSING))
    return D3DERR_INVALIDCALL;
  // Known but unsupported flags end here: hardware processing with `D3DCREATE_PUREDEVICE`
  // succeeds, but hardware processing with `D3DCREATE_MULTITHREADED` is not available.
  return HasOnly(flags, Processing | D3DCREATE_PUREDEVICE) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

class Direct3D final : public Object<IDirect3D9> {
public:
  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override {
    if (adapter != 0 || flags != 0 || !identifier) return D3DERR_INVALIDCALL;
    *identifier = {};
    // The copy takes in the literal's terminating zero.
    std::ranges::copy("sarnel-headless", identifier->Driver);
    std::ranges::copy("Sarnel headless adapter", identifier->Description);
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    // A wrong adapter or format has no modes, which is a count of 0 and not an error.
    return adapter == 0 && IsDisplayFormat(format) ? UINT{std::size(ModeSizes)} : 0;
  }

  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override {
    // The count is 0 for a wrong adapter or format, so this one comparison rejects those as well
    // as an index past the end.
    if (index >= GetAdapterModeCount(adapter, format) || !mode) return D3DERR_INVALIDCALL;
    *mode = {ModeSizes[index].first, ModeSizes[index].second, DesktopMode.RefreshRate, format};
    return D3D_OK;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
    if (const HRESULT status = CheckDevice(adapter, type); FAILED(status)) return status;
    const bool isAvailable =
        IsDisplayFormat(displayFormat) && Supports(Pixels::FindFormat(format), resourceType, usage);
    return isAvailable ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
    if (const HRESULT status = CheckDevice(adapter, type); FAILED(status)) return status;
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = Capabilities();
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD flags, D3DPRESENT_PARAMETERS* parameters,
                       IDirect3DDevice9** result) override {
    if (const HRESULT status = CheckDevice(adapter, type); FAILED(status)) return status;
    if (const HRESULT status = CheckBehavior(flags); FAILED(status)) return status;
    if (!result) return D3DERR_INVALIDCALL;
    return Guarded([&] {
      auto device = Reference<Device>::Adopt(new Device(*this, focusWindow));
      // A new device starts out lost and without buffers, so it is of no use until this succeeds.
      // Null parameters are also caught in there. On failure `*result` is not written.
      const HRESULT status = device->Reset(parameters);
      if (SUCCEEDED(status)) *result = device.Detach();
      return status;
    });
  }
};

}  // namespace

D3DDISPLAYMODE FullScreenMode(const D3DPRESENT_PARAMETERS& parameters) {
  const UINT rate = parameters.FullScreen_RefreshRateInHz;
  const D3DFORMAT format = parameters.BackBufferFormat;
  // A rate of 0 asks for the default, and a display format has no alpha. So 1280 by 720 in
  // `D3DFMT_A8R8G8B8` at rate 0 becomes 1280 by 720 in `D3DFMT_X8R8G8B8` at 60, which `HasMode`
  // accepts.
  return {parameters.BackBufferWidth, parameters.BackBufferHeight, rate != 0 ? rate : DesktopMode.RefreshRate,
          format == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : format};
}

bool HasMode(const D3DDISPLAYMODE& mode) {
  return IsDisplayFormat(mode.Format) && mode.RefreshRate == DesktopMode.RefreshRate &&
         std::ranges::count(ModeSizes, std::pair(mode.Width, mode.Height)) != 0;
}

// The fields that the library or the texture loader reads, and the limits that the device enforces. The rest are 0,
// which promises nothing.
D3DCAPS9 Capabilities() {
  D3DCAPS9 caps{};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  // Hardware transform and pure device must stay in step with the flags that `CheckBehavior`
  // accepts.
  caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                 D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                 D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
                 D3DDEVCAPS_PUREDEVICE;
  caps.TextureCaps =
      D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_MIPMAP;
  // With the aspect ratio limit equal to the side limit, even a texture one pixel high may have
  // the full width.
  caps.MaxTextureWidth = caps.MaxTextureHeight = caps.MaxTextureAspectRatio = MaxTextureSide;
  caps.MaxTextureRepeat = 8192;
  caps.MaxPointSize = MaxPointSize;
  caps.MaxPrimitiveCount = MaxPrimitiveCount;
  caps.MaxVertexIndex = MaxVertexIndex;
  caps.MaxStreams = StreamCount;
  caps.MaxStreamStride = MaxStreamStride;
  caps.VertexShaderVersion = Describe(Bytecode::Profile::Vs20).versionToken;
  caps.MaxVertexShaderConst = VertexConstantCount;
  caps.PixelShaderVersion = Describe(Bytecode::Profile::Ps20).versionToken;
  caps.NumberOfAdaptersInGroup = caps.NumSimultaneousRTs = 1;
  return caps;
}

}  // namespace Sarnel::Headless::D3D9

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  using namespace Sarnel::Headless;
  IDirect3D9* direct3D = nullptr;
  // Any other version gets null, which is how this entry point reports failure.
  if (sdkVersion == 31 || sdkVersion == 32) Create<D3D9::Direct3D>(&direct3D);
  return direct3D;
}
