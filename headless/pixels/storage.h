#pragma once

#include <cstdint>
#include <span>

namespace Sarnel::Headless::Pixels {

/// Owns bytes that start at zero. A large block costs nothing until it is written, and then comes in huge pages:
/// faulting a texture in by small ones can take several times as long as decoding it.
class Storage {
public:
  /// Throws `std::bad_alloc`.
  explicit Storage(std::size_t size);
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;
  ~Storage();

  std::span<std::uint8_t> Bytes() const { return _bytes; }

private:
  void* _block;
  std::span<std::uint8_t> _bytes;
};

}  // namespace Sarnel::Headless::Pixels
