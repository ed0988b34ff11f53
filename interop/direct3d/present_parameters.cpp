/*
 * Builds the platform's swap chain structure from the engine's settings, as a separate value that
 * the platform may change without touching them.
 */
#include "interop/direct3d/present_parameters.h"

#include <d3d9.h>

#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

D3DPRESENT_PARAMETERS PresentParameters::ToD3DPRESENT_PARAMETERS() const noexcept {
  // Designators must follow the order in which the platform declares its fields, or this does not
  // compile. A field left out would silently be zero.
  return {
      .BackBufferWidth = BackBufferWidth,
      .BackBufferHeight = BackBufferHeight,
      .BackBufferFormat = As<D3DFORMAT>(BackBufferFormat),
      .BackBufferCount = BackBufferCount,
      .MultiSampleType = As<D3DMULTISAMPLE_TYPE>(MultiSampleType),
      .MultiSampleQuality = MultiSampleQuality,
      .SwapEffect = As<D3DSWAPEFFECT>(SwapEffect),
      .hDeviceWindow = static_cast<HWND>(DeviceWindow),
      .Windowed = Windowed,
      .EnableAutoDepthStencil = EnableAutoDepthStencil,
      .AutoDepthStencilFormat = As<D3DFORMAT>(AutoDepthStencilFormat),
      .Flags = Flags,
      .FullScreen_RefreshRateInHz = FullScreen_RefreshRateInHz,
      .PresentationInterval = As<UINT>(PresentationInterval),
  };
}

}  // namespace Sarnel::Interop::Direct3D
