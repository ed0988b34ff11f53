/*
 * Works out which component of a value goes to which word of the shader's registers, and copies
 * values accordingly. The constructor fixes the register count, lets Lay and LayNumeric list the
 * words, and trims the list before FindShortcut looks for a pattern that can be copied faster.
 * Gather is the general way, for layouts without a shortcut and for values too short for one.
 */
#include "headless/d3dx/placement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Sarnel::Headless::D3dx {
namespace {

using Bytecode::BaseType;
using Bytecode::RegisterSet;
using Bytecode::TypeClass;

// Returns the bits to store in the register. A double holds every INT and float exactly, so
// nothing is lost on the way. For an integer register 2.7 becomes 2, 3e9 is clamped to 2147483647
// and a NaN becomes 0; for a Bool register any number but zero becomes 1.
DWORD Convert(DWORD bits, BaseType from, RegisterSet to) {
  if (from == BaseType::Float && to == RegisterSet::Float4) return bits;
  double number = static_cast<INT>(bits);
  if (from == BaseType::Float) number = std::bit_cast<float>(bits);
  if (from == BaseType::Bool || to == RegisterSet::Bool) number = number != 0 ? 1 : 0;
  if (to == RegisterSet::Float4) return std::bit_cast<DWORD>(static_cast<float>(number));
  return std::isnan(number) ? 0
                            : static_cast<DWORD>(static_cast<INT>(std::clamp<double>(number, INT32_MIN, INT32_MAX)));
}

}  // namespace

Placement::Placement(const Bytecode::Constant& constant, const Bytecode::ConstantType& type, std::size_t elements,
                     std::size_t offset)
    : _set(constant.set), _start(static_cast<UINT>(constant.firstRegister + offset)) {
  // The registers that the shader never reads may have been given to another constant.
  const std::size_t available = constant.registerCount - std::min<std::size_t>(offset, constant.registerCount);
  // Three elements of four registers want 12, but if only 10 are left the count is 10. Lay then
  // stops at 48 words, as it checks the limit only between elements, and the resize cuts them to
  // 40.
  _count = static_cast<UINT>(std::min(elements * RegistersPerElement(type, _set), available));
  std::size_t component = 0;
  Lay(type, elements, component, _count * WordsPerRegister());
  _words.resize(_count * WordsPerRegister());
  _shortcut = FindShortcut();
}

void Placement::Lay(const Bytecode::ConstantType& type, std::size_t elements, std::size_t& component,
                    std::size_t limit) {
  for (std::size_t element = 0; element < elements && _words.size() < limit; ++element) {
    if (type.typeClass == TypeClass::Struct) {
      for (const Bytecode::StructMember& member : type.members)
        Lay(member.type, member.type.elements, component, limit);
    } else {
      LayNumeric(type, component);
      // Padding is not counted, because the value is tightly packed; the shared reference carries
      // the position across nested members.
      component += std::size_t{type.rows} * type.columns;
    }
  }
}

// Each line starts a new register. A matrix of 4 rows and 3 columns, laid by columns, takes
// components 0, 3, 6 and 9 for its first register, and a line of three is padded to four words.
void Placement::LayNumeric(const Bytecode::ConstantType& type, std::size_t component) {
  const bool byColumns = type.typeClass == TypeClass::MatrixColumns;
  const std::size_t lines = byColumns ? type.columns : type.rows, length = byColumns ? type.rows : type.columns;
  for (std::size_t line = 0; line < lines; ++line) {
    for (std::size_t i = 0; i < length; ++i) {
      _words.push_back({component + (byColumns ? i * type.columns + line : line * type.columns + i), type.base});
    }
    while (_words.size() % WordsPerRegister() != 0) _words.push_back({Padding, type.base});
  }
}

Placement::Shortcut Placement::FindShortcut() const {
  const auto follows = [&](auto componentOf) {
    std::size_t i = 0;
    return _set == RegisterSet::Float4 && std::ranges::all_of(_words, [&](const Word& word) {
             return word.type == BaseType::Float && word.component == componentOf(i++);
           });
  };
  if (follows([](std::size_t i) { return i; })) return Shortcut::AsGiven;
  // Word 1 takes component 4, word 4 takes component 1, and word 18, in the second matrix, takes
  // component 24.
  const auto transposed = [](std::size_t i) { return i / 16 * 16 + i % 4 * 4 + i / 4 % 4; };
  // Arrange transposes four registers at a time, so a matrix that was cut short must go through
  // Gather.
  return _count % 4 == 0 && follows(transposed) ? Shortcut::Transposed : Shortcut::None;
}

RegisterWrite Placement::Gather(std::span<const std::uint8_t> value, RegisterSpace& space) const {
  std::size_t reached = 0;
  for (std::size_t i = 0; i < _words.size(); ++i) {
    // An integer register is a loop's count, start and step; a loop that is given only its count steps by 1.
    DWORD bits = _set == RegisterSet::Int4 && i % 4 == 2 && _words[i].component == Padding ? 1 : 0;
    // Padding is the largest index, so it fails this test just as a component beyond the value's
    // end does.
    if (_words[i].component < value.size() / sizeof bits) {
      std::memcpy(&bits, &value[_words[i].component * sizeof bits], sizeof bits);
      bits = Convert(bits, _words[i].type, _set);
      // Five floats reach two registers of a plain array, but all four of a matrix laid by
      // columns, whose first row is spread over them.
      reached = i / WordsPerRegister() + 1;
    }
    std::memcpy(&space.bytes[i * sizeof bits], &bits, sizeof bits);
  }
  return {_set, _start, static_cast<UINT>(reached), space.bytes};
}

}  // namespace Sarnel::Headless::D3dx
