#pragma once

#include <windows.h>

#include <cstring>
#include <span>

#include "headless/bytecode/constant_table.h"

namespace Sarnel::Headless::D3dx {

struct RegisterWrite {
  Bytecode::RegisterSet set;
  UINT start;
  UINT count;
  const void* data;
};

/// Room for the largest register set.
struct RegisterSpace {
  alignas(16) std::byte bytes[256 * 16];
};

/// Where the components of a constant, or of a part of one, go in one register set. It is worked out once, when the
/// name is looked up, so that setting a value is a copy.
class Placement {
public:
  /// For `elements` values of `type`, which begin `offset` registers into `constant`.
  Placement(const Bytecode::Constant& constant, const Bytecode::ConstantType& type, std::size_t elements,
            std::size_t offset);

  /// Lays out a value of tightly packed components, a matrix row by row, each in the type that the source declared.
  /// A short value fills the registers that it reaches, with zeroes for what it lacks. The result's data is in `space`,
  /// or is the value itself.
  RegisterWrite Arrange(std::span<const std::byte> value, RegisterSpace& space) const {
    if (_shortcut == Shortcut::None || value.size() < _words.size() * sizeof(float)) return Gather(value, space);
    if (_shortcut == Shortcut::AsGiven) return {_set, _start, _count, value.data()};
    for (std::size_t at = 0; at < _count * sizeof(Vector); at += 4 * sizeof(Vector))
      Transpose(&value[at], &space.bytes[at]);
    return {_set, _start, _count, space.bytes};
  }

private:
  using Vector [[gnu::vector_size(16)]] = float;

  /// What an engine sets most: whole registers of floats, and 4 by 4 matrices packed by columns.
  enum class Shortcut : std::uint8_t { None, AsGiven, Transposed };

  /// A word of a register: the component that goes there, or `Padding`.
  struct Word {
    std::size_t component;
    Bytecode::BaseType type;
  };
  static constexpr std::size_t Padding = SIZE_MAX;

  static void Transpose(const std::byte* from, std::byte* to) {
    Vector rows[4];
    std::memcpy(rows, from, sizeof rows);
    for (std::size_t i = 0; i < 4; ++i) {
      const Vector column{rows[0][i], rows[1][i], rows[2][i], rows[3][i]};
      std::memcpy(to + i * sizeof column, &column, sizeof column);
    }
  }

  std::size_t WordsPerRegister() const { return _set == Bytecode::RegisterSet::Bool ? 1 : 4; }

  /// Appends the words of values whose first component is `component`, which it advances, up to `limit` words in all.
  void Lay(const Bytecode::ConstantType& type, std::size_t elements, std::size_t& component, std::size_t limit);
  void LayNumeric(const Bytecode::ConstantType& type, std::size_t component);
  Shortcut FindShortcut() const;
  RegisterWrite Gather(std::span<const std::byte> value, RegisterSpace& space) const;

  Bytecode::RegisterSet _set;
  UINT _start;
  UINT _count;
  Shortcut _shortcut;
  std::vector<Word> _words;
};

}  // namespace Sarnel::Headless::D3dx
