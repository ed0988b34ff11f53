// DirectDraw surfaces. Each face of a cube has its own chain of levels; each level of a volume has its own slices.

#include <algorithm>
#include <bit>

#include "headless/images/formats.h"
#include "headless/images/layout.h"
#include "headless/images/palette.h"
#include "headless/pixels/bitmap.h"
#include "headless/pixels/word.h"

namespace Sarnel::Headless::Images {
namespace {

using Pixels::Encoding;

struct PixelFormat {
  enum Flag : std::uint32_t {
    HasAlpha = 0x1,
    AlphaOnly = 0x2,
    FourCc = 0x4,
    Indexed = 0x20,
    Rgb = 0x40,
    Luminance = 0x20000,
    BumpLuminance = 0x40000,
    Bump = 0x80000,
  };

  std::uint32_t size, flags;
  D3DFORMAT fourCc;
  std::uint32_t bits;
  std::array<std::uint32_t, 4> masks;

  bool Has(std::uint32_t anyOf) const { return (flags & anyOf) != 0; }
};

// Copied whole from the file, so the order and size of the members are the file's layout: 28 bytes
// of numbers, 44 reserved, 32 of `PixelFormat` and 20 at the end make 124.
struct Header {
  static constexpr std::uint32_t Cube = 0x200;
  static constexpr std::uint32_t CubeFaces = 0xFC00;
  static constexpr std::uint32_t Volume = 0x200000;

  std::uint32_t size, flags, height, width, pitch, depth, levelCount, reserved[11];
  PixelFormat format;
  std::uint32_t caps, shape, unused[3];
};
static_assert(sizeof(Header) == 124);

/// An index is given the format of a grey of its size.
Pixels::Format StoredFormat(PixelFormat format) {
  using enum PixelFormat::Flag;
  // This flag decides alone: sizes and masks are then ignored. Unknown codes and depth formats are
  // refused.
  if (format.Has(FourCc)) {
    const Pixels::Format* known = Pixels::FindFormat(format.fourCc);
    Require(known && !known->IsDepth());
    return *known;
  }
  if (format.Has(Luminance | Indexed)) {
    // Writers disagree about these masks, and some count an 8-bit grey as three channels.
    Require(format.bits == 8 || format.bits == 16 || format.bits == (format.Has(HasAlpha) ? 32 : 24));
    // Size alone picks the format. A 24-bit grey becomes L8, and a 32-bit one with alpha becomes
    // A8L8, because such a count takes the grey for three channels.
    if (!format.Has(HasAlpha)) return *Pixels::FindFormat(format.bits == 16 ? D3DFMT_L16 : D3DFMT_L8);
    return *Pixels::FindFormat(format.bits == 8 ? D3DFMT_A4L4 : D3DFMT_A8L8);
  }
  // Masks that no flag vouches for are cleared, so that stray values in them cannot affect the
  // format.
  if (!format.Has(Rgb | Bump | BumpLuminance)) std::fill_n(format.masks.begin(), 3, 0);
  if (!format.Has(HasAlpha | AlphaOnly | Bump)) format.masks[3] = 0;
  return FormatOfMasks(format.Has(Bump | BumpLuminance) ? Encoding::Signed : Encoding::Color, format.bits,
                       format.masks);
}

/// The levels of the first face or slice. The others must be there too.
std::vector<Bytes> ReadLevels(Reader reader, const Header& header, const Pixels::Format& stored) {
  const std::uint32_t depth = (header.shape & Header::Volume) != 0 ? header.depth : 1;
  const int faces = (header.shape & Header::Cube) != 0 ? std::popcount(header.shape & Header::CubeFaces) : 1;
  // A count of zero means one level.
  const std::uint32_t count = std::max(header.levelCount, 1u);
  Require(count <= Pixels::FullLevelCount(std::max(header.width, depth), header.height));

  const std::size_t available = reader.Rest().size();
  std::vector<Bytes> levels;
  for (std::uint32_t level = 0; level < count; ++level) {
    const std::uint64_t size =
        *Pixels::PackedSize(stored, Pixels::LevelSide(header.width, level), Pixels::LevelSide(header.height, level));
    levels.push_back(reader.Take(size * Pixels::LevelSide(depth, level)));
  }
  // The other faces are as large as the first. If that took 1,000 bytes, a cube of six needs 5,000
  // more. A cube that marks no face would give -1, which must not become a huge unsigned factor.
  reader.Take(std::uint64_t{available - reader.Rest().size()} * static_cast<unsigned>(std::max(faces - 1, 0)));
  return levels;
}

/// Each pixel is an index and then its alpha.
void ExpandWithAlpha(const Pixels::View& pixels, const Palette& palette, Reader reader) {
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    for (std::uint32_t x = 0; x < pixels.width; ++x) {
      const auto [index, alpha] = reader.Read<std::array<std::uint8_t, 2>>();
      // The pixel's alpha replaces the palette's: colour 0xFF102030 with alpha 0x80 becomes
      // 0x80102030.
      Pixels::Word<4>::Store(pixels.At(0, y), x, (palette.At(index) & 0xFFFFFF) | D3DCOLOR{alpha} << 24);
    }
  }
}

}  // namespace

Image OpenDds(Reader reader) {
  Require(reader.Accept("DDS "));
  const auto header = reader.Read<Header>();
  Require(header.size == sizeof header);
  const Pixels::Format stored = StoredFormat(header.format);
  std::optional<Palette> palette;
  if (header.format.Has(PixelFormat::Indexed)) {
    // One byte is an index alone, two are an index and its alpha; the decoder knows no other
    // layout.
    Require(stored.blockBytes <= 2);
    // The palette lies between the header and the pixels, so it is taken before `ReadLevels`. It
    // has 256 entries, 1,024 bytes, even if the image uses fewer.
    palette.emplace(*Pixels::FindFormat(D3DFMT_A8B8G8R8), reader.Take(256 * sizeof(D3DCOLOR)));
  }

  // Two-byte pixels bring their own alpha, so they need a format that has it, whatever the
  // palette's is.
  Image image =
      palette ? Describe(stored.blockBytes == 1 ? palette->Format() : D3DFMT_A8R8G8B8, header.width, header.height)
              : Describe(stored, header.width, header.height);
  const std::vector<Bytes> levels = ReadLevels(reader, header, stored);
  image.levelCount = static_cast<std::uint32_t>(levels.size());
  // `levels` holds views, not copies, so the file's bytes must outlive the decoder. Rows are taken
  // as tightly packed, and the header's pitch is not consulted.
  image.decoder = [=](const Pixels::View& pixels, std::uint32_t level) {
    if (!palette) return ConvertRows(pixels, stored, levels[level].data(), stored.RowBytes(pixels.width));
    if (stored.blockBytes == 1) return palette->Expand(pixels, levels[level]);
    ExpandWithAlpha(pixels, *palette, Reader(levels[level]));
  };
  return image;
}

}  // namespace Sarnel::Headless::Images
