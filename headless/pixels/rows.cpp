/*
 * Reads and writes a rectangle of a view one row of floating-point colour at a time. Uncompressed
 * rows go straight through Decode and Encode. For compressed ones both classes keep a row of
 * decoded blocks: the reader refills it on entering another block row, and the writer gathers up
 * to four rows of pixels in it before encoding. The writer therefore needs its rows in order and
 * down to the last, or the final blocks are not stored.
 */
#include "headless/pixels/rows.h"

#include <algorithm>

namespace Sarnel::Headless::Pixels {
namespace {

/// The number of blocks that a rectangle touches in each row of blocks; none for an uncompressed format.
std::size_t BlocksAcross(const Format& format, const RECT& rect) {
  // The first block may start left of the rectangle: 4 pixels from column 6 need 2 + 4 columns,
  // which is 2 blocks.
  return format.IsCompressed() ? format.Blocks(Width(rect) + static_cast<std::uint32_t>(rect.left) % 4) : 0;
}

void DecodeBlocks(const Format& format, const std::uint8_t* data, std::span<DecodedBlock> blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = DecodeBlock(format, data + i * format.blockBytes);
}

/// The four bytes of a pixel in a row of blocks.
std::uint8_t* PixelOf(std::span<DecodedBlock> blocks, std::size_t x, std::uint32_t y) {
  return &blocks[x / 4][(std::size_t{y} % 4 * 4 + x % 4) * 4];
}

/// What a pixel of the key's colour decodes to, or nothing if the format has no such pixel.
std::optional<Rgba> KeyIn(const Format& format, D3DCOLOR key) {
  if (key == 0) return std::nullopt;
  Rgba color = FromArgb(key);
  if (format.IsCompressed()) return color;
  std::uint8_t pixel[sizeof(Rgba)];
  Encode(format, {&color, 1}, pixel);
  Decode(format, pixel, {&color, 1});
  // The decoded colour is returned rather than the key's own, because Read compares floats
  // exactly. In R5G6B5 a key of 0xFF040000 has its red of 4 rounded to 0, so no pixel can match
  // it.
  return ToArgb(color) == key ? std::optional(color) : std::nullopt;
}

}  // namespace

RowReader::RowReader(const ConstView& view, const RECT& rect, D3DCOLOR colorKey)
    : _view(view),
      _left(static_cast<std::uint32_t>(rect.left)),
      _top(static_cast<std::uint32_t>(rect.top)),
      _key(KeyIn(*view.format, colorKey)),
      _blocks(BlocksAcross(*view.format, rect)) {}

void RowReader::Read(std::uint32_t row, std::span<Rgba> colors) {
  if (_view.format->IsCompressed()) {
    ReadBlocks(_top + row, colors);
  } else {
    Decode(*_view.format, _view.At(_left, _top + row), colors);
  }
  if (_key) std::ranges::replace(colors, *_key, Rgba{});
}

void RowReader::ReadBlocks(std::uint32_t y, std::span<Rgba> colors) {
  // An empty _blockRow differs from any number, so the first call decodes too.
  if (_blockRow != y / 4) DecodeBlocks(*_view.format, _view.At(_left, y), _blocks);
  _blockRow = y / 4;
  for (std::size_t x = 0; x < colors.size(); ++x) {
    const std::uint8_t* pixel = PixelOf(_blocks, _left % 4 + x, y);
    Rgba& color = colors[x];
    std::transform(pixel, pixel + 4, color.begin(), FromByte);
    if (_view.format->IsPremultiplied() && color[3] > 0) {
      // Compression can leave a colour above its alpha, so the quotient is capped.
      for (std::size_t i = 0; i < 3; ++i) color[i] = std::min(color[i] / color[3], 1.0f);
    }
  }
}

RowWriter::RowWriter(const View& view, const RECT& rect, const Rgba& ditherSpread)
    : _view(view),
      _left(static_cast<std::uint32_t>(rect.left)),
      _top(static_cast<std::uint32_t>(rect.top)),
      _bottom(static_cast<std::uint32_t>(rect.bottom)),
      _cutsBlocks(!view.IsBlockAligned(rect)),
      _ditherSpread(ditherSpread),
      _blocks(BlocksAcross(*view.format, rect)) {}

void RowWriter::Write(std::uint32_t row, std::span<Rgba> colors) {
  const std::uint32_t y = _top + row;
  if (_view.format->IsCompressed()) return WriteBlocks(y, colors);
  if (_ditherSpread != Rgba{}) Dither(y, colors);
  Encode(*_view.format, colors, _view.At(_left, y));
}

// An ordered dither, anchored to the view so that neighbouring rectangles join up.
void RowWriter::Dither(std::uint32_t y, std::span<Rgba> colors) const {
  static constexpr float Ranks[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const Rgba spread = _ditherSpread;
  for (std::size_t x = 0; x < colors.size(); ++x) {
    // The ranks average 7.5, so the offsets run from about -0.47 to 0.47 of the spread and cancel
    // out over 4 by 4 pixels.
    const float offset = (Ranks[y % 4][(_left + x) % 4] - 7.5f) / 16;
    for (std::size_t i = 0; i < 4; ++i) colors[x][i] += offset * spread[i];
  }
}

void RowWriter::WriteBlocks(std::uint32_t y, std::span<const Rgba> colors) {
  const Format& format = *_view.format;
  std::uint8_t* data = _view.At(_left, y);
  // Pixels outside the rectangle share these blocks and are encoded along with it, so the stored
  // ones are fetched before the first row of a block is changed.
  if (_cutsBlocks && (y == _top || y % 4 == 0)) DecodeBlocks(format, data, _blocks);

  for (std::size_t x = 0; x < colors.size(); ++x) {
    const Rgba& color = colors[x];
    // Alpha is rounded first, so that colour is scaled by the same byte that goes to the encoder.
    const float scale = format.IsPremultiplied() ? FromByte(ToByte(color[3])) : 1;
    std::uint8_t* pixel = PixelOf(_blocks, _left % 4 + x, y);
    for (std::size_t i = 0; i < 4; ++i) pixel[i] = ToByte(i < 3 ? color[i] * scale : color[i]);
  }

  if (y % 4 != 3 && y + 1 != _bottom) return;
  for (std::uint32_t i = 0; i < _blocks.size(); ++i) {
    // In a view 10 pixels wide, the block at column 8 has 2 columns that count.
    EncodeBlock(format, _blocks[i], _view.width - (_left / 4 + i) * 4, _view.height - y / 4 * 4,
                data + std::size_t{i} * format.blockBytes);
  }
}

}  // namespace Sarnel::Headless::Pixels
