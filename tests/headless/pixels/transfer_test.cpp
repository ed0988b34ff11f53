/*
 * Runs Transfer between small images in memory and compares whole results. ViewOf wraps a vector
 * as an image without owning it, and ColorsOf reads an image back by transferring it into
 * A8R8G8B8, so a test that uses it relies on that conversion too. The tests go from filter weights
 * and rounding through format conversion, dithering and colour keys to overlapping rectangles and
 * block-compressed images, where a rectangle's edge may fall inside a block.
 */
#include "headless/pixels/transfer.h"

#include <gmock/gmock.h>

#include <numeric>
#include <vector>

#include "headless/pixels/bitmap.h"
#include "headless/pixels/codec.h"

namespace Sarnel::Headless::Pixels {
namespace {

using testing::Each;
using testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using Colors = std::vector<D3DCOLOR>;

constexpr D3DCOLOR Red = 0xFFFF0000;
constexpr D3DCOLOR Green = 0xFF00FF00;
constexpr D3DCOLOR Blue = 0xFF0000FF;
constexpr Filter Filters[] = {Filter::None, Filter::Point, Filter::Linear, Filter::Triangle, Filter::Box};

/// An uncompressed image of one element for each pixel.
template <class Pixel>
View ViewOf(std::vector<Pixel>& pixels, D3DFORMAT format, std::size_t width) {
  // The view points into the vector, which must outlive it and not be resized meanwhile. The
  // height is the size divided by the width, so a vector that is no multiple of the width loses
  // its last, partial row.
  return {FindFormat(format), reinterpret_cast<std::uint8_t*>(pixels.data()), width * sizeof(Pixel),
          static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(pixels.size() / width)};
}

View ViewOf(Colors& pixels, std::size_t width) { return ViewOf(pixels, D3DFMT_A8R8G8B8, width); }

Colors ColorsOf(const View& view, const TransferOptions& options = {}) {
  Colors colors(std::size_t{view.width} * view.height);
  Transfer(ViewOf(colors, view.width), view, options);
  return colors;
}

// Unmirrored, filters wrap round at the edges. Linear stretches {0, 200} to four pixels, and the
// first has its centre at 0.25, a quarter of the way towards the neighbour on the left, which is
// the 200: 0.75 * 0 + 0.25 * 200 = 50. Mirrored, that neighbour is the 0 again. Box weighs by
// covered area: 30 and half of 90 over 1.5 pixels make 50.
TEST(Transfer, FiltersWeighPixelsAlongEitherAxis) {
  const struct {
    Filter filter;
    bool mirror;
    Bytes source;
    Bytes expected;
  } cases[] = {
      {Filter::None, false, {10, 20}, {10, 20, 0}},
      {Filter::None, false, {10, 20, 30}, {10, 20}},
      {Filter::Point, false, {10, 20}, {10, 10, 20, 20}},
      {Filter::Point, false, {10, 20, 30, 40, 50, 60}, {20, 50}},
      {Filter::Linear, false, {0, 200}, {50, 50, 150, 150}},
      {Filter::Linear, true, {0, 200}, {0, 50, 150, 200}},
      {Filter::Linear, false, {240, 40, 80, 240}, {60}},
      {Filter::Triangle, false, {0, 80, 160, 240}, {80, 160}},  // In eighths: 1, 3, 3, 1.
      {Filter::Triangle, true, {0, 80, 160, 240}, {50, 190}},
      {Filter::Box, false, {30, 90, 240}, {50, 190}},
      {Filter::Box, false, {30, 90}, {30, 60, 90}},
  };
  // Taken by value because ViewOf needs a vector that isn't const.
  for (auto [filter, mirror, source, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(expected));
    // Filled with 1 so that the 0 expected beyond a source under Filter::None must really have
    // been written.
    Bytes across(expected.size(), 1);
    Bytes down = across;
    // The other axis gets the opposite mirror flag. It is one pixel long, so the flag must change
    // nothing there.
    Transfer(ViewOf(across, D3DFMT_L8, across.size()), ViewOf(source, D3DFMT_L8, source.size()),
             {.filter = filter, .mirrorU = mirror, .mirrorV = !mirror});
    Transfer(ViewOf(down, D3DFMT_L8, 1), ViewOf(source, D3DFMT_L8, 1),
             {.filter = filter, .mirrorU = !mirror, .mirrorV = mirror});
    EXPECT_EQ(across, expected);
    EXPECT_EQ(down, expected);
  }
}

TEST(Transfer, HalvingRoundsEachChannelOnItsOwn) {
  // The left four pixels have blues 0x10 to 0x40 with mean 0x28, greens 1, 1, 0, 0 whose mean of
  // 0.5 rounds up to 1, and alphas whose 254.75 rounds to 0xFF. No channel may carry into the
  // next.
  Colors source{0xFF000110, 0xFF000120, Red, Red, 0xFF010030, 0xFE000040, Blue, 0};
  Colors half(2);
  Transfer(ViewOf(half, 2), ViewOf(source, 4), {.filter = Filter::Box});
  EXPECT_THAT(half, ElementsAre(0xFF000128, 0xBF800040));

  std::vector<std::uint16_t> wide(2400);
  std::vector<std::uint16_t> expected(600);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    // Both rows hold each value twice in succession, so every 2 by 2 box is uniform and its mean
    // must be that value. The width of 1200 takes the halving through a long row.
    wide[i] = expected[i % 1200 / 2] = static_cast<std::uint16_t>(i % 1200 / 2 * 101);
  }
  std::vector<std::uint16_t> narrow(600);
  Transfer(ViewOf(narrow, D3DFMT_A8L8, 600), ViewOf(wide, D3DFMT_A8L8, 1200), {.filter = Filter::Box});
  EXPECT_EQ(narrow, expected);
}

TEST(Transfer, EveryFormatConvertsToEveryOther) {
  Colors source(32, 0xFFFFFFFF);
  // The change from black to white falls inside the second row, after three pixels, and so cuts
  // through a compressed block.
  std::fill_n(source.begin(), 11, 0xFF000000);
  const auto holdsColor = [](const Format& format) { return !format.IsDepth() && format.ChannelFor(2).bits != 0; };
  for (const Format& first : AllFormats()) {
    for (const Format& second : AllFormats()) {
      if (!holdsColor(first) || !holdsColor(second)) continue;
      const Bitmap one(first, 8, 4);
      const Bitmap other(second, 8, 4);
      Transfer(one.Pixels(), ViewOf(source, 8));
      // Black and white are exact in these formats, so dithering must leave them alone.
      Transfer(other.Pixels(), one.Pixels(), {.dither = true});
      ASSERT_EQ(ColorsOf(other.Pixels()), source) << first.id << " to " << second.id;
    }
  }
}

TEST(Transfer, CopyThatLosesNoPrecisionIsExactUnderEveryFilter) {
  std::vector<std::uint16_t> source(0x10000);
  std::iota(source.begin(), source.end(), 0);
  Colors expected;
  for (const unsigned pixel : source) {
    // Rounds to nearest in integers: 1 of 31 becomes (255 + 15) / 31 = 8.
    const auto widen = [](unsigned value, unsigned unit) { return ((value & unit) * 255 + unit / 2) / unit; };
    expected.push_back(0xFF000000 | widen(pixel >> 11, 31) << 16 | widen(pixel >> 5, 63) << 8 | widen(pixel, 31));
  }
  for (const Filter filter : Filters) {
    EXPECT_TRUE(ColorsOf(ViewOf(source, D3DFMT_R5G6B5, 256), {.filter = filter, .dither = true}) == expected);
    std::vector<std::uint16_t> back(source.size());
    // The 8 that stands for 1 of 31 is 0.97 steps when narrowed again, and dithering must not push
    // it down to 0.
    Transfer(ViewOf(back, D3DFMT_R5G6B5, 256), ViewOf(expected, 256), {.filter = filter, .dither = true});
    EXPECT_TRUE(back == source);
  }
}

TEST(Transfer, DitherKeepsTheMeanThatRoundingLoses) {
  // An alpha of 0x40 is about a quarter. One bit rounds it to 0 everywhere, while dithering sets
  // the bit in 4 of 16 pixels.
  Colors source(16, 0x40000000);
  std::vector<std::uint16_t> result(16);
  Transfer(ViewOf(result, D3DFMT_A1R5G5B5, 4), ViewOf(source, 4));
  EXPECT_THAT(result, Each(0));
  Transfer(ViewOf(result, D3DFMT_A1R5G5B5, 4), ViewOf(source, 4), {.dither = true});
  EXPECT_EQ(std::ranges::count(result, 0), 12);
  EXPECT_EQ(std::ranges::count(result, 0x8000), 4);
}

TEST(Transfer, ColorKeyTakesExactlyItsColourBeforeFiltering) {
  Colors argb{Green, 0xFE00FF00, 0xFF00FE00, 0x0000FF00};
  std::vector<std::uint16_t> narrow{0x07E0, 0x07C0};
  std::vector<std::uint64_t> wide{0xFFFF0000FFFF0000, 0xFFFF0000FFFE0000};
  EXPECT_THAT(ColorsOf(ViewOf(argb, 4), {.colorKey = Green}), ElementsAre(0, argb[1], argb[2], argb[3]));
  // The format has no alpha, so its pixels count as opaque and the unused byte can't prevent a
  // match.
  EXPECT_THAT(ColorsOf(ViewOf(argb, D3DFMT_X8R8G8B8, 4), {.colorKey = Green}), ElementsAre(0, 0, argb[2], 0));
  EXPECT_THAT(ColorsOf(ViewOf(narrow, D3DFMT_R5G6B5, 2), {.colorKey = Green}), ElementsAre(0, 0xFF00FB00));
  // The key isn't rounded to the source's format: 0xFE lies nearest to 63 of 63, yet that pixel
  // reads as 0xFF and stays.
  EXPECT_THAT(ColorsOf(ViewOf(narrow, D3DFMT_R5G6B5, 2), {.colorKey = 0xFF00FE00}), ElementsAre(Green, 0xFF00FB00));
  // A green of 0xFFFE becomes 0xFF in the result but differs from the key at 16 bits, so it is
  // kept.
  EXPECT_THAT(ColorsOf(ViewOf(wide, D3DFMT_A16B16G16R16, 2), {.colorKey = Green}), ElementsAre(0, Green));

  // Keyed pixels turn into transparent black before the mean is taken, which leaves a quarter of
  // red: 255 / 4 rounds to 0x40 in both alpha and red.
  Colors square{Green, Green, Green, Red};
  Colors mean(1);
  Transfer(ViewOf(mean, 1), ViewOf(square, 2), {.filter = Filter::Box, .colorKey = Green});
  EXPECT_EQ(mean[0], 0x40400000u);
}

TEST(Transfer, OverlappingRectanglesReadThePixelsAsTheyWere) {
  Bytes pixels{1, 2, 3, 4, 5, 6, 7, 8, 9};
  const View view = ViewOf(pixels, D3DFMT_L8, 3);
  // The 5 in the middle is both read and overwritten. A plain copy from the top would replace it
  // with 1 before it is read for the last corner.
  Transfer(view, {1, 1, 3, 3}, view, {0, 0, 2, 2});
  EXPECT_THAT(pixels, ElementsAre(1, 2, 3, 4, 1, 2, 7, 4, 5));
  Transfer(view, {0, 0, 3, 3}, view, {0, 0, 3, 1});
  EXPECT_THAT(pixels, ElementsAre(1, 2, 3, 1, 2, 3, 1, 2, 3));
}

TEST(Transfer, RectanglesMayCutBlocks) {
  Colors expected(60, Blue);
  Colors red{Red};
  const Bitmap blocks(*FindFormat(D3DFMT_DXT1), 10, 6);
  Transfer(blocks.Pixels(), ViewOf(expected, 10));
  // One red pixel is stretched over the corner where four blocks meet, so each of them must keep
  // its other pixels.
  Transfer(blocks.Pixels(), {3, 3, 5, 5}, ViewOf(red, 1), {0, 0, 1, 1});
  // Source and destination lie in the same image. The copied columns are blue, red, red, so column
  // 7 stays blue and only columns 8 and 9 turn red.
  Transfer(blocks.Pixels(), {7, 2, 10, 4}, blocks.Pixels(), {2, 3, 5, 5});
  for (const std::size_t i : {33u, 34u, 43u, 44u, 28u, 29u, 38u, 39u}) expected[i] = Red;
  EXPECT_EQ(ColorsOf(blocks.Pixels()), expected);
}

TEST(Transfer, ColorKeyLeavesOtherBlocksAsTheyAre) {
  // Red and blue; then green and black, with indices that an encoder would not choose.
  const std::array<std::uint64_t, 2> blocks{0x55555500'001FF800, 0xAAAAAAAA'000007E0};
  std::array<std::uint64_t, 2> keyed{};
  const Format* dxt1 = FindFormat(D3DFMT_DXT1);
  const View view{dxt1, reinterpret_cast<std::uint8_t*>(keyed.data()), sizeof keyed, 8, 4};
  Transfer(view, {dxt1, reinterpret_cast<const std::uint8_t*>(blocks.data()), sizeof blocks, 8, 4}, {.colorKey = Red});
  // Index 2 throughout means a mixture of the two end colours. Encoding the block afresh would
  // hardly give these bits, so equality shows that they were copied.
  EXPECT_EQ(keyed[1], blocks[1]);
  EXPECT_THAT(ColorsOf(view.Crop({0, 0, 1, 3})), ElementsAre(0, Blue, Blue));
}

TEST(Transfer, PremultipliedBlocksHoldColourTimesAlpha) {
  Colors source{0x55FF0000};
  const Bitmap block(*FindFormat(D3DFMT_DXT2), 1, 1);
  Transfer(block.Pixels(), ViewOf(source, 1));
  // 0x55 falls between two 5-bit levels, 82 and 90, so the block must reach it by mixing its end
  // colours, such as a third of the way from 0 to 255. Reading through Transfer divides by alpha
  // again and restores 0xFF.
  EXPECT_EQ(DecodeBlock(*block.Pixels().format, block.Pixels().data)[0], 0x55);
  EXPECT_EQ(ColorsOf(block.Pixels()), source);
}

}  // namespace
}  // namespace Sarnel::Headless::Pixels
