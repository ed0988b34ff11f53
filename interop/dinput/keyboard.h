#pragma once

#include <cstdint>
#include <span>

#include "interop/dinput/device.h"

namespace Sarnel::Interop::DInput {

/// A keyboard. Set its cooperative level, acquire it, and read it once a frame; when a read fails, acquire it again.
class SARNEL_API DirectInputKeyboard8 : public DirectInputDevice8 {
public:
  static constexpr std::int32_t KEY_COUNT = 256;

  /// Takes over the caller's reference, and sets the keyboard data format. A refusal of the format is not reported.
  explicit DirectInputKeyboard8(IDirectInputDevice8W* handle);

  /// Has the platform fill one byte for each DirectInput key code (not `VK` code); 0x80 is set while the key is down.
  /// Throws `ArgumentNullError` for no array, and `ArgumentError` for one that is not `KEY_COUNT` bytes long.
  HResult ReadStates(std::span<std::uint8_t> stateArray);
};

}  // namespace Sarnel::Interop::DInput
