// Truevision TGA. It has no signature, so only a header that makes sense tells it from other data.

#include <algorithm>

#include "headless/images/formats.h"
#include "headless/images/layout.h"
#include "headless/images/palette.h"

namespace Sarnel::Headless::Images {
namespace {

enum class Kind : std::uint8_t { Mapped = 1, TrueColor, Grey };

constexpr std::uint8_t RunLength = 8;  // Added to the kind.
constexpr std::size_t MaxRun = 128;

// The fields of the descriptor byte.
constexpr std::uint8_t AlphaBits = 0x0F;
constexpr std::uint8_t RightFirst = 0x10;
constexpr std::uint8_t TopFirst = 0x20;
constexpr std::uint8_t Interleaving = 0xC0;

const Pixels::Format& ColorFormat(std::uint8_t bits, std::uint8_t descriptor) {
  switch (bits) {
    case 15: return *Pixels::FindFormat(D3DFMT_X1R5G5B5);
    // The top bit counts as alpha only if the descriptor claims alpha bits.
    case 16: return *Pixels::FindFormat((descriptor & AlphaBits) != 0 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5);
    case 24: return *Pixels::FindFormat(D3DFMT_R8G8B8);
    case 32: return *Pixels::FindFormat(D3DFMT_A8R8G8B8);
    default: throw InvalidImage();
  }
}

const Pixels::Format& PixelFormat(Kind kind, std::uint8_t bits, std::uint8_t descriptor) {
  if (kind == Kind::TrueColor) return ColorFormat(bits, descriptor);
  if (kind == Kind::Grey && bits == 16) return *Pixels::FindFormat(D3DFMT_A8L8);
  // `kind` is cast from a byte of the file and may match no enumerator: type 0, for one, is
  // rejected here.
  Require((kind == Kind::Grey || kind == Kind::Mapped) && bits == 8);
  return *Pixels::FindFormat(D3DFMT_L8);
}

/// A run may carry on into the next row, as the format's first edition allows, but not past the last.
std::vector<std::uint8_t> ReadRuns(Reader reader, std::size_t pixelBytes, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (auto next = bytes.begin(); next != bytes.end();) {
    const std::uint8_t packet = reader.Byte();
    const std::size_t count = packet % MaxRun + 1;
    // Checked before copying, so no packet writes past the end. As `size` is a whole number of
    // pixels, `next` lands exactly on it.
    Require(count * pixelBytes <= static_cast<std::size_t>(bytes.end() - next));
    // Packet 0x83 repeats the one pixel after it 4 times, while 0x03 is followed by 4 separate
    // pixels.
    const bool repeats = packet >= MaxRun;
    const Bytes values = reader.Take(repeats ? pixelBytes : count * pixelBytes);
    for (std::size_t i = 0; i < (repeats ? count : 1); ++i) next = std::ranges::copy(values, next).out;
  }
  return bytes;
}

}  // namespace

Image OpenTga(Reader reader) {
  // The header is read in pieces because its 16-bit fields start at offset 3, where a plain struct
  // would have padding.
  const auto [idLength, hasMap, type] = reader.Read<std::array<std::uint8_t, 3>>();
  const auto [mapFirst, mapLength] = reader.Read<std::array<std::uint16_t, 2>>();
  const std::uint8_t mapBits = reader.Byte();
  reader.Take(4);  // The position on the screen.
  const auto [width, height] = reader.Read<std::array<std::uint16_t, 2>>();
  const std::uint8_t pixelBits = reader.Byte();
  const std::uint8_t descriptor = reader.Byte();
  Require(hasMap <= 1 && (descriptor & Interleaving) == 0);
  reader.Take(idLength);
  // Entries of 15 bits take (15 + 7) / 8 = 2 bytes. A map is passed over even if the kind makes no
  // use of it, so that the reader ends up at the pixels.
  const Bytes map = reader.Take(hasMap ? std::uint64_t{mapLength} * ((mapBits + 7u) / 8) : 0);

  // Type 10 is 8 + 2, which is true colour in runs.
  const auto kind = static_cast<Kind>(type & ~RunLength);
  const bool hasRuns = (type & RunLength) != 0;
  const Pixels::Format& stored = PixelFormat(kind, pixelBits, descriptor);
  std::optional<Palette> palette;
  // A mapped image without a map has no entries, which `Palette` rejects.
  if (kind == Kind::Mapped) palette.emplace(ColorFormat(mapBits, descriptor), map, mapFirst);
  Image image = Describe(palette ? palette->Format() : stored.id, width, height);
  const auto size = static_cast<std::size_t>(PixelCount(image) * stored.blockBytes);
  // Runs take the least space when each covers 128 pixels with one packet byte and one pixel. At
  // 24 bits, 256 by 256 pixels need at least 512 * 4 = 2048 bytes.
  Require((hasRuns ? PixelCount(image) / MaxRun * (1 + stored.blockBytes) : size) <= reader.Rest().size());

  // Captures the reader at the first pixel by value, so each decoding starts there again.
  image.decoder = [=](const Pixels::View& pixels, std::uint32_t) {
    const auto expanded = hasRuns ? ReadRuns(reader, stored.blockBytes, size) : std::vector<std::uint8_t>();
    // Without runs the rows are used straight from the file, whose length was checked when it was
    // opened.
    const Bytes rows = hasRuns ? expanded : reader.Rest();
    if (palette) {
      palette->Expand(pixels, rows);
    } else {
      ConvertRows(pixels, stored, rows.data(), stored.RowBytes(pixels.width));
    }
    // The rows were filled in file order. Flipping comes after conversion, so it works on decoded
    // pixels; unless the descriptor says otherwise, the bottom row came first.
    if ((descriptor & RightFirst) != 0) FlipLeftToRight(pixels);
    if ((descriptor & TopFirst) == 0) FlipTopToBottom(pixels);
  };
  return image;
}

}  // namespace Sarnel::Headless::Images
