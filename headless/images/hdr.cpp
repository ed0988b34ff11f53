// Radiance pictures. A pixel is three 8-bit mantissas and the exponent that they share.

#include <algorithm>
#include <cmath>
#include <vector>

#include "headless/images/formats.h"
#include "headless/images/layout.h"
#include "headless/pixels/codec.h"

namespace Sarnel::Headless::Images {
namespace {

using Rgbe = std::array<std::uint8_t, 4>;

/// A count above this repeats one value; any other is followed by that many.
constexpr std::uint8_t MaxLiteral = 128;

/// Passes over the mark of a run-length row, if the row has one.
bool AcceptRunMark(Reader& reader, std::size_t width) {
  const auto [first, second, high, low] = Reader(reader).Read<Rgbe>();
  if (width > 0x7FFF || first != 2 || second != 2 || high > 0x7F) return false;
  Require(std::size_t{high} * 256 + low == width);
  reader.Take(sizeof(Rgbe));
  return true;
}

void ReadRow(Reader& reader, std::span<Rgbe> row) {
  if (!AcceptRunMark(reader, row.size())) {
    for (Rgbe& pixel : row) pixel = reader.Read<Rgbe>();
    return;
  }
  for (std::size_t component = 0; component < 4; ++component) {
    for (std::size_t x = 0; x < row.size();) {
      const std::size_t code = reader.Byte();
      const bool repeats = code > MaxLiteral;
      const std::size_t count = repeats ? code - MaxLiteral : code;
      Require(count != 0 && count <= row.size() - x);
      const Bytes values = reader.Take(repeats ? 1 : count);
      for (std::size_t i = 0; i < count; ++i) row[x++][component] = values[repeats ? 0 : i];
    }
  }
}

Pixels::Rgba ColorOf(Rgbe pixel) {
  const float scale = pixel[3] == 0 ? 0 : std::ldexp(1.0f, pixel[3] - 128 - 8);
  const auto channel = [&](std::size_t i) { return static_cast<float>(pixel[i]) * scale; };
  return {channel(0), channel(1), channel(2), 1};
}

}  // namespace

Image OpenHdr(Reader reader) {
  Require(reader.Accept("#?"));
  for (auto line = reader.Line(); !line.empty(); line = reader.Line()) {
    Require(!line.starts_with("FORMAT=") || line.starts_with("FORMAT=32-bit_rle_rgbe"));
  }
  const std::string_view down = reader.Word();
  const auto height = reader.Decimal<std::uint32_t>();
  const std::string_view across = reader.Word();
  const auto width = reader.Decimal<std::uint32_t>();
  Require((down == "-Y" || down == "+Y") && (across == "+X" || across == "-X"));
  reader.Line();

  Image image = Describe(D3DFMT_A32B32G32R32F, width, height);
  // At best, two bytes for each component make a run of 127 pixels.
  Require(height * (sizeof(Rgbe) + std::uint64_t{width} / 127 * 8) <= reader.Rest().size());
  image.decoder = [=](const Pixels::View& pixels, std::uint32_t) {
    Reader rows = reader;
    std::vector<Rgbe> row(width);
    std::vector<Pixels::Rgba> colors(width);
    for (std::uint32_t y = 0; y < height; ++y) {
      ReadRow(rows, row);
      std::ranges::transform(row, colors.begin(), ColorOf);
      Pixels::Encode(*pixels.format, colors, pixels.At(0, y));
    }
    if (down == "+Y") FlipTopToBottom(pixels);
    if (across == "-X") FlipLeftToRight(pixels);
  };
  return image;
}

}  // namespace Sarnel::Headless::Images
