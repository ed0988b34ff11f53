#pragma once

#include <windows.h>

#include <span>

#include "headless/bytecode/constant_table.h"
#include "headless/raster/lanes.h"

namespace Sarnel::Headless::D3dx {

struct RegisterWrite {
  Bytecode::RegisterSet set;
  UINT start;
  UINT count;
  const void* data;
};

/// Room for the largest register set.
struct RegisterSpace {
  alignas(16) std::uint8_t bytes[256 * 16];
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
  RegisterWrite Arrange(std::span<const std::uint8_t> value, RegisterSpace& space) const {
    const std::size_t size = _count * sizeof(Raster::Float4);
    if (_shortcut == Shortcut::None || value.size() < size) return Gather(value, space);
    if (_shortcut == Shortcut::AsGiven) return {_set, _start, _count, value.data()};
    for (std::size_t at = 0; at < size; at += sizeof(Raster::Vector)) {
      const auto row = [&](std::size_t i) {
        return Raster::Read<Raster::Float4>(&value[at + i * sizeof(Raster::Float4)]);
      };
      Raster::Write(&space.bytes[at], Raster::Transpose({row(0), row(1), row(2), row(3)}));
    }
    return {_set, _start, _count, space.bytes};
  }

private:
  /// What an engine sets most: whole registers of floats, and 4 by 4 matrices packed by columns.
  enum class Shortcut : std::uint8_t { None, AsGiven, Transposed };

  /// A word of a register: the component that goes there, or `Padding`.
  struct Word {
    std::size_t component;
    Bytecode::BaseType type;
  };
  static constexpr std::size_t Padding = SIZE_MAX;

  std::size_t WordsPerRegister() const { return _set == Bytecode::RegisterSet::Bool ? 1 : 4; }

  /// Appends the words of values whose first component is `component`, which it advances, up to `limit` words in all.
  void Lay(const Bytecode::ConstantType& type, std::size_t elements, std::size_t& component, std::size_t limit);
  void LayNumeric(const Bytecode::ConstantType& type, std::size_t component);
  Shortcut FindShortcut() const;
  RegisterWrite Gather(std::span<const std::uint8_t> value, RegisterSpace& space) const;

  Bytecode::RegisterSet _set;
  UINT _start;
  UINT _count;
  Shortcut _shortcut;
  std::vector<Word> _words;
};

}  // namespace Sarnel::Headless::D3dx
