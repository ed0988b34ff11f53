#pragma once

#include <cstdint>

#include "interop/export.h"
#include "interop/owned.h"

struct IDirect3DPixelShader9;
struct IDirect3DVertexShader9;

namespace Sarnel::Interop::Direct3D {

/// A vertex shader on a device.
class SARNEL_API Direct3DVertexShader9 {
public:
  /// Takes over the caller's reference.
  explicit Direct3DVertexShader9(IDirect3DVertexShader9* handle) noexcept;
  virtual ~Direct3DVertexShader9();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  IDirect3DVertexShader9* NativeHandle() const noexcept { return _handle.Get(); }

  /// The size of the byte code in bytes; 0 if the platform gives none.
  std::uint32_t GetFunctionSize();

  /// Copies the byte code into a buffer of at least that size.
  HResult GetFunction(void* pBuffer, std::uint32_t sizeOfData);

private:
  Detail::Owned<IDirect3DVertexShader9> _handle;
};

/// A pixel shader on a device.
class SARNEL_API Direct3DPixelShader9 {
public:
  /// Takes over the caller's reference.
  explicit Direct3DPixelShader9(IDirect3DPixelShader9* handle) noexcept;
  virtual ~Direct3DPixelShader9();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  IDirect3DPixelShader9* NativeHandle() const noexcept { return _handle.Get(); }

  /// As for a vertex shader.
  std::uint32_t GetFunctionSize();
  HResult GetFunction(void* pBuffer, std::uint32_t sizeOfData);

private:
  Detail::Owned<IDirect3DPixelShader9> _handle;
};

}  // namespace Sarnel::Interop::Direct3D
