// Making resources. None can be shared between processes.

#include "headless/bytecode/tokens.h"
#include "headless/bytecode/validate.h"
#include "headless/d3d9/device.h"
#include "headless/d3d9/rules.h"

namespace Sarnel::Headless::D3D9 {
namespace {

bool IsBufferValid(UINT length, DWORD usage, D3DPOOL pool) {
  constexpr DWORD Usages =
      D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS | D3DUSAGE_DYNAMIC;
  // `IsPoolValid` accepts the scratch pool for other resources, so buffers have to rule it out
  // here.
  return length != 0 && HasOnly(usage, Usages) && pool != D3DPOOL_SCRATCH && IsPoolValid(pool, usage);
}

HRESULT CreateSurface(Family& family, const SurfaceShape& shape, IDirect3DSurface9** result, const HANDLE* shared) {
  // `Supports` refuses a null format, which is what `FindFormat` results are checked by, so it
  // must stay ahead of the dereference in `IsSizeValid`.
  if (shared || !Supports(shape.format, D3DRTYPE_SURFACE, shape.usage) ||
      !IsSizeValid(*shape.format, shape.width, shape.height)) {
    return D3DERR_INVALIDCALL;
  }
  // The surface takes its memory while it is made, so running out of video memory has to be turned
  // into its own error code here.
  return Budgeted([&] { return HandOut(result, *MakeLoneSurface(family, shape)); });
}

// Shared by both kinds of shader; `isPixel` says which one the caller wants, and tokens of the
// other kind are refused.
template <class Interface>
HRESULT CreateShader(Family& family, const DWORD* tokens, bool isPixel, Interface** result) {
  // The tokens come without a length. This is far more than any valid shader with its comments.
  constexpr std::size_t MaxTokens = 1 << 20;
  if (!tokens) return D3DERR_INVALIDCALL;
  return Guarded([&] {
    std::optional<Bytecode::ParsedShader> parsed = Bytecode::Read(tokens, MaxTokens);
    // The parse comes first because both the profile and the token count are known only from it.
    // `Validate` returns something that tests true when it objects to the shader.
    if (!parsed || IsPixel(parsed->shader.profile) != isPixel || Validate(parsed->shader)) return D3DERR_INVALIDCALL;
    return CreateChild<Shader<Interface>>(result, family, std::span(tokens, parsed->tokenCount),
                                          std::move(parsed->shader));
  });
}

}  // namespace

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** result, HANDLE* shared) {
  constexpr DWORD Usages =
      D3DUSAGE_RENDERTARGET | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DMAP;
  // A texture in the default pool can be locked only if it is dynamic; in the other pools it
  // always can.
  const bool isLockable = pool != D3DPOOL_DEFAULT || HasAny(usage, D3DUSAGE_DYNAMIC);
  const SurfaceShape top{Pixels::FindFormat(format), width, height, usage, pool, isLockable};
  // The format is looked up before it is known to exist, so `Supports` has to come before
  // `*top.format`.
  if (shared || !HasOnly(usage, Usages) || !IsPoolValid(pool, usage) ||
      !Supports(top.format, D3DRTYPE_TEXTURE, usage) || !IsSizeValid(*top.format, width, height)) {
    return D3DERR_INVALIDCALL;
  }
  const bool makesOwnLevels = HasAny(usage, D3DUSAGE_AUTOGENMIPMAP);
  const UINT wholeChain = Pixels::FullLevelCount(width, height);
  // A 256x256 texture has a whole chain of 9 levels: asking for 0 gives all 9, asking for 3 gives
  // 3, and asking for 10 fails. With automatic mipmaps only 0 or 1 may be asked for, and both give
  // 9.
  if (levels > (makesOwnLevels ? 1 : wholeChain)) return D3DERR_INVALIDCALL;
  return CreateChild<Texture>(result, _family, top, levels == 0 || makesOwnLevels ? wholeChain : levels);
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** result,
                                   HANDLE* shared) {
  const std::optional<VertexLayout> layout = VertexLayout::FromFvf(fvf);
  // The vertex format serves only as a check here and is not handed to the buffer, which must have
  // room for at least one such vertex. A position with a diffuse colour takes 16 bytes, so a
  // length of 15 is refused.
  if (shared || !IsBufferValid(length, usage, pool) || !layout || length < layout->Extent(0)) return D3DERR_INVALIDCALL;
  return CreateChild<VertexBuffer>(result, _family, length, usage, pool);
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** result, HANDLE* shared) {
  if (shared || !IsBufferValid(length, usage, pool)) return D3DERR_INVALIDCALL;
  // The format fixes the size of an index, 2 or 4 bytes, by which a draw later turns its start
  // index into a byte offset.
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  return CreateChild<IndexBuffer>(result, _family, length, usage, pool, format);
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                   DWORD quality, BOOL lockable, IDirect3DSurface9** result, HANDLE* shared) {
  // Checked first, so an unsupported multisample type is reported as not available even if other
  // arguments are wrong too.
  if (const HRESULT status = CheckMultisampling(multisample, quality); FAILED(status)) return status;
  const SurfaceShape shape{Pixels::FindFormat(format), width,           height,
                           D3DUSAGE_RENDERTARGET,      D3DPOOL_DEFAULT, lockable != FALSE};
  return CreateSurface(_family, shape, result, shared);
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                          DWORD quality, BOOL /*discard*/, IDirect3DSurface9** result, HANDLE* shared) {
  if (const HRESULT status = CheckMultisampling(multisample, quality); FAILED(status)) return status;
  return CreateSurface(_family, DepthShape(Pixels::FindFormat(format), width, height), result, shared);
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** result, HANDLE* shared) {
  // Managed memory passes `IsPoolValid` when the usage is 0, so it is refused separately. The
  // surface is always lockable, and with its usage of 0 that makes it plain to `StretchRect`.
  if (pool == D3DPOOL_MANAGED || !IsPoolValid(pool, 0)) return D3DERR_INVALIDCALL;
  return CreateSurface(_family, {Pixels::FindFormat(format), width, height, 0, pool, true}, result, shared);
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** result) {
  // A null list of elements and one that cannot be turned into a layout end the same way, without
  // a layout and with an invalid call.
  const std::optional<VertexLayout> layout = elements ? VertexLayout::FromDeclaration(elements) : std::nullopt;
  return layout ? CreateChild<VertexDeclaration>(result, _family, *layout) : D3DERR_INVALIDCALL;
}

HRESULT Device::CreateVertexShader(const DWORD* tokens, IDirect3DVertexShader9** result) {
  return CreateShader(_family, tokens, false, result);
}

HRESULT Device::CreatePixelShader(const DWORD* tokens, IDirect3DPixelShader9** result) {
  return CreateShader(_family, tokens, true, result);
}

}  // namespace Sarnel::Headless::D3D9
