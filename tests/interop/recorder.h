#pragma once

#include <d3dx9.h>
#include <dinput.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/support/status.h"

// A platform that does nothing but write down each call, such as "SetScissorRect({1 2 4 6})". It is linked in place of
// the headless layer, and of the read of the time-stamp counter.

namespace Sarnel::Testing {

using Calls = std::vector<std::string>;

struct Script {
  Calls calls;
  HRESULT status = S_OK;  ///< What every call answers. Objects are handed out with any status but a failure.
  int references = 0;     ///< Handed out, less released.
  std::deque<std::uint64_t> ticks;
  POINT cursor{};
  HWND windowUnderCursor = nullptr;
  const char* compilerMessages = nullptr;

  /// The calls since this was last asked.
  Calls Take() { return std::exchange(calls, {}); }
};

extern Script script;

/// Starts each test with a fresh script, and ends it with every reference released exactly once.
class Recorded : public testing::Test {
protected:
  Recorded() { script = {}; }
  ~Recorded() override { EXPECT_EQ(script.references, 0); }
};

/// A new reference to the one recording object of an interface. In a call it is written as its name, such as "surface".
template <class Interface>
Interface* NewReference();

/// A pointer that is only passed along, and is written as its number.
template <class T = void>
T* Opaque(std::uintptr_t number) {
  return reinterpret_cast<T*>(number);
}

}  // namespace Sarnel::Testing
