#pragma once

#include <windows.h>

#include <optional>

#include "interop/geometry.h"

// From the library's values to the platform's. For the library's own sources only.

namespace Sarnel::Interop::Detail {

/// The same 32 bits as another enumeration, or as a word: nothing is checked or mapped.
template <class To, class From>
constexpr To As(From value) noexcept {
  return static_cast<To>(value);
}

/// A wrapper's platform object; null for no wrapper.
template <class Wrapper>
auto* NativeOf(const Wrapper* wrapper) noexcept {
  return wrapper ? wrapper->NativeHandle() : nullptr;
}

/// A RECT, or the D3DRECT that has the same fields under other names.
template <class Rect = RECT>
constexpr Rect ToRect(const Rectangle& rectangle) noexcept {
  const auto end = [](std::int32_t start, std::int32_t length) {
    return static_cast<LONG>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(length));
  };
  return {rectangle.x, rectangle.y, end(rectangle.x, rectangle.width), end(rectangle.y, rectangle.height)};
}

/// An optional rectangle as the platform takes it: the address of `storage`, which it is converted into, or null.
template <class Rect>
constexpr const Rect* ToRect(const std::optional<Rectangle>& rectangle, Rect& storage) noexcept {
  return rectangle ? &(storage = ToRect<Rect>(*rectangle)) : nullptr;
}

}  // namespace Sarnel::Interop::Detail
