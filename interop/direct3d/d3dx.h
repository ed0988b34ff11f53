#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "interop/direct3d/constant_table.h"
#include "interop/direct3d/d3dx_buffer.h"
#include "interop/direct3d/device.h"
#include "interop/direct3d/image.h"
#include "interop/direct3d/shader_include.h"

namespace Sarnel::Interop::Direct3D {

/// How a shader is compiled. Matrices are packed column by column unless a flag or the source says otherwise.
enum class D3DXCompileShaderFlags : std::int32_t {
  None = 0,
  Debug = 0x1,
  SkipValidation = 0x2,
  SlipOptimization = 0x4,  ///< Skip optimisation.
  PackMatrix_RowMajor = 0x8,
  PackMatrix_ColumnMajor = 0x10,
};
void IsFlagSet(D3DXCompileShaderFlags);

/// Compiles shaders, and loads textures and surfaces.
class SARNEL_API D3DX {
public:
  D3DX() = delete;

  /// The room for each text of `CompileShader`, in ANSI bytes, its terminating zero included.
  static constexpr std::uint32_t MAX_SHADER_TEXT_LENGTH = 16384;
  static constexpr std::uint32_t MAX_SHADER_FUNCNAME_LENGTH = 128;
  static constexpr std::uint32_t MAX_SHADER_PROFILE_LENGTH = 64;

  /// As a size, the image's own rounded up to a power of two; as a level count, a whole chain; or the default filter.
  static constexpr std::uint32_t Default = 0xFFFFFFFF;

  /// As a size, the image's own.
  static constexpr std::uint32_t Default_NonPow2 = 0xFFFFFFFE;

  /// Compiles HLSL for a profile such as "vs_1_1" or "ps_2_0". `include` may be none.
  ///
  /// Status 0 gives the byte code and the constant table, and drops any warnings; another status gives the compiler's
  /// messages instead, a line each. A text that is missing or too long is `D3DError_InvalidCall`, with no message.
  /// Included files have no limit of length.
  static HResult CompileShader(const wchar_t* shaderSource, const D3DXShaderInclude* include,
                               const wchar_t* functionName, const wchar_t* profile, D3DXCompileShaderFlags flags,
                               std::unique_ptr<D3DXBuffer>& shaderCodeBuffer, std::wstring& errors,
                               std::unique_ptr<D3DXConstantTable>& constantTable);

  /// Makes a texture of an image file. Sizes, level count and format are fitted to the device; a size or level count
  /// of 0 means `Default`, and the format `Unknown` takes the file's. Pixels of exactly the ARGB colour `colorKey`
  /// become transparent black, unless it is 0. Data that is no image gives 0x88760B59.
  static HResult CreateTextureFromFileInMemoryEx(const Direct3DDevice9* device, std::span<const std::uint8_t> srcData,
                                                 std::uint32_t width, std::uint32_t height, std::uint32_t mipLevels,
                                                 D3DUsage usage, D3DFormat format, D3DPool pool, D3DXImageFilter filter,
                                                 D3DXImageFilter mipFilter, std::uint32_t colorKey,
                                                 std::unique_ptr<Direct3DTexture9>& result);

  /// Converts and scales a rectangle of the image at `pSrcMemory`, whose rows are `srcPitch` bytes apart, into a
  /// rectangle of a surface. `filter` is a `D3DXImageFilter` as a number, or `Default`.
  static HResult LoadSurfaceFromMemory(const Direct3DSurface9* destSurface, const Rectangle& destRect,
                                       const void* pSrcMemory, D3DFormat srcFormat, std::uint32_t srcPitch,
                                       const Rectangle& srcRect, std::uint32_t filter, std::uint32_t colorKey);

  /// The same, from another surface.
  static HResult LoadSurfaceFromSurface(const Direct3DSurface9* destSurface, const Rectangle& destRect,
                                        const Direct3DSurface9* srcSurface, const Rectangle& srcRect,
                                        std::uint32_t filter, std::uint32_t colorKey);
};

}  // namespace Sarnel::Interop::Direct3D
