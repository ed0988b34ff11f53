/*
 * Saves and reloads arrays of 32-bit words as raw binary files in the folder that an environment
 * variable names. Without a folder, saving does nothing, whereas loading throws, as its caller
 * cannot go on without the words.
 */
#include "tests/support/exchange.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Sarnel::Testing {
namespace {

const char* Folder() { return std::getenv("SARNEL_EXCHANGE_DIR"); }

}  // namespace

void LeaveForWindows(const std::string& name, std::span<const std::uint32_t> words) {
  if (!Folder()) return;
  std::ofstream(std::filesystem::path(Folder()) / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size_bytes()));
}

std::vector<std::uint32_t> TakeFromHeadless(const std::string& name) {
  if (!Folder()) throw std::runtime_error("SARNEL_EXCHANGE_DIR is not set");
  const std::filesystem::path path = std::filesystem::path(Folder()) / name;
  // `file_size` throws if the file does not exist. An incomplete word at the end is dropped: 10
  // bytes make 2 words.
  std::vector<std::uint32_t> words(static_cast<std::size_t>(file_size(path) / 4));
  std::ifstream(path, std::ios::binary)
      .read(reinterpret_cast<char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
  return words;
}

}  // namespace Sarnel::Testing
