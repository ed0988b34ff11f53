#pragma once

#include <memory>

#include "interop/dinput/keyboard.h"

struct IDirectInput8W;

namespace Sarnel::Interop::DInput {

/// The process's one DirectInput object, which makes keyboards.
class SARNEL_API DirectInput8 final {
public:
  /// Made by the first read, on any thread, and never destroyed. If the platform refuses, that read throws
  /// `std::runtime_error` and the next one tries again.
  static DirectInput8& Instance();

  /// Makes a new device for the system keyboard.
  HResult CreateKeyboard(std::unique_ptr<DirectInputKeyboard8>& device);

  /// Releases the platform's object for good: `Instance` does not make another.
  void Dispose() noexcept;

private:
  DirectInput8();
  ~DirectInput8();

  Detail::Owned<IDirectInput8W> _handle;
};

}  // namespace Sarnel::Interop::DInput
