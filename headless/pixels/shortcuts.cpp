#include "headless/pixels/shortcuts.h"

#include <algorithm>

#include "headless/pixels/word.h"

namespace Sarnel::Headless::Pixels {
namespace {

constexpr std::uint32_t Opaque = 0xFF000000;

/// Whether the format has colour, and each of its channels is an unsigned byte.
bool HasByteChannels(const Format& format) {
  return (format.encoding == Encoding::Color || format.encoding == Encoding::Luminance) &&
         format.channels[0].bits != 0 &&
         std::ranges::all_of(format.channels, [](Channel channel) { return channel.bits == 0 || channel.bits == 8; });
}

/// Writes `convert(pixel)` for each pixel of the source to a 32-bit destination.
template <class SourceWord, class Convert>
void ConvertEach(const View& destination, const ConstView& source, Convert convert) {
  const std::size_t width = destination.width;
  for (std::uint32_t y = 0; y < destination.height; ++y) {
    const std::uint8_t* from = source.At(0, y);
    std::uint8_t* to = destination.At(0, y);
    for (std::size_t x = 0; x < width; ++x) Word<4>::Store(to, x, convert(SourceWord::Load(from, x)));
  }
}

void ConvertToArgb(const View& destination, const ConstView& source, D3DCOLOR key) {
  const Format& format = *source.format;
  if (format.IsArgb() && key == 0) {  // One of the two has no alpha, or this would be a plain copy.
    return ConvertEach<Word<4>>(destination, source, [](std::uint32_t pixel) { return pixel | Opaque; });
  }
  const std::array shifts{format.ChannelFor(0).shift, format.ChannelFor(1).shift, format.ChannelFor(2).shift,
                          format.ChannelFor(3).shift};
  const std::uint32_t missingAlpha = format.HasAlpha() ? 0 : Opaque;
  const std::uint32_t unusedAlpha = destination.format->HasAlpha() ? 0 : Opaque;
  WithWord(format.blockBytes, [&]<class SourceWord>(SourceWord) {
    ConvertEach<SourceWord>(destination, source, [=](auto pixel) {
      const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(pixel >> shifts[i] & 0xFF); };
      const D3DCOLOR color = missingAlpha | byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
      return (color == key ? 0 : color) | unusedAlpha;  // A key of 0 replaces 0 by itself.
    });
  });
}

/// The rounded mean of each byte of four words. Alternate bytes are summed together, each with room to carry.
template <class Value>
Value MeanOfBytes(Value a, Value b, Value c, Value d) {
  constexpr Value Ones = ~Value{0} / 0xFFFF;
  constexpr Value Mask = Ones * 0xFF;
  const auto mean = [&](int shift) {
    const Value sum = (a >> shift & Mask) + (b >> shift & Mask) + (c >> shift & Mask) + (d >> shift & Mask);
    return ((sum + 2 * Ones) >> 2 & Mask) << shift;
  };
  return mean(0) | mean(8);
}

void Halve(const View& destination, const ConstView& source) {
  WithWord(source.format->blockBytes, [&]<class Pixel>(Pixel) {
    const std::size_t width = destination.width;
    for (std::uint32_t y = 0; y < destination.height; ++y) {
      const std::uint8_t* upper = source.At(0, 2 * y);
      const std::uint8_t* lower = upper + source.pitch;
      std::uint8_t* to = destination.At(0, y);
      for (std::size_t x = 0; x < width; ++x) {
        Pixel::Store(to, x,
                     MeanOfBytes(Pixel::Load(upper, 2 * x), Pixel::Load(upper, 2 * x + 1), Pixel::Load(lower, 2 * x),
                                 Pixel::Load(lower, 2 * x + 1)));
      }
    }
  });
}

}  // namespace

void CopyBlocks(const View& destination, const ConstView& source) {
  const std::size_t rowBytes = destination.format->RowBytes(destination.width);
  const std::size_t rows = destination.format->Blocks(destination.height);
  if (destination.pitch == rowBytes && source.pitch == rowBytes) {
    std::memcpy(destination.data, source.data, rows * rowBytes);
    return;
  }
  for (std::size_t row = 0; row < rows; ++row) {
    std::memcpy(destination.data + row * destination.pitch, source.data + row * source.pitch, rowBytes);
  }
}

bool TryShortcut(const View& destination, const ConstView& source, const TransferOptions& options) {
  const bool keepsPixels = destination.format == source.format && options.colorKey == 0;
  const bool keepsSize = destination.width == source.width && destination.height == source.height;
  const bool halves = 2 * destination.width == source.width && 2 * destination.height == source.height &&
                      (options.filter == Filter::Box || options.filter == Filter::Linear) && !options.dither;
  if (keepsSize && keepsPixels) {
    CopyBlocks(destination, source);
  } else if (keepsSize && destination.format->IsArgb() && HasByteChannels(*source.format)) {
    ConvertToArgb(destination, source, options.colorKey);
  } else if (halves && keepsPixels && HasByteChannels(*source.format)) {
    Halve(destination, source);
  } else {
    return false;
  }
  return true;
}

}  // namespace Sarnel::Headless::Pixels
