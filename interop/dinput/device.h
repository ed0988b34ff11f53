#pragma once

#include <cstdint>

#include "interop/export.h"
#include "interop/flags.h"
#include "interop/owned.h"

struct IDirectInputDevice8W;

namespace Sarnel::Interop::DInput {

/// How a device is shared: one of `Exclusivee` and `NonExclusive`, with one of `Foreground` and `Background`.
enum class DICooperativeLevel : std::int32_t {
  Exclusivee = 0x1,
  NonExclusive = 0x2,
  Foreground = 0x4,
  Background = 0x8,
  NoWinKey = 0x10,
};
void IsFlagSet(DICooperativeLevel);

/// An input device.
class SARNEL_API DirectInputDevice8 {
public:
  /// Takes over the caller's reference.
  explicit DirectInputDevice8(IDirectInputDevice8W* handle) noexcept;
  virtual ~DirectInputDevice8();

  /// Releases the reference now; a second call does nothing.
  virtual void Dispose() noexcept;

  void* Handle() const noexcept { return _handle.Get(); }
  IDirectInputDevice8W* NativeHandle() const noexcept { return _handle.Get(); }

  /// Binds the device to a top-level window of the engine. Comes before `Acquire`.
  HResult SetCooperativeLevel(void* hWnd, DICooperativeLevel coopLevel);

  /// Gains access to the device, at first and whenever its input has been lost.
  HResult Acquire();

private:
  friend class DirectInputKeyboard8;

  Detail::Owned<IDirectInputDevice8W> _handle;
};

}  // namespace Sarnel::Interop::DInput
