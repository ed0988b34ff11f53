#pragma once

#include <array>
#include <optional>

#include "headless/d3d9/child.h"

namespace Sarnel::Headless::D3D9 {

/// The elements of a vertex, whether a declaration or a flexible vertex format gave them. Each has a stream and a type
/// in range, and a usage and usage index that no other has.
class VertexLayout {
public:
  /// Nothing for a malformed one. Reads as far as the end marker.
  static std::optional<VertexLayout> FromDeclaration(const D3DVERTEXELEMENT9* elements);
  static std::optional<VertexLayout> FromFvf(DWORD fvf);

  std::span<const D3DVERTEXELEMENT9> Elements() const { return {_elements.data(), _count}; }

  /// How far into a vertex of a stream the elements reach; 0 if none is in that stream.
  UINT Extent(UINT stream) const;

private:
  /// Puts an element after the last one of stream 0.
  void Append(unsigned type, D3DDECLUSAGE usage, unsigned usageIndex = 0);
  bool AppendPosition(DWORD fvf);

  std::array<D3DVERTEXELEMENT9, MAXD3DDECLLENGTH> _elements{};
  std::size_t _count = 0;
};

class VertexDeclaration final : public ChildObject<IDirect3DVertexDeclaration9> {
public:
  VertexDeclaration(Family& family, const VertexLayout& layout) : ChildObject(family, false), _layout(layout) {}

  const VertexLayout& Layout() const { return _layout; }

private:
  VertexLayout _layout;
};

}  // namespace Sarnel::Headless::D3D9
