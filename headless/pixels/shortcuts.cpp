/*
 * Does common transfers on the stored integers, without a detour through floating-point colour.
 * TryShortcut compares the two views and the options, then either picks one of the routines for
 * copying, keying, converting or halving, or returns false before anything has been written, so
 * that the caller can still take another way. The routines rely on its tests and do not repeat
 * them.
 */
#include "headless/pixels/shortcuts.h"

#include <algorithm>

#include "headless/pixels/codec.h"
#include "headless/pixels/word.h"

namespace Sarnel::Headless::Pixels {
namespace {

constexpr std::uint32_t Opaque = 0xFF000000;

/// Whether the format has colour, and each of its channels is an unsigned byte.
bool HasByteChannels(const Format& format) {
  // Signed bytes and compressed blocks fail the test on the encoding; A8, which has no colour,
  // fails the one on the first channel.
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
  // For luminance the first three shifts are the same, which spreads one byte over red, green and
  // blue.
  const std::array shifts{format.ChannelFor(0).shift, format.ChannelFor(1).shift, format.ChannelFor(2).shift,
                          format.ChannelFor(3).shift};
  // A missing channel has a shift of 0, so byte(3) would pick up the pixel's lowest byte; these
  // bits cover it with 0xFF.
  const std::uint32_t missingAlpha = format.MissingAlpha();
  const std::uint32_t unusedAlpha = destination.format->MissingAlpha();
  WithWord(format.blockBytes, [&]<class SourceWord>(SourceWord) {
    ConvertEach<SourceWord>(destination, source, [=](auto pixel) {
      const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(pixel >> shifts[i] & 0xFF); };
      const D3DCOLOR color = missingAlpha | byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
      return (color == key ? 0 : color) | unusedAlpha;  // A key of 0 replaces 0 by itself.
    });
  });
}

/// Encodes again only the blocks that have a pixel of the key's colour.
void KeyBlocks(const View& view, D3DCOLOR key) {
  // Decoded pixels are the bytes red, green, blue, alpha, which a little-endian word holds with
  // red lowest. Red and blue therefore trade places: 0xFF102030 becomes 0xFF302010.
  const D3DCOLOR keyAsBytes = (key & 0xFF00FF00) | std::rotl(key & 0x00FF00FF, 16);
  for (std::uint32_t y = 0; y < view.height; y += 4) {
    for (std::uint32_t x = 0; x < view.width; x += 4) {
      auto pixels = std::bit_cast<std::array<std::uint32_t, 16>>(DecodeBlock(*view.format, view.At(x, y)));
      // Encoding is slow and loses precision, so blocks without the key stay as they are.
      if (std::ranges::count(pixels, keyAsBytes) == 0) continue;
      std::ranges::replace(pixels, keyAsBytes, 0u);
      EncodeBlock(*view.format, std::bit_cast<DecodedBlock>(pixels), view.width - x, view.height - y, view.At(x, y));
    }
  }
}

/// Each byte becomes the rounded mean of four. Columns are summed first, since two simple loops vectorise far better
/// than one that does both steps.
template <std::size_t Bytes>
void Halve(const View& destination, const ConstView& source, Word<Bytes>) {
  constexpr std::size_t Batch = 256;
  // Room for two source columns to each destination pixel. The batch bounds it, so the sums fit on
  // the stack whatever the width.
  std::array<std::uint16_t, 2 * Batch * Bytes> columns;
  for (std::uint32_t y = 0; y < destination.height; ++y) {
    for (std::uint32_t left = 0; left < destination.width; left += Batch) {
      const std::size_t count = std::min<std::size_t>(destination.width - left, Batch);
      const std::uint8_t* upper = source.At(2 * left, 2 * y);
      const std::uint8_t* lower = upper + source.pitch;
      // Each column adds 1, so two add the 2 that rounds a division by 4: bytes 1, 2, 2, 2 give (4
      // + 5) / 4 = 2. The largest total, 1022, fits in 16 bits.
      for (std::size_t i = 0; i < 2 * count * Bytes; ++i)
        columns[i] = static_cast<std::uint16_t>(upper[i] + lower[i] + 1);
      std::uint8_t* to = destination.At(left, y);
      for (std::size_t x = 0; x < count; ++x) {
        for (std::size_t i = 0; i < Bytes; ++i) {
          const auto sum = static_cast<std::uint16_t>(columns[2 * x * Bytes + i] + columns[(2 * x + 1) * Bytes + i]);
          to[x * Bytes + i] = static_cast<std::uint8_t>(sum / 4);
        }
      }
    }
  }
}

}  // namespace

void CopyBlocks(const View& destination, const ConstView& source) {
  const std::size_t rowBytes = destination.format->RowBytes(destination.width);
  const std::size_t rows = destination.format->Blocks(destination.height);
  // Without padding the rows are contiguous, so one copy does. Otherwise each row is copied by
  // itself and the destination's padding is left alone.
  if (destination.pitch == rowBytes && source.pitch == rowBytes) {
    std::memcpy(destination.data, source.data, rows * rowBytes);
    return;
  }
  for (std::size_t row = 0; row < rows; ++row) {
    std::memcpy(destination.data + row * destination.pitch, source.data + row * source.pitch, rowBytes);
  }
}

bool TryShortcut(const View& destination, const ConstView& source, const TransferOptions& options) {
  const Format& format = *source.format;
  const bool keepsFormat = destination.format->id == format.id;
  const bool keepsPixels = keepsFormat && options.colorKey == 0;
  const bool keepsSize = destination.width == source.width && destination.height == source.height;
  // At exactly half size, both filters weigh two pixels equally along each axis, so the mean of
  // four suits either. A triangle would reach further.
  const bool halves = 2 * destination.width == source.width && 2 * destination.height == source.height &&
                      (options.filter == Filter::Box || options.filter == Filter::Linear) && !options.dither;
  if (keepsSize && keepsPixels) {
    CopyBlocks(destination, source);
  } else if (keepsSize && keepsFormat && format.IsCompressed() && !format.IsPremultiplied()) {
    // Keying then works in place on the copy, which leaves the source untouched. Premultiplied
    // formats are kept out, since KeyBlocks compares the stored colour without dividing by alpha.
    CopyBlocks(destination, source);
    KeyBlocks(destination, options.colorKey);
  } else if (keepsSize && destination.format->IsArgb() && HasByteChannels(format)) {
    ConvertToArgb(destination, source, options.colorKey);
  } else if (halves && keepsPixels && HasByteChannels(format)) {
    WithWord(format.blockBytes, [&](auto word) { Halve(destination, source, word); });
  } else {
    return false;
  }
  return true;
}

}  // namespace Sarnel::Headless::Pixels
