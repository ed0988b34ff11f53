// Loads the input as a texture. Its last bytes also choose the arguments, so that a seed is just an image file.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "headless/images/image.h"
#include "headless/pixels/bitmap.h"
#include "tests/support/loading.h"

namespace {

using namespace Sarnel::Headless;
using namespace Sarnel::Testing;

void Check(bool condition) {
  if (!condition) std::abort();
}

/// A decode that succeeds must have written every byte.
void CheckFilled(const Images::Image& image) {
  const auto decodeOver = [&](std::uint8_t filler) {
    std::vector<std::uint8_t> bytes(*Pixels::PackedSize(*image.format, image.width, image.height), filler);
    const Pixels::View view{image.format, bytes.data(), image.format->RowBytes(image.width), image.width, image.height};
    return image.Decode(view, 0) ? bytes : std::vector<std::uint8_t>();
  };
  Check(decodeOver(0x00) == decodeOver(0xFF));
}

/// Large textures find nothing that small ones miss and take long to fill, so only a small image gives its size.
Loading ChooseArguments(Images::Bytes file, bool isSmall) {
  std::array<std::uint8_t, 8> choices{};
  std::copy_n(file.rbegin(), std::min(file.size(), choices.size()), choices.begin());
  const auto [width, height, levels, format, place, filter, mipFilter, key] = choices;
  const auto side = [&](unsigned choice) {
    return isSmall && choice >= 0x80 ? D3DX::Default - choice % 2 : choice % 24 + 1;
  };
  const auto filterOf = [](int choice) {
    return static_cast<D3DXImageFilter>(choice >= 0xC0 ? -1 : (choice / 16 % 5 + 1) | choice % 16 << 16);
  };
  constexpr D3DUsage Usages[] = {D3DUsage::None, D3DUsage::Dynamic, D3DUsage::RenderTarget, D3DUsage::AutoGenMipMap};
  constexpr std::uint32_t Keys[] = {0, 0, 0xFF000000, 0xFFFFFFFF};
  const std::span<const Pixels::Format> formats = Pixels::AllFormats();
  return {.width = side(width),
          .height = side(height),
          .levels = levels % 4u,
          .usage = Usages[place < 0x80 ? 0 : place / 4 % 4],
          .format = static_cast<D3DFormat>(format % 128u < formats.size() ? formats[format % 128].id : D3DFMT_UNKNOWN),
          .pool = static_cast<D3DPool>(place % 4),
          .filter = filterOf(filter),
          .mipFilter = filterOf(mipFilter),
          .colorKey = Keys[key % 4]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Rig rig;
  const Images::Bytes file(data, size);
  const std::optional<Images::Image> image = Images::Open(file);
  const bool isSmall = image && std::uint64_t{image->width} * image->height <= 1024;
  if (isSmall) CheckFilled(*image);

  std::unique_ptr<Direct3DTexture9> texture;
  const HResult status = Load(rig, file, ChooseArguments(file, isSmall), texture);
  Check(status.IsSuccess() == (texture != nullptr));
  return 0;
}
