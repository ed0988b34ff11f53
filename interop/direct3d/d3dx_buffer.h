#pragma once

#include <cstdint>

#include "interop/export.h"
#include "interop/owned.h"

struct ID3DXBuffer;

namespace Sarnel::Interop::Direct3D {

/// The byte code of a compiled shader.
class SARNEL_API D3DXBuffer {
public:
  /// Takes over the caller's reference.
  explicit D3DXBuffer(ID3DXBuffer* handle) noexcept;
  virtual ~D3DXBuffer();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  ID3DXBuffer* NativeHandle() const noexcept { return _handle.Get(); }

  /// The bytes, valid until the buffer is disposed.
  void* GetBufferPointer();
  std::uint32_t GetBufferSize();

private:
  Detail::Owned<ID3DXBuffer> _handle;
};

}  // namespace Sarnel::Interop::Direct3D
