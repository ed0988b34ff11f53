#pragma once

#include <cstdint>

#include "interop/direct3d/resource_types.h"
#include "interop/export.h"

struct _D3DPRESENT_PARAMETERS_;

namespace Sarnel::Interop::Direct3D {

/// What presenting leaves in the back buffers.
enum class D3DSwapEffect : std::int32_t {
  Discard = 1,
  Flip = 2,
  Copy = 3,
};

/// Whether presenting waits for the display's refresh. 0 is the platform's default, which does.
enum class D3DPresentInterval : std::int32_t {
  One = 1,
  Immediate = INT32_MIN,
};

/// Describes a swap chain. The platform is given a copy, so the sizes and format that it picks for a 0 do not come
/// back; the back buffer's `Description` has them.
struct SARNEL_API PresentParameters {
  std::uint32_t BackBufferWidth = 0;
  std::uint32_t BackBufferHeight = 0;
  D3DFormat BackBufferFormat{};
  std::uint32_t BackBufferCount = 0;
  D3DMultisampleType MultiSampleType{};
  std::uint32_t MultiSampleQuality = 0;
  D3DSwapEffect SwapEffect{};
  void* DeviceWindow = nullptr;
  bool Windowed = false;
  bool EnableAutoDepthStencil = false;
  D3DFormat AutoDepthStencilFormat{};
  std::uint32_t Flags = 0;  ///< The platform's D3DPRESENTFLAG bits.
  std::uint32_t FullScreen_RefreshRateInHz = 0;
  D3DPresentInterval PresentationInterval{};

  _D3DPRESENT_PARAMETERS_ ToD3DPRESENT_PARAMETERS() const noexcept;
};

}  // namespace Sarnel::Interop::Direct3D
