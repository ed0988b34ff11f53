#pragma once

#include <cstdint>

#include "interop/export.h"
#include "interop/flags.h"
#include "interop/owned.h"

struct IDirect3DVertexDeclaration9;

namespace Sarnel::Interop::Direct3D {

/// A flexible vertex format. `XYZ` to `XYZW` are values of the field under `PositionMask`, and `Tex0` to `Tex8` of the
/// field under `TexCountMask`, which starts at bit `TexCountShift`; the rest are single bits.
enum class D3DFVF : std::int32_t {
  None = 0,
  Reserved0 = 0x1,
  XYZ = 0x2,
  XYZRHW = 0x4,
  XYZB1 = 0x6,
  XYZB2 = 0x8,
  XYZB3 = 0xA,
  XYZB4 = 0xC,
  XYZB5 = 0xE,
  XYZW = 0x4002,
  PositionMask = 0x400E,
  Normal = 0x10,
  PSize = 0x20,
  Diffuse = 0x40,
  Specular = 0x80,
  Tex0 = 0,
  Tex1 = 0x100,
  Tex2 = 0x200,
  Tex3 = 0x300,
  Tex4 = 0x400,
  Tex5 = 0x500,
  Tex6 = 0x600,
  Tex7 = 0x700,
  Tex8 = 0x800,
  TexCountMask = 0xF00,
  TexCountShift = 8,
  LastBetaUBYTE4 = 0x1000,
  LastBetaD3DCOLOR = 0x8000,
  Reserved2 = 0x6000,
};
void IsFlagSet(D3DFVF);

/// How a vertex element is stored.
enum class D3DDeclType : std::uint8_t {
  Float1 = 0,
  Float2 = 1,
  Float3 = 2,
  Float4 = 3,
  Color = 4,
  UByte4 = 5,
  Short2 = 6,
  Short4 = 7,
  UByte4N = 8,
  Short2N = 9,
  Short4N = 10,
  UShort2N = 11,
  UShort4N = 12,
  UDec3 = 13,
  Dec3N = 14,
  Float16_2 = 15,
  Float16_4 = 16,
  Unused = 17,
};

/// What the tessellator does with a vertex element.
enum class D3DDeclMethod : std::uint8_t {
  Default = 0,
  PartialU = 1,
  PartialV = 2,
  CrossUV = 3,
  UV = 4,
  LookUp = 5,
  LookUpPresampled = 6,
};

/// What a vertex element is for.
enum class D3DDeclUsage : std::uint8_t {
  Position = 0,
  BlendWeight = 1,
  BlendIndices = 2,
  Normal = 3,
  PSize = 4,
  TextCoord = 5,  ///< A texture coordinate.
  Tangent = 6,
  Binormal = 7,
  TessFactor = 8,
  PositionT = 9,
  Color = 10,
  Fog = 11,
  Depth = 12,
  Sampler = 13,
};

/// One part of a vertex. It has the platform's layout, so an array of them is handed over as it lies.
struct D3DVertexElement {
  std::uint16_t Stream = 0;
  std::uint16_t Offset = 0;  ///< In bytes, from the start of a vertex in that stream.
  D3DDeclType Type{};
  D3DDeclMethod Method{};
  D3DDeclUsage Usage{};
  std::uint8_t UsageIndex = 0;  ///< Tells apart elements of the same usage.

  /// The last element of every declaration.
  static const D3DVertexElement End;

  constexpr D3DVertexElement() = default;

  /// An element of stream 0.
  constexpr D3DVertexElement(std::uint16_t offset, D3DDeclType type, D3DDeclUsage usage,
                             std::uint8_t usageIndex = 0) noexcept
      : D3DVertexElement(0, offset, type, D3DDeclMethod::Default, usage, usageIndex) {}

  constexpr D3DVertexElement(std::uint16_t stream, std::uint16_t offset, D3DDeclType type, D3DDeclMethod method,
                             D3DDeclUsage usage, std::uint8_t usageIndex) noexcept
      : Stream(stream), Offset(offset), Type(type), Method(method), Usage(usage), UsageIndex(usageIndex) {}

  bool operator==(const D3DVertexElement&) const = default;
};

inline constexpr D3DVertexElement D3DVertexElement::End{
    0xFF, 0, D3DDeclType::Unused, D3DDeclMethod::Default, D3DDeclUsage::Position, 0};

/// A vertex layout on a device.
class SARNEL_API Direct3DVertexDeclaration9 {
public:
  /// Takes over the caller's reference.
  explicit Direct3DVertexDeclaration9(IDirect3DVertexDeclaration9* declaration) noexcept;
  virtual ~Direct3DVertexDeclaration9();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  IDirect3DVertexDeclaration9* NativeHandle() const noexcept { return _handle.Get(); }

private:
  Detail::Owned<IDirect3DVertexDeclaration9> _handle;
};

}  // namespace Sarnel::Interop::Direct3D
