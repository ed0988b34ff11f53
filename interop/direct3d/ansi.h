#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Text to and from the system's ANSI code page. For the library's own sources only.

namespace Sarnel::Interop::Detail {

/// Converts a text and its terminating zero without best-fit mapping, and gives the length in bytes, less that zero.
/// Nothing if there is no text, or it does not fit or convert. An empty buffer only measures.
std::optional<std::uint32_t> ToAnsi(const wchar_t* text, std::span<char> buffer);

std::wstring FromAnsi(std::string_view text);

}  // namespace Sarnel::Interop::Detail
