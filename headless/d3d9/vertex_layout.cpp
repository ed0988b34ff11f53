/*
 * Turns a vertex declaration or a flexible vertex format into one checked list of elements. A
 * declaration is copied element by element, with its own streams and offsets. A format is unpacked
 * in a fixed order, position first, and Append places each element where stream 0 ends so far, so
 * the order of the calls decides the offsets.
 */
#include "headless/d3d9/vertex_layout.h"

#include <algorithm>

#include "headless/d3d9/rules.h"
#include "headless/raster/elements.h"

namespace Sarnel::Headless::D3D9 {
namespace {

constexpr WORD EndStream = 0xFF;

/// By the two bits that a flexible vertex format has for each set of texture coordinates.
constexpr D3DDECLTYPE TexCoordTypes[] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                         D3DDECLTYPE_FLOAT1};

/// The methods other than the default one are the tessellator's, and there is none here.
bool IsValid(const D3DVERTEXELEMENT9& element) {
  // D3DDECLTYPE_UNUSED is the highest type, so this bound leaves only real ones for Extent to look
  // up.
  return element.Stream < StreamCount && element.Offset % 4 == 0 && element.Type < D3DDECLTYPE_UNUSED &&
         element.Method == D3DDECLMETHOD_DEFAULT && element.Usage <= D3DDECLUSAGE_SAMPLE &&
         element.UsageIndex <= MAXD3DDECLUSAGEINDEX;
}

}  // namespace

// `elements` must not be null, and the end marker is looked for before anything else in an element
// is checked. Up to 64 elements are accepted; a further one before the marker fails the whole
// declaration.
std::optional<VertexLayout> VertexLayout::FromDeclaration(const D3DVERTEXELEMENT9* elements) {
  VertexLayout layout;
  for (; elements->Stream != EndStream; ++elements) {
    const bool isRepeated = std::ranges::any_of(layout.Elements(), [&](const D3DVERTEXELEMENT9& earlier) {
      return earlier.Usage == elements->Usage && earlier.UsageIndex == elements->UsageIndex;
    });
    if (layout._count == MAXD3DDECLLENGTH || !IsValid(*elements) || isRepeated) return std::nullopt;
    layout._elements[layout._count++] = *elements;
  }
  return layout;
}

std::optional<VertexLayout> VertexLayout::FromFvf(DWORD fvf) {
  constexpr DWORD Reserved = 0x2001;
  const DWORD texCoordCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  VertexLayout layout;
  if (HasAny(fvf, Reserved) || texCoordCount > 8 || !layout.AppendPosition(fvf)) return std::nullopt;
  if (HasAny(fvf, D3DFVF_NORMAL)) layout.Append(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL);
  if (HasAny(fvf, D3DFVF_PSIZE)) layout.Append(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE);
  if (HasAny(fvf, D3DFVF_DIFFUSE)) layout.Append(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (HasAny(fvf, D3DFVF_SPECULAR)) layout.Append(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  // Set i has its two bits at 16 + 2 * i. A format of 0x00030100 has one set whose bits are 3,
  // which is FLOAT1; bits of 0 mean FLOAT2.
  for (DWORD i = 0; i < texCoordCount; ++i)
    layout.Append(TexCoordTypes[fvf >> (16 + 2 * i) & 3], D3DDECLUSAGE_TEXCOORD, i);
  return layout;
}

bool VertexLayout::AppendPosition(DWORD fvf) {
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  switch (position) {
    case 0: return true;
    case D3DFVF_XYZRHW: Append(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT); return true;
    case D3DFVF_XYZW: Append(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION); return true;
    case D3DFVF_XYZ: Append(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION); return true;
    default: break;
  }
  // The mask also lets through the high bit of D3DFVF_XYZW, so a mix such as 0x4004 gets here and
  // is refused.
  if (position > D3DFVF_XYZB5) return false;
  // One to five blending values follow the position. The last may be matrix indices, as a fifth always is.
  const bool hasIndices = HasAny(fvf, D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR) || position == D3DFVF_XYZB5;
  // The XYZB values go up in steps of 2. XYZB2 alone gives two weights; with
  // D3DFVF_LASTBETA_UBYTE4 it gives one weight and the indices. XYZB5 gives four weights and the
  // indices.
  const DWORD weights = (position - D3DFVF_XYZB1) / 2 + (hasIndices ? 0 : 1);
  Append(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION);
  if (weights != 0) Append(D3DDECLTYPE_FLOAT1 + weights - 1, D3DDECLUSAGE_BLENDWEIGHT);
  if (hasIndices) {
    const D3DDECLTYPE other = HasAny(fvf, D3DFVF_LASTBETA_D3DCOLOR) ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_FLOAT1;
    Append(HasAny(fvf, D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : other, D3DDECLUSAGE_BLENDINDICES);
  }
  return true;
}

void VertexLayout::Append(unsigned type, D3DDECLUSAGE usage, unsigned usageIndex) {
  // The offset is taken before the count grows. For XYZ with a diffuse colour, the position fills
  // bytes 0 to 11 and the colour starts at 12.
  const auto offset = static_cast<WORD>(Extent(0));
  _elements[_count++] = {0,
                         offset,
                         static_cast<BYTE>(type),
                         D3DDECLMETHOD_DEFAULT,
                         static_cast<BYTE>(usage),
                         static_cast<BYTE>(usageIndex)};
}

UINT VertexLayout::Extent(UINT stream) const {
  UINT extent = 0;
  // A maximum and not a sum, since a declaration's elements may overlap, leave gaps or come in any
  // order.
  for (const D3DVERTEXELEMENT9& element : Elements()) {
    if (element.Stream == stream)
      extent = std::max(extent, element.Offset + Raster::DescribeElement(element.Type).bytes);
  }
  return extent;
}

}  // namespace Sarnel::Headless::D3D9
