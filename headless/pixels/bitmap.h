#pragma once

#include <memory>
#include <new>

#include "headless/pixels/view.h"

namespace Sarnel::Headless::Pixels {

/// The size of an image whose rows follow one another without a gap, or nothing if it overflows.
constexpr std::optional<std::size_t> PackedSize(const Format& format, std::uint32_t width, std::uint32_t height) {
  const auto blocks = CheckedProduct(format.Blocks(width), format.Blocks(height));
  return blocks ? CheckedProduct(*blocks, format.blockBytes) : std::nullopt;
}

/// Working pixels, for their maker to fill: they start without a value.
class Bitmap {
public:
  Bitmap(const Format& format, std::uint32_t width, std::uint32_t height) {
    const auto size = PackedSize(format, width, height);
    if (!size) throw std::bad_alloc();
    _bytes = std::make_unique_for_overwrite<std::uint8_t[]>(*size);
    _view = {&format, _bytes.get(), format.RowBytes(width), width, height};
  }

  const View& Pixels() const { return _view; }

private:
  std::unique_ptr<std::uint8_t[]> _bytes;
  View _view;
};

}  // namespace Sarnel::Headless::Pixels
