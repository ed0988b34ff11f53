/*
 * Vertex and index buffers, as device children whose bytes are charged to the family's budget. The
 * template holds what they share, and `IndexBuffer` adds the index format.
 */
#pragma once

#include "headless/d3d9/child.h"

namespace Sarnel::Headless::D3D9 {

template <class Interface>
class Buffer : public ChildObject<Interface> {
public:
  Buffer(Family& family, UINT length, DWORD usage, D3DPOOL pool);

  /// Locks nest, and a size of 0 runs to the end of the buffer.
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override;

  std::span<const std::uint8_t> Bytes() const { return _memory.Bytes(); }
  // Stays true until each successful `Lock` has had its `Unlock`.
  bool IsLocked() const { return _locks != 0; }

private:
  Memory _memory;
  DWORD _usage;
  std::size_t _locks = 0;
};

using VertexBuffer = Buffer<IDirect3DVertexBuffer9>;

class IndexBuffer final : public Buffer<IDirect3DIndexBuffer9> {
public:
  IndexBuffer(Family& family, UINT length, DWORD usage, D3DPOOL pool, D3DFORMAT format)
      : Buffer(family, length, usage, pool), _format(format) {}

  // Indices that are not 16-bit are taken to be 32-bit.
  std::size_t IndexBytes() const { return _format == D3DFMT_INDEX16 ? 2 : 4; }

private:
  D3DFORMAT _format;
};

}  // namespace Sarnel::Headless::D3D9
