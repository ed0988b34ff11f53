#pragma once

#include <cstdint>
#include <memory>

#include "interop/direct3d/adapter.h"
#include "interop/direct3d/device.h"

struct IDirect3D9;

namespace Sarnel::Interop::Direct3D {

/// What does a device's work.
enum class D3DDeviceType : std::int32_t {
  Hal = 1,
  Ref = 2,
  Sw = 3,
  NullRef = 4,
};

/// How a device behaves: one kind of vertex processing, and with the hardware kind perhaps `PureDevice`.
enum class D3DDeviceCreateFlags : std::int32_t {
  PureDevice = 0x10,
  SoftwareVertexprocessing = 0x20,
  HardwareVertexprocessing = 0x40,
  MixedVertexprocessing = 0x80,
};
void IsFlagSet(D3DDeviceCreateFlags);

/// The way in to Direct3D: it lists the adapters and makes devices. An out record is zero unless the status is 0.
class SARNEL_API Direct3DLibrary9 {
public:
  /// If the platform has no Direct3D 9 to give, `Handle` is null and every operation fails; nothing is thrown.
  Direct3DLibrary9() noexcept;
  virtual ~Direct3DLibrary9();

  /// Releases the reference now; a second call does nothing. Devices made here live on.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }

  /// Adapters are numbered from 0, the primary one.
  std::uint32_t GetAdapterCount();
  HResult GetAdapterIdentifier(std::uint32_t Adapter, D3DAdapterIdentifier& adapteri);

  /// An adapter's modes of one format are numbered from 0.
  std::uint32_t GetAdapterModeCount(std::uint32_t adapter, D3DFormat format);
  HResult EnumAdapterModes(std::uint32_t adapter, D3DFormat format, std::uint32_t mode, DisplayMode& displayMode);

  /// Always those of the hardware device, whatever type the engine goes on to create.
  HResult GetDeviceCaps(std::uint32_t Adapter, D3DCaps& caps);

  /// Unlike every other out wrapper, `device` keeps what it held until the platform has answered.
  HResult CreateDevice(std::int32_t adapterOrdinal, D3DDeviceType type, void* focusWindow, D3DDeviceCreateFlags flags,
                       const PresentParameters& presentParams, std::unique_ptr<Direct3DDevice9>& device);

private:
  Detail::Owned<IDirect3D9> _handle;
};

}  // namespace Sarnel::Interop::Direct3D
