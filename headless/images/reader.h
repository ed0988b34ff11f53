#pragma once

#include <charconv>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <string_view>

#include "headless/images/image.h"

namespace Sarnel::Headless::Images {

/// The file is not of the kind being tried, or is corrupt. It never leaves this folder.
struct InvalidImage : std::exception {};

inline void Require(bool condition) {
  if (!condition) throw InvalidImage();
}

/// Runs calls into a C library whose error handler jumps to `target`, and turns the jump into `InvalidImage`. The jump
/// runs no destructors, so `calls` must not make an object that has one.
template <class Calls>
void CatchJump(std::jmp_buf& target, const Calls& calls) {
  if (setjmp(target) != 0) throw InvalidImage();
  calls();
}

/// A position in a file. Whatever would pass the end throws `InvalidImage`.
class Reader {
public:
  explicit Reader(Bytes bytes) : _rest(bytes) {}

  Bytes Rest() const { return _rest; }

  Bytes Take(std::uint64_t count) {
    Require(count <= _rest.size());
    const Bytes taken = _rest.first(static_cast<std::size_t>(count));
    _rest = _rest.subspan(taken.size());
    return taken;
  }

  /// A little-endian number, or a record or array of them.
  template <class T>
  T Read() {
    T value;
    std::memcpy(&value, Take(sizeof value).data(), sizeof value);
    return value;
  }

  std::uint8_t Byte() { return Read<std::uint8_t>(); }

  /// Passes over `text` if it comes next.
  bool Accept(std::string_view text);

  /// The text up to the next line feed, which is passed over.
  std::string_view Line();

  /// The next word, after any white space and `#` comments. The white space that ends it stays unread.
  std::string_view Word();

  /// The next word, which must be a decimal that `T` can hold. The locale plays no part.
  template <class T>
  T Decimal() {
    const std::string_view word = Word();
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    Require(error == std::errc() && end == word.data() + word.size());
    return value;
  }

private:
  std::string_view Text() const { return {reinterpret_cast<const char*>(_rest.data()), _rest.size()}; }

  Bytes _rest;
};

}  // namespace Sarnel::Headless::Images
