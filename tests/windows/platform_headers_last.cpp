// The public headers bring no platform header with them, and the platform's can follow. In constants.cpp they lead.

#include "interop/interop.h"

#if defined(WINAPI) || defined(D3D_SDK_VERSION)
#error "A public header includes a platform header"
#endif

#include <d3d9.h>
#include <d3dx9.h>
#include <dinput.h>
#include <windows.h>

// The records that were declared ahead are the platform's own.
using namespace Sarnel::Interop::Direct3D;
static_assert(std::is_same_v<decltype(PresentParameters().ToD3DPRESENT_PARAMETERS()), D3DPRESENT_PARAMETERS>);
static_assert(std::is_constructible_v<D3DCaps, D3DCAPS9> && std::is_constructible_v<ImageInfo, D3DXIMAGE_INFO>);
