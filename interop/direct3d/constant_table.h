#pragma once

#include <cstdint>
#include <memory>

#include "interop/direct3d/update_handler.h"
#include "interop/export.h"
#include "interop/owned.h"

struct ID3DXConstantTable;

namespace Sarnel::Interop::Direct3D {

class D3DDeviceProxy;
class Direct3DDevice9;

/// Receives the register writes that setting a constant comes to.
class SARNEL_API ShaderConstantCallback {
public:
  virtual void SetVertexShaderConstantF(std::uint32_t startRegister, const float* pData,
                                        std::uint32_t vector4fCount) = 0;
  virtual void SetVertexShaderConstantI(std::uint32_t startRegister, const std::int32_t* pData,
                                        std::uint32_t vector4iCount) = 0;
  virtual void SetVertexShaderConstantB(std::uint32_t startRegister, const std::int32_t* pData,
                                        std::uint32_t boolCount) = 0;
  virtual void SetPixelShaderConstantF(std::uint32_t startRegister, const float* pData,
                                       std::uint32_t vector4fCount) = 0;
  virtual void SetPixelShaderConstantI(std::uint32_t startRegister, const std::int32_t* pData,
                                       std::uint32_t vector4iCount) = 0;
  virtual void SetPixelShaderConstantB(std::uint32_t startRegister, const std::int32_t* pData,
                                       std::uint32_t boolCount) = 0;

protected:
  ~ShaderConstantCallback() = default;
};

/// A compiled shader's constants, set by name.
///
/// Each way of setting comes in two forms. With a device, the register writes go to that device. Without one they are
/// captured: the update handlers receive them before the operation returns, for the engine to keep and to apply later
/// with `Direct3DDevice9::SetShaderConstantF` and its kin. Capturing copies nothing and allocates nothing.
///
/// An update is dropped if its handler is empty or throws. A handler must not dispose the table that is calling it.
class SARNEL_API D3DXConstantTable : public ShaderConstantCallback {
public:
  /// Takes over the caller's reference, even if it then throws for want of memory.
  explicit D3DXConstantTable(ID3DXConstantTable* handle);

  /// Each passes its write to the handler of its register set; a derived class may do otherwise.
  void SetVertexShaderConstantF(std::uint32_t startRegister, const float* pData, std::uint32_t vector4fCount) override;
  void SetVertexShaderConstantI(std::uint32_t startRegister, const std::int32_t* pData,
                                std::uint32_t vector4iCount) override;
  void SetVertexShaderConstantB(std::uint32_t startRegister, const std::int32_t* pData,
                                std::uint32_t boolCount) override;
  void SetPixelShaderConstantF(std::uint32_t startRegister, const float* pData, std::uint32_t vector4fCount) override;
  void SetPixelShaderConstantI(std::uint32_t startRegister, const std::int32_t* pData,
                               std::uint32_t vector4iCount) override;
  void SetPixelShaderConstantB(std::uint32_t startRegister, const std::int32_t* pData,
                               std::uint32_t boolCount) override;

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  virtual ~D3DXConstantTable();

  void* Handle() const noexcept { return _handle.Get(); }
  ID3DXConstantTable* NativeHandle() const noexcept { return _handle.Get(); }

  /// The table's own bytes, valid until it is disposed.
  void* GetBufferPointer();
  std::uint32_t GetBufferSize();

  /// Finds "light", "lights[2]" or "lights[2].colour". Null if there is no such constant, which is also so for one
  /// that the shader never reads, or if the name has more than 255 bytes in ANSI. Nothing is cached: keep the handle.
  void* FindConstantHandleByName(const wchar_t* constName);

  /// Sets a constant from `bytesCount` bytes of tightly packed 32-bit values. A matrix is given row by row.
  HResult SetConstantData(const Direct3DDevice9* device, void* constantHandle, const void* pData,
                          std::uint32_t bytesCount);
  HResult SetConstantData(void* constantHandle, const void* pData, std::uint32_t bytesCount);

  /// Sets each constant that has a default value in the source. No failure is reported.
  void SetDefaults(const Direct3DDevice9* device);
  void SetDefaults();

private:
  Detail::Owned<ID3DXConstantTable> _handle;
  std::unique_ptr<D3DDeviceProxy> _proxy;

public:
  UpdateFloatConstantHandler OnFloatConstantChange;
  UpdateIntConstantHandler OnIntConstantChange;
  UpdateBoolConstantHandler OnBoolConstantChange;
};

}  // namespace Sarnel::Interop::Direct3D
