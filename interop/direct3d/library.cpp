/*
 * Owns the Direct3D 9 root object and puts each request to it through the owned handle. Plain
 * counts come back directly, while requests that fill a platform structure share one helper, which
 * turns the result into the library's own record. Creating a device goes the other way: the
 * settings are converted to the platform's structure first, and the new object comes back in a
 * wrapper.
 */
#include "interop/direct3d/library.h"

#include <d3d9.h>

#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

namespace {

constexpr UINT SdkVersion = 31;

/// Has `query(IDirect3D9&, Native*)` fill a platform record, and makes `record` of it.
template <class Native, class Record, class Query>
HResult ReadRecord(const Owned<IDirect3D9>& handle, Record& record, Query&& query) {
  // Starts zeroed, and lives only for this call: the platform never writes to the caller's record
  // itself.
  Native native{};
  const HResult status = handle.Call([&](auto& direct3D) { return query(direct3D, &native); });
  // The record is assigned on both paths, so a failed call also wipes what the caller had in it
  // from an earlier one.
  record = status.IsSuccess() ? Record(native) : Record();
  return status;
}

}  // namespace

Direct3DLibrary9::Direct3DLibrary9() noexcept : _handle(Direct3DCreate9(SdkVersion)) {}
Direct3DLibrary9::~Direct3DLibrary9() = default;
void Direct3DLibrary9::Dispose() noexcept { _handle.Release(); }

std::uint32_t Direct3DLibrary9::GetAdapterCount() {
  return _handle.Query([](auto& direct3D) { return direct3D.GetAdapterCount(); });
}

HResult Direct3DLibrary9::GetAdapterIdentifier(std::uint32_t Adapter, D3DAdapterIdentifier& adapteri) {
  return ReadRecord<D3DADAPTER_IDENTIFIER9>(_handle, adapteri, [&](auto& direct3D, auto* native) {
    return direct3D.GetAdapterIdentifier(Adapter, 0, native);
  });
}

std::uint32_t Direct3DLibrary9::GetAdapterModeCount(std::uint32_t adapter, D3DFormat format) {
  return _handle.Query([&](auto& direct3D) { return direct3D.GetAdapterModeCount(adapter, As<D3DFORMAT>(format)); });
}

// The mode must be below what GetAdapterModeCount gives for the same adapter and format: a count
// of 3 allows 0, 1 and 2.
HResult Direct3DLibrary9::EnumAdapterModes(std::uint32_t adapter, D3DFormat format, std::uint32_t mode,
                                           DisplayMode& displayMode) {
  return ReadRecord<D3DDISPLAYMODE>(_handle, displayMode, [&](auto& direct3D, auto* native) {
    return direct3D.EnumAdapterModes(adapter, As<D3DFORMAT>(format), mode, native);
  });
}

HResult Direct3DLibrary9::GetDeviceCaps(std::uint32_t Adapter, D3DCaps& caps) {
  return ReadRecord<D3DCAPS9>(_handle, caps, [&](auto& direct3D, auto* native) {
    return direct3D.GetDeviceCaps(Adapter, D3DDEVTYPE_HAL, native);
  });
}

HResult Direct3DLibrary9::CreateDevice(std::int32_t adapterOrdinal, D3DDeviceType type, void* focusWindow,
                                       D3DDeviceCreateFlags flags, const PresentParameters& presentParams,
                                       std::unique_ptr<Direct3DDevice9>& device) {
  // The platform wants a pointer that it can write through, and presentParams is const, so it
  // works on this local.
  D3DPRESENT_PARAMETERS parameters = presentParams.ToD3DPRESENT_PARAMETERS();
  std::unique_ptr<Direct3DDevice9> created;
  const HResult status = _handle.HandOut(created, [&](auto& direct3D, auto** native) {
    // The ordinal is signed here but unsigned in the platform: -1 arrives as 4294967295, which is
    // no adapter's number.
    return direct3D.CreateDevice(static_cast<UINT>(adapterOrdinal), As<D3DDEVTYPE>(type),
                                 static_cast<HWND>(focusWindow), As<DWORD>(flags), &parameters, native);
  });
  // This runs whatever the status, so a failed creation also destroys the device that the caller
  // held before.
  device = std::move(created);
  return status;
}

}  // namespace Sarnel::Interop::Direct3D
