// Windows bitmaps. A DIB is a BMP without the file header, and so without the offset of its pixels.

#include <algorithm>
#include <cstdlib>

#include "headless/images/formats.h"
#include "headless/images/layout.h"
#include "headless/images/palette.h"

namespace Sarnel::Headless::Images {
namespace {

constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t HeaderSizes[] = {CoreHeaderSize, InfoHeaderSize, 52, 56, 108, 124};

enum class Compression : std::uint32_t { None, Rle8, Rle4, BitFields };

struct Header {
  std::uint32_t size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  ///< Negative if the top row comes first.
  std::uint32_t pixelBits = 0;
  Compression compression = Compression::None;
  std::uint32_t colorCount = 0;
  std::array<std::uint32_t, 4> masks{};

  bool IsIndexed() const { return pixelBits <= 8; }
  std::size_t Pitch() const { return (static_cast<std::size_t>(width) * pixelBits + 31) / 32 * 4; }
};

Header ReadHeader(Reader& reader) {
  Header header{.size = reader.Read<std::uint32_t>()};
  Require(std::ranges::count(HeaderSizes, header.size) != 0);
  Reader fields(reader.Take(header.size - sizeof header.size));
  const bool isCore = header.size == CoreHeaderSize;
  header.width = isCore ? fields.Read<std::uint16_t>() : fields.Read<std::int32_t>();
  header.height = isCore ? fields.Read<std::uint16_t>() : fields.Read<std::int32_t>();
  Require(fields.Read<std::uint16_t>() == 1);  // Planes.
  header.pixelBits = fields.Read<std::uint16_t>();
  if (!isCore) {
    header.compression = fields.Read<Compression>();
    fields.Take(12);  // The size of the pixels, and the resolution.
    header.colorCount = fields.Read<std::uint32_t>();
    fields.Take(4);  // The number of important colours.
  }

  if (header.compression == Compression::BitFields) {
    // The masks follow an info header, and are part of the later ones.
    const Bytes masks = header.size == InfoHeaderSize ? reader.Take(12) : fields.Rest();
    std::memcpy(header.masks.data(), masks.data(), std::min(masks.size(), sizeof header.masks));
  } else if (header.pixelBits == 16) {
    header.masks = {0x7C00, 0x03E0, 0x001F};
  } else {
    header.masks = {0xFF0000, 0x00FF00, 0x0000FF};
  }
  return header;
}

/// Unpacks indices of 1, 4 or 8 bits, of which the first is in a byte's highest bits.
void Unpack(Bytes packed, std::uint32_t bits, std::span<std::uint8_t> indices) {
  for (std::size_t i = 0; i < indices.size(); ++i) {
    indices[i] = static_cast<std::uint8_t>(packed[i * bits / 8] >> (8 - bits - i * bits % 8) & ((1 << bits) - 1));
  }
}

/// Pixels that the runs skip are left as they are.
void ReadRuns(Reader reader, const Header& header, std::size_t height, std::span<std::uint8_t> indices) {
  enum Escape { EndOfRow, EndOfImage, Move };
  const auto width = static_cast<std::size_t>(header.width);
  const std::size_t paddedWidth = header.Pitch() * 8 / header.pixelBits;  // Some writers encode the padding too.
  std::size_t x = 0;
  std::size_t y = 0;
  const auto put = [&](Bytes packed, std::size_t count) {
    Require(y < height && x + count <= paddedWidth);
    if (x < width) Unpack(packed, header.pixelBits, indices.subspan(y * width + x, std::min(count, width - x)));
    x += count;
  };
  while (true) {
    const auto [count, value] = reader.Read<std::array<std::uint8_t, 2>>();
    if (count != 0) {
      std::array<std::uint8_t, 255> repeated;
      repeated.fill(value);
      put(repeated, count);
    } else if (value == EndOfImage) {
      return;
    } else if (value == EndOfRow) {
      x = 0;
      ++y;
    } else if (value == Move) {
      x += reader.Byte();
      y += reader.Byte();
    } else {
      put(reader.Take((std::size_t{value} * header.pixelBits + 15) / 16 * 2), value);
    }
    Require(x <= paddedWidth && y <= height);
  }
}

Image OpenIndexed(const Header& header, const Palette& palette, Reader data) {
  Image image = Describe(palette.Format(), header.width, std::abs(header.height));
  if (header.compression == Compression::None) {
    Require(std::uint64_t{header.Pitch()} * image.height <= data.Rest().size());
  } else {
    // Two bytes make at most 255 pixels. A file may skip pixels too, but is not believed if it skips very many.
    constexpr std::uint64_t MaxSkipped = 1 << 20;
    Require(header.compression == (header.pixelBits == 8 ? Compression::Rle8 : Compression::Rle4));
    Require(header.pixelBits != 1 && PixelCount(image) <= MaxSkipped + std::uint64_t{128} * data.Rest().size());
  }
  image.decoder = [=](const Pixels::View& pixels, std::uint32_t) {
    std::vector<std::uint8_t> indices(std::size_t{pixels.width} * pixels.height);
    if (header.compression == Compression::None) {
      for (std::size_t y = 0; y < pixels.height; ++y) {
        Unpack(data.Rest().subspan(y * header.Pitch()), header.pixelBits, {&indices[y * pixels.width], pixels.width});
      }
    } else {
      ReadRuns(data, header, pixels.height, indices);
    }
    palette.Expand(pixels, indices);
    if (header.height > 0) FlipTopToBottom(pixels);
  };
  return image;
}

Image OpenDirect(const Header& header, Reader data) {
  Require(header.compression == Compression::None || header.compression == Compression::BitFields);
  const Pixels::Format stored = FormatOfMasks(Pixels::Encoding::Color, header.pixelBits, header.masks);
  Image image = Describe(stored, header.width, std::abs(header.height));
  const Bytes rows = data.Take(std::uint64_t{header.Pitch()} * image.height);
  image.decoder = [=](const Pixels::View& pixels, std::uint32_t) {
    ConvertRows(pixels, stored, rows.data(), header.Pitch());
    if (header.height > 0) FlipTopToBottom(pixels);
  };
  return image;
}

/// Without `data`, the pixels follow the palette. With it, `reader` ends where they start.
Image OpenBitmap(Reader reader, std::optional<Reader> data) {
  const Header header = ReadHeader(reader);
  const Pixels::Format& entry = *Pixels::FindFormat(header.size == CoreHeaderSize ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8);
  std::uint64_t paletteSize = std::uint64_t{header.colorCount} * entry.blockBytes;
  if (!header.IsIndexed()) {
    if (!data) reader.Take(paletteSize);
    return OpenDirect(header, data.value_or(reader));
  }
  Require(header.pixelBits == 1 || header.pixelBits == 4 || header.pixelBits == 8);
  Require(header.colorCount <= 1u << header.pixelBits);
  if (paletteSize == 0) paletteSize = std::min(std::size_t{entry.blockBytes} << header.pixelBits, reader.Rest().size());
  const Palette palette(entry, reader.Take(paletteSize));
  return OpenIndexed(header, palette, data.value_or(reader));
}

}  // namespace

Image OpenBmp(Reader reader) {
  constexpr std::size_t FileHeaderSize = 14;
  Reader data = reader;
  Require(reader.Accept("BM"));
  reader.Take(8);  // The file's size, which writers get wrong, and two reserved fields.
  Reader headers(data.Take(reader.Read<std::uint32_t>()));
  headers.Take(FileHeaderSize);
  return OpenBitmap(headers, data);
}

Image OpenDib(Reader reader) { return OpenBitmap(reader, std::nullopt); }

}  // namespace Sarnel::Headless::Images
