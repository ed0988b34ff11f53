/*
 * Finds shader constants by name and sets them on a real device or on the proxy that the table
 * owns. Either way, the D3DX table turns the value into register writes on the device it is given.
 * Writes made on the proxy come back through the vertex and pixel shader overrides at the end,
 * which hand them to the change handlers. A caller finds a handle first, then passes it to
 * `SetConstantData`.
 */
#include "interop/direct3d/constant_table.h"

#include <d3dx9.h>

#include "interop/direct3d/ansi.h"
#include "interop/direct3d/device.h"
#include "interop/direct3d/device_proxy.h"
#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

namespace {

HResult SetValueOn(IDirect3DDevice9* device, const Owned<ID3DXConstantTable>& handle, void* constant, const void* data,
                   UINT size) {
  // Covers a null device and, in the form that takes no device, a table whose proxy went with
  // `Dispose`.
  if (!device) return HResult::D3DError_InvalidCall;
  return handle.Call(
      [&](auto& table) { return table.SetValue(device, static_cast<D3DXHANDLE>(constant), data, size); });
}

void SetDefaultsOn(IDirect3DDevice9* device, const Owned<ID3DXConstantTable>& handle) {
  if (device) handle.Call([&](auto& table) { return table.SetDefaults(device); });
}

}  // namespace

// `_handle` is initialised before `_proxy`, so the reference already has an owner if `make_unique`
// throws.
D3DXConstantTable::D3DXConstantTable(ID3DXConstantTable* handle)
    : _handle(handle), _proxy(std::make_unique<D3DDeviceProxy>(*this)) {}

D3DXConstantTable::~D3DXConstantTable() { D3DXConstantTable::Dispose(); }

void D3DXConstantTable::Dispose() noexcept {
  _handle.Release();
  // Leaves `_proxy` null, which makes later calls without a device stop early and not reach D3DX.
  _proxy.reset();
}

void* D3DXConstantTable::GetBufferPointer() {
  return _handle.Query([](auto& table) { return table.GetBufferPointer(); });
}

std::uint32_t D3DXConstantTable::GetBufferSize() {
  return _handle.Query([](auto& table) { return table.GetBufferSize(); });
}

void* D3DXConstantTable::FindConstantHandleByName(const wchar_t* constName) {
  char name[256];
  if (!ToAnsi(constName, name)) return nullptr;
  // A `D3DXHANDLE` points to const char. The cast lets it out as an opaque `void*`, which
  // `SetValueOn` casts back.
  return const_cast<char*>(_handle.Query([&](auto& table) { return table.GetConstantByName(nullptr, name); }));
}

HResult D3DXConstantTable::SetConstantData(const Direct3DDevice9* device, void* constantHandle, const void* pData,
                                           std::uint32_t bytesCount) {
  return SetValueOn(NativeOf(device), _handle, constantHandle, pData, bytesCount);
}

HResult D3DXConstantTable::SetConstantData(void* constantHandle, const void* pData, std::uint32_t bytesCount) {
  return SetValueOn(_proxy.get(), _handle, constantHandle, pData, bytesCount);
}

void D3DXConstantTable::SetDefaults(const Direct3DDevice9* device) { SetDefaultsOn(NativeOf(device), _handle); }

void D3DXConstantTable::SetDefaults() { SetDefaultsOn(_proxy.get(), _handle); }

// Vertex and pixel writes share one handler for each value type, so the handler is not told which
// stage is meant. Two vectors from register 4 arrive as (4, pData, 2): eight floats, for registers
// 4 and 5.
void D3DXConstantTable::SetVertexShaderConstantF(std::uint32_t startRegister, const float* pData,
                                                 std::uint32_t vector4fCount) {
  OnFloatConstantChange(startRegister, pData, vector4fCount);
}

void D3DXConstantTable::SetVertexShaderConstantI(std::uint32_t startRegister, const std::int32_t* pData,
                                                 std::uint32_t vector4iCount) {
  OnIntConstantChange(startRegister, pData, vector4iCount);
}

// The count is of single values, one 32-bit integer each, and not of vectors of four.
void D3DXConstantTable::SetVertexShaderConstantB(std::uint32_t startRegister, const std::int32_t* pData,
                                                 std::uint32_t boolCount) {
  OnBoolConstantChange(startRegister, pData, boolCount);
}

void D3DXConstantTable::SetPixelShaderConstantF(std::uint32_t startRegister, const float* pData,
                                                std::uint32_t vector4fCount) {
  OnFloatConstantChange(startRegister, pData, vector4fCount);
}

void D3DXConstantTable::SetPixelShaderConstantI(std::uint32_t startRegister, const std::int32_t* pData,
                                                std::uint32_t vector4iCount) {
  OnIntConstantChange(startRegister, pData, vector4iCount);
}

void D3DXConstantTable::SetPixelShaderConstantB(std::uint32_t startRegister, const std::int32_t* pData,
                                                std::uint32_t boolCount) {
  OnBoolConstantChange(startRegister, pData, boolCount);
}

}  // namespace Sarnel::Interop::Direct3D
