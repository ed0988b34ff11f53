// Portable pixmaps: P3 holds its samples as decimals, P6 as one byte or two.

#include "headless/images/formats.h"
#include "headless/images/layout.h"
#include "headless/pixels/word.h"

namespace Sarnel::Headless::Images {
namespace {

/// Fills an image of X8R8G8B8 or A16B16G16R16 with the samples that `next` gives, which run from 0 to `maximum`.
template <class Next>
void ReadSamples(const Pixels::View& pixels, std::uint32_t maximum, Next next) {
  const auto sample = [&](std::uint32_t unit) -> std::uint64_t {
    const std::uint32_t value = next();
    Require(value <= maximum);
    return maximum == unit ? value : (value * unit + maximum / 2) / maximum;
  };
  const Pixels::Format format = *pixels.format;
  Pixels::WithWord(format.blockBytes, [&](auto word) {
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
      std::uint8_t* row = pixels.At(0, y);
      for (std::uint32_t x = 0; x < pixels.width; ++x) {
        std::uint64_t pixel = ~std::uint64_t{0} << 3 * format.channels[0].bits;
        for (const Pixels::Channel channel : std::span(format.channels).first(3)) {
          pixel |= sample(static_cast<std::uint32_t>(channel.Mask())) << channel.shift;
        }
        word.Store(row, x, pixel);
      }
    }
  });
}

}  // namespace

Image OpenPpm(Reader reader) {
  const bool isText = reader.Accept("P3");
  Require(isText || reader.Accept("P6"));
  const auto width = reader.Decimal<std::uint32_t>();
  const auto height = reader.Decimal<std::uint32_t>();
  const auto maximum = reader.Decimal<std::uint16_t>();
  Require(maximum != 0);
  if (reader.Byte() == '#') reader.Line();  // One white space ends the header.

  const bool isDeep = maximum > 0xFF;
  Image image = Describe(isDeep ? D3DFMT_A16B16G16R16 : D3DFMT_R8G8B8, width, height);
  Require(PixelCount(image) * 3 * (isDeep && !isText ? 2 : 1) <= reader.Rest().size());
  image.decoder = [=](const Pixels::View& pixels, std::uint32_t) {
    Reader samples = reader;
    ReadSamples(pixels, maximum, [&]() -> std::uint32_t {
      if (isText) return samples.Decimal<std::uint32_t>();
      const std::uint32_t first = samples.Byte();
      return isDeep ? first << 8 | samples.Byte() : first;
    });
  };
  return image;
}

}  // namespace Sarnel::Headless::Images
