/*
 * Makes a texture from an image file held in memory. The entry point checks the arguments, and
 * LoadTexture then opens the image, has FitToDevice settle shape and format, and creates and fills
 * the texture. Levels are filled from the top down, because one that the file lacks is filtered
 * from the level before it. A texture that cannot be locked is filled as a copy in system memory
 * and then uploaded.
 */
#include "headless/d3dx/fitting.h"
#include "headless/d3dx/surface_access.h"
#include "headless/pixels/bitmap.h"

namespace Sarnel::Headless::D3dx {
namespace {

struct Request {
  TextureShape shape;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  Pixels::TransferOptions filter;
  std::optional<Pixels::TransferOptions> mipFilter;  ///< Need not be valid unless a level has to be made.
};

/// Replaces the request's shape and format by those that the texture is to have.
HRESULT FitToDevice(Request& request, IDirect3DDevice9& device, const Images::Image& image) {
  Reference<IDirect3D9> direct3D;
  D3DCAPS9 caps;
  D3DDISPLAYMODE mode;
  // All three calls are made before the first status is looked at, and what they fill in is used
  // only once each has succeeded.
  for (const HRESULT status :
       {device.GetDirect3D(direct3D.Put()), device.GetDeviceCaps(&caps), device.GetDisplayMode(0, &mode)}) {
    if (FAILED(status)) return status;
  }
  const Pixels::Format wanted = WantedFormat(request.format, image, request.pool, request.filter.colorKey != 0);
  if (wanted.IsDepth()) return D3DERR_INVALIDCALL;
  // The scratch pool takes the first choice as it is, since the device never draws from it; for
  // other pools the driver is asked about the format with this usage under the current display
  // mode.
  const Pixels::Format* format = NearestFormat(wanted, [&](D3DFORMAT candidate) {
    return request.pool == D3DPOOL_SCRATCH ||
           SUCCEEDED(direct3D->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, mode.Format, request.usage,
                                                 D3DRTYPE_TEXTURE, candidate));
  });
  if (!format) return D3DERR_NOTAVAILABLE;
  request.format = format->id;
  // This has to follow the choice of format, whose block size and compression affect the rounding
  // of the sides.
  request.shape = FitShape(request.shape, image, *format, caps);
  // The device makes the lower levels of such a texture itself, and shows only the top one.
  if ((request.usage & D3DUSAGE_AUTOGENMIPMAP) != 0) request.shape.levels = 1;
  return D3D_OK;
}

bool DecodeLevel(const Pixels::View& pixels, const Images::Image& image, UINT level,
                 const Pixels::TransferOptions& filter) {
  const UINT width = Pixels::LevelSide(image.width, level);
  const UINT height = Pixels::LevelSide(image.height, level);
  // Decoding straight into the texture needs the same format and size, and no colour key, since
  // the key is applied only by Transfer. Formats are compared by address, and a mismatch merely
  // leads to the slower way through a bitmap.
  if (pixels.format == image.format && pixels.width == width && pixels.height == height && filter.colorKey == 0) {
    return image.Decode(pixels, level);
  }
  const Pixels::Bitmap decoded(*image.format, width, height);
  if (!image.Decode(decoded.Pixels(), level)) return false;
  Pixels::Transfer(pixels, decoded.Pixels(), filter);
  return true;
}

/// A level that the file does not hold is filtered from the one above it.
HRESULT FillLevel(IDirect3DTexture9& texture, UINT level, const Images::Image& image, const Request& request) {
  SurfaceLock lock;
  if (const HRESULT status = lock.LockLevel(texture, level); FAILED(status)) return status;
  if (level < image.levelCount) {
    return DecodeLevel(lock.Pixels(), image, level, request.filter) ? D3D_OK : D3DXERR_INVALIDDATA;
  }
  // An unusable mip filter matters only from here on, so a file that holds all the levels loads in
  // spite of it.
  if (!request.mipFilter) return D3DERR_INVALIDCALL;
  SurfaceLock above;
  // The level above was filled and unlocked by the previous call, so it can be locked again here.
  // Subtracting 1 relies on the image having at least its top level.
  if (const HRESULT status = above.LockLevel(texture, level - 1); FAILED(status)) return status;
  Pixels::Transfer(lock.Pixels(), above.Pixels(), *request.mipFilter);
  return D3D_OK;
}

HRESULT LoadTexture(IDirect3DDevice9& device, Images::Bytes file, Request request, IDirect3DTexture9*& result) {
  const std::optional<Images::Image> image = Images::Open(file);
  if (!image) return D3DXERR_INVALIDDATA;
  if (const HRESULT status = FitToDevice(request, device, *image); FAILED(status)) return status;
  const auto create = [&](DWORD usage, D3DPOOL pool, Reference<IDirect3DTexture9>& texture) {
    const auto [width, height, levels] = request.shape;
    return device.CreateTexture(width, height, levels, usage, request.format, pool, texture.Put(), nullptr);
  };

  const bool canLock = request.pool != D3DPOOL_DEFAULT || (request.usage & D3DUSAGE_DYNAMIC) != 0;
  Reference<IDirect3DTexture9> texture;
  // The copy in system memory gets no usage flags, since some, such as D3DUSAGE_RENDERTARGET, are
  // valid only in the default pool.
  HRESULT status = canLock ? create(request.usage, request.pool, texture) : create(0, D3DPOOL_SYSTEMMEM, texture);
  // The status is tested before the body runs, so a texture that could not be created is never
  // dereferenced.
  for (UINT level = 0; level < request.shape.levels && SUCCEEDED(status); ++level) {
    status = FillLevel(*texture, level, *image, request);
  }
  // The second texture comes last, so that it is never in memory together with a decoded image.
  if (!canLock && SUCCEEDED(status)) {
    // Moving the reference out leaves `texture` empty to receive the final one, while `filled`
    // keeps the source alive until the upload has been issued.
    const Reference<IDirect3DTexture9> filled = std::exchange(texture, {});
    status = create(request.usage, request.pool, texture);
    if (SUCCEEDED(status)) status = device.UpdateTexture(filled.Get(), texture.Get());
  }
  if (FAILED(status)) return status;
  // The caller takes over the reference. On the failures above, the result stays the null that the
  // entry point stored.
  result = texture.Detach();
  return D3D_OK;
}

}  // namespace
}  // namespace Sarnel::Headless::D3dx

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* file, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture9** result) {
  using namespace Sarnel::Headless;
  // These usages apply to vertex and index buffers, and a texture that asks for one is refused.
  constexpr DWORD BufferUsages = D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS;
  if (!result) return D3DERR_INVALIDCALL;
  *result = nullptr;
  if (info || palette) return E_NOTIMPL;
  const auto options = D3dx::ParseFilter(filter, colorKey);
  if (!device || !file || size == 0 || (usage & BufferUsages) != 0 || !options) return D3DERR_INVALIDCALL;
  // The mip filter gets no colour key, because the levels it reads have already had theirs
  // applied.
  const D3dx::Request request{
      {width, height, mipLevels}, usage, format, pool, *options, D3dx::ParseFilter(mipFilter, 0, D3DX_FILTER_BOX)};
  return Guarded([&] {
    return D3dx::LoadTexture(*device, {static_cast<const std::uint8_t*>(file), size}, request, *result);
  });
}
