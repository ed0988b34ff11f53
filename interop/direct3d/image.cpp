/*
 * Copies the image description that D3DX fills in to the library's own record, field by field,
 * converting the three enumerations by their numeric value.
 */
#include "interop/direct3d/image.h"

#include <d3dx9.h>

#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

ImageInfo::ImageInfo(const D3DXIMAGE_INFO& ii) noexcept
    : Width(ii.Width),
      Height(ii.Height),
      Depth(ii.Depth),
      MipLevels(ii.MipLevels),
      Format(As<D3DFormat>(ii.Format)),
      ResourceType(As<D3DResourceType>(ii.ResourceType)),
      ImageFileFormat(As<D3DXImageFileFormat>(ii.ImageFileFormat)) {}

}  // namespace Sarnel::Interop::Direct3D
