#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Image files for tests: the fixtures, and files made on the spot.

namespace Sarnel::Testing {

using File = std::vector<std::uint8_t>;

inline File Fixture(const std::string& name) {
  std::ifstream stream(SARNEL_IMAGE_FIXTURES "/" + name, std::ios::binary);
  if (!stream) throw std::runtime_error("There is no fixture " + name);
  return {std::istreambuf_iterator<char>(stream), {}};
}

inline File FileOf(std::string_view text) { return {text.begin(), text.end()}; }

/// Overwrites some bytes with a little-endian number.
inline File Patched(File file, std::size_t offset, std::uint64_t value, std::size_t size = 1) {
  for (std::size_t i = 0; i < size; ++i) file.at(offset + i) = static_cast<std::uint8_t>(value >> 8 * i);
  return file;
}

/// The fields of a DDS file's pixel format: flags, four-character code, bits, and four masks.
using DdsFormat = std::array<std::uint32_t, 7>;

inline constexpr DdsFormat DdsArgb{0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};

inline File DdsFile(std::uint32_t width, std::uint32_t height, const DdsFormat& format,
                    const std::vector<std::uint32_t>& data, std::uint32_t levels = 1) {
  std::vector<std::uint32_t> words{0x20534444, 124, 0x21007, height, width, 0, 0, levels};
  words.resize(19);
  words.push_back(32);
  words.insert(words.end(), format.begin(), format.end());
  words.push_back(0x1000);
  words.resize(32);
  words.insert(words.end(), data.begin(), data.end());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
  return {bytes, bytes + 4 * words.size()};
}

}  // namespace Sarnel::Testing
