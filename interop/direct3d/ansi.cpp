/*
 * Converts text between wide characters and the system's ANSI code page.
 */
#include "interop/direct3d/ansi.h"

#include <windows.h>

namespace Sarnel::Interop::Detail {

std::optional<std::uint32_t> ToAnsi(const wchar_t* text, std::span<char> buffer) {
  if (!text) return std::nullopt;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, buffer.data(),
                                       static_cast<int>(buffer.size()), nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  // A length of -1 makes the count include the terminating zero: "abc" returns 4, and the answer
  // is 3.
  return static_cast<std::uint32_t>(size - 1);
}

std::wstring FromAnsi(std::string_view text) {
  // No code page makes more than one wide character of a byte.
  std::wstring wide(text.size(), L'\0');
  const auto size = static_cast<int>(text.size());
  // `MultiByteToWideChar` rejects a length of 0, hence the test. The resize drops spare room, as
  // when two bytes make one character, and a failure returns 0, which leaves the text empty.
  if (size != 0)
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size)));
  return wide;
}

}  // namespace Sarnel::Interop::Detail
