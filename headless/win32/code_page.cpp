// The ANSI code page is 1252, with no best-fit mapping.

#include <windows.h>

#include <algorithm>
#include <bit>
#include <string_view>

namespace {

/// What the bytes from 0x80 to 0x9F stand for. Every other byte is its own code point.
constexpr std::u16string_view Extras =
    u"\x20AC\x0081\x201A\x0192\x201E\x2026\x2020\x2021\x02C6\x2030\x0160\x2039\x0152\x008D\x017D\x008F"
    u"\x0090\x2018\x2019\x201C\x201D\x2022\x2013\x2014\x02DC\x2122\x0161\x203A\x0153\x009D\x017E\x0178";

constexpr bool IsOwnCodePoint(std::uint32_t code) { return code < 0x80 || (code >= 0xA0 && code <= 0xFF); }

char Narrow(WCHAR character) {
  const auto code = std::bit_cast<std::uint32_t>(character);
  if (IsOwnCodePoint(code)) return static_cast<char>(code);
  const auto extra = std::ranges::find(Extras, code);
  return extra == Extras.end() ? '?' : static_cast<char>(0x80 + (extra - Extras.begin()));
}

WCHAR Widen(char byte) {
  const std::uint32_t code = static_cast<unsigned char>(byte);
  return static_cast<WCHAR>(IsOwnCodePoint(code) ? code : Extras[code - 0x80]);
}

/// A length of -1 takes the text with its terminating zero, and a capacity of 0 only measures. The answer is the
/// number of characters, or 0 for a failure.
template <auto Map, class From, class To>
int Convert(UINT codePage, const From* text, int length, To* buffer, int capacity) {
  if ((codePage != CP_ACP && codePage != 1252) || !text || length < -1 || capacity < 0) return 0;
  const std::size_t count = length < 0 ? std::char_traits<From>::length(text) + 1 : static_cast<std::size_t>(length);
  if (count > static_cast<std::size_t>(capacity == 0 ? INT32_MAX : capacity) || (capacity != 0 && !buffer)) return 0;
  if (capacity != 0) std::transform(text, text + count, buffer, Map);
  return static_cast<int>(count);
}

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int length, char* buffer, int capacity,
                        const char* defaultChar, BOOL* usedDefaultChar) {
  if (flags != WC_NO_BEST_FIT_CHARS || defaultChar || usedDefaultChar) return 0;
  return Convert<Narrow>(codePage, text, length, buffer, capacity);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* buffer, int capacity) {
  return flags == 0 ? Convert<Widen>(codePage, text, length, buffer, capacity) : 0;
}
