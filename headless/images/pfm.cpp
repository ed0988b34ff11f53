// Portable float maps: PF has three samples to a pixel, Pf one. The bottom row comes first.

#include <algorithm>
#include <bit>
#include <cmath>

#include "headless/images/formats.h"
#include "headless/images/layout.h"
#include "headless/pixels/codec.h"

namespace Sarnel::Headless::Images {

Image OpenPfm(Reader reader) {
  const bool isGrey = reader.Accept("Pf");
  Require(isGrey || reader.Accept("PF"));
  const auto width = reader.Decimal<std::uint32_t>();
  const auto height = reader.Decimal<std::uint32_t>();
  const auto scale = reader.Decimal<float>();  // Only its sign counts, which gives the order of the bytes.
  Require(std::isnormal(scale));
  reader.Line();

  Image image = Describe(D3DFMT_A32B32G32R32F, width, height);
  const Bytes data = reader.Take(PixelCount(image) * (isGrey ? 1 : 3) * sizeof(float));
  image.decoder = [=](const Pixels::View& pixels, std::uint32_t) {
    Reader samples(data);
    const auto sample = [&] {
      auto bytes = samples.Read<std::array<std::uint8_t, sizeof(float)>>();
      if (scale > 0) std::ranges::reverse(bytes);
      return std::bit_cast<float>(bytes);
    };
    for (std::uint32_t y = pixels.height; y-- > 0;) {
      for (std::uint32_t x = 0; x < pixels.width; ++x) {
        const float first = sample();
        const auto color = isGrey ? Pixels::Rgba{first, first, first, 1} : Pixels::Rgba{first, sample(), sample(), 1};
        std::memcpy(pixels.At(x, y), color.data(), sizeof color);
      }
    }
  };
  return image;
}

}  // namespace Sarnel::Headless::Images
