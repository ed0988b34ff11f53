#pragma once

#include <d3d9.h>

namespace Sarnel::Headless::D3D9 {

inline constexpr D3DDISPLAYMODE DesktopMode{1920, 1080, 60, D3DFMT_X8R8G8B8};

/// The mode that full-screen presentation parameters ask for.
D3DDISPLAYMODE FullScreenMode(const D3DPRESENT_PARAMETERS& parameters);

bool HasMode(const D3DDISPLAYMODE& mode);

D3DCAPS9 Capabilities();

}  // namespace Sarnel::Headless::D3D9
