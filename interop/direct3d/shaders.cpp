/*
 * Wraps vertex and pixel shaders alike, each holding one reference, and reads their byte code back
 * through shared templates. A caller asks for the size first, allocates that much, then fetches
 * the code.
 */
#include "interop/direct3d/shaders.h"

#include <d3d9.h>

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

namespace {

// The size goes both ways: the platform reads it as the buffer's capacity and writes back the byte
// code's size.
template <class Shader>
HResult ReadFunction(const Owned<Shader>& handle, void* buffer, UINT& size) {
  return handle.Call([&](Shader& shader) { return shader.GetFunction(buffer, &size); });
}

template <class Shader>
UINT MeasureFunction(const Owned<Shader>& handle) {
  // With a null buffer the platform reports only the size. The status is dropped, because a failed
  // call leaves this 0 as the answer.
  UINT size = 0;
  ReadFunction(handle, nullptr, size);
  return size;
}

}  // namespace

Direct3DVertexShader9::Direct3DVertexShader9(IDirect3DVertexShader9* handle) noexcept : _handle(handle) {}
Direct3DVertexShader9::~Direct3DVertexShader9() = default;
void Direct3DVertexShader9::Dispose() noexcept { _handle.Release(); }

std::uint32_t Direct3DVertexShader9::GetFunctionSize() { return MeasureFunction(_handle); }

// The size is taken by value, so what the platform writes back to it does not reach the caller.
HResult Direct3DVertexShader9::GetFunction(void* pBuffer, std::uint32_t sizeOfData) {
  return ReadFunction(_handle, pBuffer, sizeOfData);
}

Direct3DPixelShader9::Direct3DPixelShader9(IDirect3DPixelShader9* handle) noexcept : _handle(handle) {}
Direct3DPixelShader9::~Direct3DPixelShader9() = default;
void Direct3DPixelShader9::Dispose() noexcept { _handle.Release(); }

std::uint32_t Direct3DPixelShader9::GetFunctionSize() { return MeasureFunction(_handle); }

HResult Direct3DPixelShader9::GetFunction(void* pBuffer, std::uint32_t sizeOfData) {
  return ReadFunction(_handle, pBuffer, sizeOfData);
}

}  // namespace Sarnel::Interop::Direct3D
