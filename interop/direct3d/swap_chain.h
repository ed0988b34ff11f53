#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "interop/direct3d/surface.h"

struct IDirect3DSwapChain9;

namespace Sarnel::Interop::Direct3D {

/// Back buffers, and the window that they are shown in.
class SARNEL_API Direct3DSwapChain9 {
public:
  /// Takes over the caller's reference.
  explicit Direct3DSwapChain9(IDirect3DSwapChain9* handle) noexcept;
  virtual ~Direct3DSwapChain9();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }

  /// Shows the next back buffer. An absent rectangle is the whole buffer or the whole client area, and a null window
  /// is the swap chain's own.
  HResult Present(const std::optional<Rectangle>& sourceRect, const std::optional<Rectangle>& destRect,
                  void* destWindowOverride);

  /// Each call gives a new wrapper, which may outlive this one.
  HResult GetBackBuffer(std::uint32_t BackBuffer, std::unique_ptr<Direct3DSurface9>& result);

private:
  Detail::Owned<IDirect3DSwapChain9> _handle;
};

}  // namespace Sarnel::Interop::Direct3D

template <>
struct Sarnel::Interop::Detail::InterfaceOf<Sarnel::Interop::Direct3D::Direct3DSwapChain9>
    : std::type_identity<IDirect3DSwapChain9> {};
