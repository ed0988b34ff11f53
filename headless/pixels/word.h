#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A fixed-point pixel as one little-endian word. Loops over pixels take its size as a constant, so that each load
// and store is an instruction and not a call.

namespace Sarnel::Headless::Pixels {

static_assert(std::endian::native == std::endian::little, "Pixels are read as words of this machine");

template <std::size_t Bytes>
struct Word {
  using Value = std::conditional_t<(Bytes > 4), std::uint64_t, std::uint32_t>;

  static Value Load(const std::uint8_t* pixels, std::size_t index) {
    if constexpr (Bytes == 3) {
      return Word<2>::Load(pixels + 3 * index, 0) | Value{pixels[3 * index + 2]} << 16;
    } else {
      Value value = 0;
      std::memcpy(&value, pixels + Bytes * index, Bytes);
      return value;
    }
  }

  static void Store(std::uint8_t* pixels, std::size_t index, std::uint64_t value) {
    const auto narrow = static_cast<Value>(value);
    std::memcpy(pixels + Bytes * index, &narrow, Bytes);
  }
};

/// Calls `body` with the `Word` of 1, 2, 3, 4 or 8 bytes.
template <class Body>
void WithWord(std::size_t bytes, Body&& body) {
  switch (bytes) {
    case 1: return body(Word<1>{});
    case 2: return body(Word<2>{});
    case 3: return body(Word<3>{});
    case 4: return body(Word<4>{});
    default: return body(Word<8>{});
  }
}

}  // namespace Sarnel::Headless::Pixels
