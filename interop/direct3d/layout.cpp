// The sizes and offsets that the platform relies on.

#include <d3d9.h>

#include <cstddef>

#include "interop/direct3d/device_proxy.h"
#include "interop/direct3d/vertex_layout.h"

namespace Sarnel::Interop::Direct3D {
namespace {

static_assert(sizeof(HResult) == sizeof(HRESULT) && std::is_trivially_copyable_v<HResult>);
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(D3DRECT) == 16);
static_assert(sizeof(D3DDISPLAYMODE) == 16 && sizeof(D3DSURFACE_DESC) == 32 && sizeof(D3DCAPS9) == 304);
static_assert(sizeof(D3DADAPTER_IDENTIFIER9::Driver) == 512 && sizeof(D3DADAPTER_IDENTIFIER9::Description) == 512);

// Fourteen fields of four bytes, but for the window handle, which is padded to its own size.
constexpr bool Is32Bit = sizeof(void*) == 4;
static_assert(sizeof(D3DPRESENT_PARAMETERS) == (Is32Bit ? 56 : 64));
static_assert(offsetof(D3DPRESENT_PARAMETERS, hDeviceWindow) == (Is32Bit ? 28 : 32));

template <class Element>
constexpr bool IsVertexElement = sizeof(Element) == 8 && offsetof(Element, Stream) == 0 &&
                                 offsetof(Element, Offset) == 2 && offsetof(Element, Type) == 4 &&
                                 offsetof(Element, Method) == 5 && offsetof(Element, Usage) == 6 &&
                                 offsetof(Element, UsageIndex) == 7;
static_assert(IsVertexElement<D3DVertexElement> && IsVertexElement<D3DVERTEXELEMENT9>);

// The method table and the way back to the constant table, and nothing more.
static_assert(!std::has_virtual_destructor_v<D3DDeviceProxy> && sizeof(D3DDeviceProxy) == 2 * sizeof(void*));

}  // namespace
}  // namespace Sarnel::Interop::Direct3D
