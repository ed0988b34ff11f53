#pragma once

#include "headless/pixels/storage.h"
#include "headless/pixels/view.h"

namespace Sarnel::Headless::Pixels {

/// The size of an image whose rows follow one another without a gap, or nothing if it overflows.
constexpr std::optional<std::size_t> PackedSize(const Format& format, std::uint32_t width, std::uint32_t height) {
  const auto blocks = CheckedProduct(format.Blocks(width), format.Blocks(height));
  return blocks ? CheckedProduct(*blocks, format.blockBytes) : std::nullopt;
}

/// Working pixels.
class Bitmap {
public:
  Bitmap(const Format& format, std::uint32_t width, std::uint32_t height)
      : _storage(PackedSize(format, width, height).value_or(SIZE_MAX)),
        _view{&format, _storage.Bytes().data(), format.RowBytes(width), width, height} {}

  const View& Pixels() const { return _view; }

private:
  Storage _storage;
  View _view;
};

}  // namespace Sarnel::Headless::Pixels
