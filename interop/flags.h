#pragma once

#include <type_traits>

namespace Sarnel::Interop {
namespace Flags {

/// An enumeration opts in to the bit operators by having `void IsFlagSet(Enumeration);` declared beside it.
template <class Enumeration>
concept FlagSet = requires(Enumeration flags) {
  IsFlagSet(flags);
};

template <FlagSet Set>
constexpr Set operator|(Set left, Set right) noexcept {
  return static_cast<Set>(std::underlying_type_t<Set>(left) | std::underlying_type_t<Set>(right));
}

template <FlagSet Set>
constexpr Set operator&(Set left, Set right) noexcept {
  return static_cast<Set>(std::underlying_type_t<Set>(left) & std::underlying_type_t<Set>(right));
}

template <FlagSet Set>
constexpr Set operator^(Set left, Set right) noexcept {
  return static_cast<Set>(std::underlying_type_t<Set>(left) ^ std::underlying_type_t<Set>(right));
}

/// Inverts every bit, named or not.
template <FlagSet Set>
constexpr Set operator~(Set flags) noexcept {
  return static_cast<Set>(~std::underlying_type_t<Set>(flags));
}

template <FlagSet Set>
constexpr Set& operator|=(Set& left, Set right) noexcept {
  return left = left | right;
}

template <FlagSet Set>
constexpr Set& operator&=(Set& left, Set right) noexcept {
  return left = left & right;
}

template <FlagSet Set>
constexpr Set& operator^=(Set& left, Set right) noexcept {
  return left = left ^ right;
}

}  // namespace Flags

// An operator is found in the namespace of its operands.
namespace DInput {
using Flags::operator|, Flags::operator&, Flags::operator^, Flags::operator~;
using Flags::operator|=, Flags::operator&=, Flags::operator^=;
}  // namespace DInput

namespace Direct3D {
using Flags::operator|, Flags::operator&, Flags::operator^, Flags::operator~;
using Flags::operator|=, Flags::operator&=, Flags::operator^=;
}  // namespace Direct3D

}  // namespace Sarnel::Interop
