#pragma once

#include <d3d9.h>

#include <cstdint>
#include <span>

#include "headless/d3d9/limits.h"
#include "headless/pixels/storage.h"
#include "headless/win32/com.h"

namespace Sarnel::Headless::D3D9 {

/// What is left of a device's video memory. The default pool alone draws on it: managed resources can be evicted.
struct Budget {
  std::size_t available = VideoMemoryBytes;
};

struct OutOfVideoMemory : std::bad_alloc {};

/// The bytes of a resource, at first zero.
class Memory {
public:
  /// Throws `OutOfVideoMemory` or `std::bad_alloc`.
  Memory(Budget& budget, D3DPOOL pool, std::size_t size);
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  ~Memory();

  std::span<std::uint8_t> Bytes() const { return _storage.Bytes(); }

private:
  Budget* _charged;
  Pixels::Storage _storage;
};

/// Like `Guarded`, for an entry point that takes video memory.
template <class Body>
HRESULT Budgeted(Body&& body) {
  return Guarded([&] {
    try {
      return body();
    } catch (const OutOfVideoMemory&) {
      return D3DERR_OUTOFVIDEOMEMORY;
    }
  });
}

}  // namespace Sarnel::Headless::D3D9
