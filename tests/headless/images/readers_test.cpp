/*
 * Decodes image files of many formats and checks the colours, or checks that damaged files are
 * refused. Reading has two stages: Open looks at the header and gives an image or nothing, then
 * Decode fills a bitmap in the image's own format, which is converted to floats for comparison.
 * Bad headers must fail in the first stage and bad pixel data in the second. Most broken files are
 * made from good fixtures by patching bytes, replacing a chunk or cutting the file and adding a
 * new tail.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "headless/images/image.h"
#include "headless/pixels/bitmap.h"
#include "headless/pixels/codec.h"
#include "headless/pixels/transfer.h"
#include "tests/support/image_files.h"

namespace Sarnel::Headless::Images {
namespace {

using namespace Testing;
using namespace std::string_view_literals;
using Pixels::Rgba;
using testing::ElementsAre;

/// Nothing if the file is refused.
std::optional<std::vector<Rgba>> Read(const File& file, std::uint32_t level = 0) {
  const std::optional<Image> image = Open(file);
  if (!image) return std::nullopt;
  const std::uint32_t width = Pixels::LevelSide(image->width, level);
  const std::uint32_t height = Pixels::LevelSide(image->height, level);
  // The bitmap has the image's own format and the size of the requested level; the conversion to
  // four floats per pixel comes afterwards.
  const Pixels::Bitmap decoded(*image->format, width, height);
  if (!image->Decode(decoded.Pixels(), level)) return std::nullopt;
  std::vector<Rgba> colors(std::size_t{width} * height);
  Pixels::Transfer({Pixels::FindFormat(D3DFMT_A32B32G32R32F), reinterpret_cast<std::uint8_t*>(colors.data()),
                    width * sizeof(Rgba), width, height},
                   decoded.Pixels());
  return colors;
}

std::vector<D3DCOLOR> ReadArgb(const File& file, std::uint32_t level = 0) {
  std::vector<D3DCOLOR> colors;
  // A refused file becomes an empty list, so a comparison with expected colours fails without a
  // separate check. Called on a temporary, value_or returns the vector by value, and the loop
  // keeps it alive.
  for (const Rgba& color : Read(file, level).value_or(std::vector<Rgba>())) colors.push_back(Pixels::ToArgb(color));
  return colors;
}

// Keeps at most `keep` bytes of the head and appends the tail.
File Joined(File head, const File& tail, std::size_t keep = SIZE_MAX) {
  head.resize(std::min(head.size(), keep));
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

/// Replaces the data of a PNG chunk of under 256 bytes, and mends its checksum.
File WithChunk(const File& png, std::string_view type, const File& data) {
  // In a PNG chunk a four-byte length stands before the name, and the data and a four-byte
  // checksum follow it.
  const auto name = std::search(png.begin(), png.end(), type.begin(), type.end());
  File chunk = Joined(FileOf(type), data);
  // The checksum is CRC-32 over the name and the data but not the length. It starts with all bits
  // set and is inverted at the end.
  std::uint32_t crc = ~0u;
  for (const std::uint8_t byte : chunk) {
    crc ^= byte;
    // One step for each bit: shift right, and mix in the polynomial if the bit shifted out was 1.
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1) * 0xEDB88320;
  }
  const auto bigEndian = [](std::size_t value) {
    // Patched writes the low byte first, while PNG wants the high byte first, so the bytes are
    // reversed.
    File bytes = Patched(File(4), 0, value, 4);
    return File(bytes.rbegin(), bytes.rend());
  };
  chunk = Joined(Joined(bigEndian(data.size()), chunk), bigEndian(~crc));
  // The byte before the name is the low byte of the old length, which is why the old chunk must be
  // under 256 bytes. For an IHDR of 13 bytes the rest of the file starts at name + 21: 4 for the
  // name, 13 for the data and 4 for the checksum.
  return Joined(Joined({png.begin(), name - 4}, chunk), {name + 8 + name[-1], png.end()});
}

// Keeps the first 1078 bytes of the fixture and puts the given runs in place of what followed.
File Rle8(const File& runs) { return Joined(Fixture("rle8.bmp"), runs, 1078); }
File Hdr(std::string_view size, const File& rows) { return Joined(Joined(FileOf("#?RGBE\n\n"), FileOf(size)), rows); }

TEST(Readers, FixturesDecodeToWhatOtherToolsRead) {
  std::ifstream table(SARNEL_IMAGE_FIXTURES ".txt");
  std::ptrdiff_t count = 0;
  for (std::string line; std::getline(table, line); ++count) {
    std::istringstream fields(line);
    std::string name;
    std::uint32_t format = 0, width = 0, height = 0, bits = 0, tolerance = 0;
    // The first fields are decimal. The switch to hexadecimal comes last, so it applies to the
    // colours read from the same line below.
    fields >> name >> format >> width >> height >> bits >> tolerance >> std::hex;
    SCOPED_TRACE(name);
    const File file = Fixture(name);
    const auto colors = Read(file);
    ASSERT_TRUE(colors);
    const Image image = *Open(file);
    EXPECT_EQ(std::tuple(image.format->id, image.width, image.height), std::tuple(format, width, height));
    // The largest value of a component, such as 255 for 8 bits. Four components must fit in 64
    // bits, which limits them to 16 bits.
    const std::uint64_t unit = (1u << bits) - 1;
    double worst = 0;
    for (const Rgba& color : *colors) {
      std::uint64_t expected = 0;
      ASSERT_TRUE(fields >> expected);
      // The last component lies in the lowest bits, so the loop runs backwards. With 8 bits,
      // 0x0A141EFF compares alpha with 0xFF first and red with 0x0A last.
      for (std::size_t i = 4; i-- > 0; expected >>= bits) {
        worst = std::max(worst, std::abs(color[i] * static_cast<double>(unit) - static_cast<double>(expected & unit)));
      }
    }
    // Half a step allows for rounding to a whole number, and the extra 0.01 for float error.
    EXPECT_LE(worst, tolerance + 0.51);
  }
  // The number of lines must equal the number of fixtures, so a file added without its line makes
  // the test fail.
  EXPECT_EQ(count, std::distance(std::filesystem::directory_iterator(SARNEL_IMAGE_FIXTURES), {}));
}

TEST(Readers, FileCutAtAnyByteIsRefusedInSilence) {
  // Image libraries may print warnings to stderr by themselves; the capture shows that nothing
  // gets through.
  testing::internal::CaptureStderr();
  for (const auto& entry : std::filesystem::directory_iterator(SARNEL_IMAGE_FIXTURES)) {
    const std::string name = entry.path().filename();
    const File file = Fixture(name);
    // Nothing shows that the last decimal of a text has lost digits.
    const std::ptrdiff_t end = std::ssize(file) - (name.starts_with("text") ? 7 : 0);
    for (std::ptrdiff_t size = 0; size < end; ++size) {
      // The refusal may come from the header or from the pixels, so the whole read is tried,
      // starting with an empty file.
      EXPECT_FALSE(Read({file.begin(), file.begin() + size})) << name << " cut to " << size;
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Readers, BadHeaderIsRefusedBeforeAnyPixel) {
  const File jpeg = Fixture("progressive.jpg");
  // FF C2 marks the frame header of a progressive JPEG. Height and width start five bytes on,
  // after the marker, a two-byte length and the precision.
  const std::size_t frame = std::string(jpeg.begin(), jpeg.end()).find("\xFF\xC2");
  // The overflow rows would look harmless if cut to fewer bits: 65536 * 65536 is 0 in 32 bits,
  // 4294967297 becomes 1, and 65537 becomes 1 in 16 bits. Among the masks, 0xD800 has a gap,
  // 0xFC00 shares a bit with the green of a 5-6-5 pixel, and 0x1F800 needs a 17th bit. The "huge"
  // rows claim 4096 by 4096 pixels with far too little data, so they must fail before memory is
  // taken for the pixels.
  const std::pair<const char*, File> cases[] = {
      {"no image", FileOf("This is a text, and long enough to hold any header that has no signature.")},
      {"BMP of height INT_MIN", Patched(Fixture("info24.bmp"), 22, 0x80000000, 4)},
      {"BMP of negative width", Patched(Fixture("info24.bmp"), 18, 0xFFFFFFF7, 4)},
      {"BMP whose size overflows", Patched(Fixture("info32.bmp"), 18, 0x00010000'00010000, 8)},
      {"BMP whose pixels are in its header", Patched(Fixture("info24.bmp"), 10, 20)},
      {"BMP with an empty palette", Patched(Patched(Fixture("info4.bmp"), 10, 54), 46, 0)},
      {"BMP with an oversized palette", Patched(Fixture("info8.bmp"), 28, 4)},
      {"BMP with a broken mask", Patched(Fixture("v5_565.bmp"), 54, 0xD800, 4)},
      {"BMP with overlapping masks", Patched(Fixture("v5_565.bmp"), 54, 0xFC00, 4)},
      {"BMP with a mask beyond the pixel", Patched(Fixture("v5_565.bmp"), 54, 0x1F800, 4)},
      {"BMP without a mask", Patched(Fixture("v5_565.bmp"), 54, 0, 4)},
      {"TGA with an empty palette", Patched(Fixture("mapped.tga"), 5, 0, 2)},
      {"TGA with an oversized palette", Patched(Fixture("mapped.tga"), 3, 1)},
      {"PPM whose width overflows", FileOf("P6 4294967297 1 255 abc")},
      {"PPM whose maximum overflows", FileOf("P6 1 1 65537 abcdef")},
      {"PPM whose maximum is 0", FileOf("P3 1 1 0 0 0 0")},
      {"PFM without a byte order", FileOf("Pf 1 1 0.0\nabcd")},
      {"HDR of other colours", FileOf("#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\nabcd")},
      {"DDS with too many levels", DdsFile(2, 1, DdsArgb, {1, 2, 3, 4}, 3)},
      {"DDS of depth", DdsFile(1, 1, {4, D3DFMT_D24S8}, {1})},
      {"huge BMP", Patched(Fixture("rle8.bmp"), 18, 0x00001000'00001000, 8)},
      {"huge TGA", Patched(Fixture("rgba_rle.tga"), 12, 0x1000'1000, 4)},
      {"huge PPM", FileOf("P3 4096 4096 255 1 2 3")},
      {"huge PFM", FileOf("PF 4096 4096 -1\nabcd")},
      {"huge HDR", Hdr("-Y 4096 +X 4096\n", {2, 2, 16, 0, 255, 0})},
      {"huge DDS", DdsFile(4096, 4096, DdsArgb, {1})},
      {"huge PNG", WithChunk(Fixture("rgb8.png"), "IHDR", {0, 0, 16, 0, 0, 0, 16, 0, 8, 2, 0, 0, 0})},
      {"huge JPEG", Patched(jpeg, frame + 5, 0x0010'0010, 4)},
  };
  for (const auto& [what, file] : cases) EXPECT_FALSE(Open(file)) << what;
}

TEST(Readers, BadPixelsAreRefused) {
  File endless;
  // The four bytes are a move by zero columns and zero rows, so the data goes on without ever
  // advancing.
  for (int i = 0; i < 1000; ++i) endless = Joined(endless, {0, 2, 0, 0});
  const File jpeg = Fixture("baseline.jpg");
  // Each header is valid, and the fault shows only while decoding. The TGA palette starts at index
  // 5 but its pixel says 4. A TGA run stores its length less one, so 0x80 + 45 means 46 pixels. In
  // the HDR rows 136 is a run of 8, which fills the width, while 137 is one too many and 0 is a
  // run of nothing.
  const std::pair<const char*, File> cases[] = {
      {"BMP run past its row", Rle8({13, 1, 0, 1})},
      {"BMP run past the last row", Rle8({0, 2, 0, 5, 1, 1, 0, 1})},
      {"BMP move out of the image", Rle8({0, 2, 0, 6, 0, 1})},
      {"BMP of empty moves", Rle8(endless)},
      {"BMP index beyond the palette", Patched(Fixture("info4.bmp"), 46, 2)},
      {"PNG index beyond the palette", WithChunk(Fixture("palette4.png"), "PLTE", {1, 2, 3})},
      {"PNG with too few rows", WithChunk(Fixture("rgb8.png"), "IHDR", {0, 0, 0, 9, 0, 0, 0, 6, 8, 2, 0, 0, 0})},
      {"JPEG that ends too soon", Joined(jpeg, {0xFF, 0xD9}, jpeg.size() - 20)},
      {"TGA index before the palette", {0, 1, 1, 5, 0, 1, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 1, 2, 3, 4}},
      {"TGA run past the last row", Joined(Fixture("grey_rle_top.tga"), {0x80 + 45, 7}, 18)},
      {"PPM sample above the maximum", FileOf("P3 1 1 15 1 2 16")},
      {"PPM sample that overflows", FileOf("P3 1 1 255 1 2 4294967297")},
      {"HDR run past its row", Hdr("-Y 1 +X 8\n", {2, 2, 0, 8, 136, 1, 136, 1, 136, 1, 137, 1})},
      {"HDR empty run", Hdr("-Y 1 +X 8\n", {2, 2, 0, 8, 0, 136, 1, 136, 1, 136, 1, 136, 1})},
  };
  for (const auto& [what, file] : cases) {
    EXPECT_TRUE(Open(file)) << what;
    EXPECT_FALSE(Read(file)) << what;
  }
}

TEST(Readers, JpegOfEndlessScansIsRefused) {
  const File file = Fixture("progressive.jpg");
  std::string jpeg(file.begin(), file.end());
  const std::size_t start = jpeg.find("\xFF\xDA");
  // The first scan, from its FF DA marker up to the next Huffman table at FF C4.
  std::string scan = jpeg.substr(start, jpeg.find("\xFF\xC4", start) - start);
  scan[13] = 0;  // At full precision, libjpeg lets the first scan be repeated.
  for (int repeats = 1; repeats <= 300; ++repeats) {
    // The copy goes before the two-byte end marker, so the file stays well formed as it grows.
    jpeg.insert(jpeg.size() - 2, scan);
    if (repeats % 150 == 0) {
      // 150 added scans are still accepted and 300 are not, so the limit on scans lies between
      // them.
      EXPECT_EQ(Read(FileOf(jpeg)).has_value(), repeats == 150);
    }
  }
}

TEST(Readers, FloatsKeepValuesAboveOne) {
  // "+Y" and "-X" store the bottom row first and the right pixel first, so the file's first pixel
  // comes out last. A component is its byte times 2^(exponent - 136): 128 with exponent 132 gives
  // 128 / 16 = 8. Exponent 0 means black whatever the other bytes say.
  EXPECT_THAT(*Read(Hdr("+Y 2 -X 2\n", {128, 64, 0, 132, 9, 9, 9, 0, 255, 0, 0, 136, 128, 128, 128, 128})),
              ElementsAre(Rgba{0.5, 0.5, 0.5, 1}, Rgba{255, 0, 0, 1}, Rgba{0, 0, 0, 1}, Rgba{8, 4, 0, 1}));
  // A positive scale means the high byte comes first, so 41 20 00 00 is 10. The sv suffix keeps
  // the zero bytes, which would otherwise end the string.
  EXPECT_THAT(*Read(FileOf("Pf\n1 1\n1.0\n\x41\x20\0\0"sv)), ElementsAre(Rgba{10, 10, 10, 1}));
  // Half floats, with the low half of each word first: 0x4900 is 10, 0xC000 is -2 and 0x3800 is
  // 0.5.
  EXPECT_THAT(*Read(DdsFile(1, 1, {4, D3DFMT_A16B16G16R16F}, {0xC000'4900, 0x3800'0000})),
              ElementsAre(Rgba{10, -2, 0, 0.5}));
}

TEST(Readers, DdsMasksChooseTheFormat) {
  // Masks that match a Direct3D format keep it, and others are widened. With alpha in the low four
  // bits, 0x1234 becomes an A8R8G8B8 pixel of 0x44112233. The mask set with a 10-bit blue needs 16
  // bits per component: 0x155 of 0x3FF is a third, or 0x55. Colours that a two-channel format
  // lacks read as full, so G16R16 has blue FF.
  const struct {
    DdsFormat masks;
    std::uint32_t pixel;
    D3DFORMAT format;
    D3DCOLOR color;
  } cases[] = {
      {{0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000}, 0x1234, D3DFMT_A4R4G4B4, 0x11223344},
      {{0x40, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 0x11223344, D3DFMT_X8B8G8R8, 0xFF443322},
      {{0x40, 0, 32, 0xFFFF, 0xFFFF0000}, 0x11112222, D3DFMT_G16R16, 0xFF2211FF},
      {{0x41, 0, 16, 0xF000, 0xF00, 0xF0, 0xF}, 0x1234, D3DFMT_A8R8G8B8, 0x44112233},
      {{0x40, 0, 32, 0xFFE00000, 0x1FFC00, 0x3FF}, 0x001FFD55, D3DFMT_A16B16G16R16, 0xFF00FF55},
      {{0x2, 0, 8, 0, 0, 0, 0xFF}, 0x12, D3DFMT_A8, 0x12000000},
      {{0x20000, 0, 16, 0xFFFF}, 0x1212, D3DFMT_L16, 0xFF121212},
      {{0x80000, 0, 16, 0xFF, 0xFF00}, 0x7F00, D3DFMT_V8U8, 0xFF00FFFF},
  };
  for (const auto& [masks, pixel, format, color] : cases) {
    const File file = DdsFile(1, 1, masks, {pixel});
    ASSERT_THAT(ReadArgb(file), ElementsAre(color));
    EXPECT_EQ(Open(file)->format->id, format);
  }
}

TEST(Readers, DdsVolumeGivesTheFirstSliceOfEachLevel) {
  // The patches set a depth of 2 and the volume flag. Level 0 then holds two slices, (1, 2) and
  // (3, 4), and level 1 starts after both of them, at 5.
  const File volume = Patched(Patched(DdsFile(2, 1, DdsArgb, {1, 2, 3, 4, 5}, 2), 24, 2), 112, 0x200000, 4);
  EXPECT_THAT(ReadArgb(volume, 0), ElementsAre(1, 2));
  EXPECT_THAT(ReadArgb(volume, 1), ElementsAre(5));
}

TEST(Readers, DdsPaletteGivesAlphaUnlessThePixelsHaveTheirOwn) {
  // All 256 entries are equal, so the index does not matter. In memory the bytes are 11 22 33 80,
  // read as red, green, blue and alpha.
  std::vector<std::uint32_t> data(256, 0x80332211);
  // The 8-bit format reads just the low byte, index 7, and takes alpha 0x80 from the palette. The
  // 16-bit format also has the high byte, whose 0x40 replaces that alpha.
  data.push_back(0x4007);
  EXPECT_THAT(ReadArgb(DdsFile(1, 1, {0x20, 0, 8}, data)), ElementsAre(0x80112233));
  EXPECT_THAT(ReadArgb(DdsFile(1, 1, {0x21, 0, 16, 0, 0, 0, 0xFF00}, data)), ElementsAre(0x40112233));
}

}  // namespace
}  // namespace Sarnel::Headless::Images
