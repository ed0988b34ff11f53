/*
 * Owns a D3DX buffer and asks it for its address and size on each call; neither is kept here, so
 * read both before `Dispose`.
 */
#include "interop/direct3d/d3dx_buffer.h"

#include <d3dx9.h>

namespace Sarnel::Interop::Direct3D {

D3DXBuffer::D3DXBuffer(ID3DXBuffer* handle) noexcept : _handle(handle) {}
D3DXBuffer::~D3DXBuffer() = default;
void D3DXBuffer::Dispose() noexcept { _handle.Release(); }

void* D3DXBuffer::GetBufferPointer() {
  return _handle.Query([](auto& buffer) { return buffer.GetBufferPointer(); });
}

std::uint32_t D3DXBuffer::GetBufferSize() {
  return _handle.Query([](auto& buffer) { return buffer.GetBufferSize(); });
}

}  // namespace Sarnel::Interop::Direct3D
