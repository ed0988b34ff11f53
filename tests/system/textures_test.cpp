/*
 * Loads textures from image files held in memory or in fixtures, and surfaces from memory or other
 * surfaces, then reads the pixels back to compare them. The tests cover size and format defaults,
 * mip levels, colour keys, pools and failures. Each test loads into the fixture's one `texture`,
 * which a further load replaces.
 */
#include <gmock/gmock.h>

#include "tests/support/image_files.h"
#include "tests/support/loading.h"
#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

using testing::Each;
using testing::ElementsAre;

constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;
constexpr auto Point = static_cast<std::uint32_t>(D3DXImageFilter::Point);

/// Under Wine a keyed pixel keeps its colour, so here only its alpha is looked at.
const auto IsTransparent = testing::Lt(0x01000000u);

class Textures : public testing::Test, public Rig {
protected:
  std::unique_ptr<Direct3DTexture9> texture;
};

TEST_F(Textures, FilesOfOnePictureLoadAlike) {
  // The fixed format puts alpha into the comparison too, and the sizes keep the picture's 45
  // pixels from being rounded up to powers of two.
  const Loading ownSize{.width = D3DX::Default_NonPow2, .height = D3DX::Default_NonPow2, .format = D3DFormat::A8R8G8B8};
  ASSERT_OK(Load(*this, Fixture("info24.bmp"), ownSize, texture));
  const auto pixels = ReadPixels(*LevelOf(*texture));
  ASSERT_EQ(pixels.size(), 45u);
  EXPECT_EQ(pixels[0], 0xFF00A4ECu);
  for (const char* name : {"rgb8.png", "rgb.tga", "info24.dib"}) {
    ASSERT_OK(Load(*this, Fixture(name), ownSize, texture)) << name;
    EXPECT_EQ(ReadPixels(*LevelOf(*texture)), pixels) << name;
  }
}

TEST_F(Textures, DefaultsGivePowersOfTwoAndAWholeChain) {
  ASSERT_OK(Load(*this, Fixture("baseline.jpg"), {}, texture));
  const SurfaceDesc top = LevelOf(*texture)->Description();
  EXPECT_EQ(std::tuple(top.Width, top.Height, top.Format), std::tuple(16u, 8u, D3DFormat::X8R8G8B8));
  // Widths halve from 16 through 8, 4 and 2, so level 4 is the last of a whole chain.
  EXPECT_EQ(LevelOf(*texture, 4)->Description().Width, 1u);
}

TEST_F(Textures, FileKeepsItsOwnLevelsAndTheRestAreMade) {
  // Eight red texels fill the 4x2 level and two green ones the 2x1 level. Green in the 1x1 level
  // shows that it was made from the file's last level, not from the red top.
  ASSERT_OK(Load(*this, DdsFile(4, 2, DdsArgb, {R, R, R, R, R, R, R, R, G, G}, 2), {}, texture));
  EXPECT_THAT(ReadPixels(*LevelOf(*texture, 0)), Each(R));
  EXPECT_THAT(ReadPixels(*LevelOf(*texture, 1)), ElementsAre(G, G));
  EXPECT_THAT(ReadPixels(*LevelOf(*texture, 2)), ElementsAre(G));
}

TEST_F(Textures, ColorKeyMakesItsColourTransparent) {
  // The key is compared with its alpha: opaque green matches, half-transparent green stays.
  ASSERT_OK(Load(*this, DdsFile(4, 1, DdsArgb, {R, G, 0x8000FF00, B}), {.colorKey = G}, texture));
  EXPECT_THAT(ReadPixels(*LevelOf(*texture)), ElementsAre(R, IsTransparent, 0x8000FF00, B));
}

TEST_F(Textures, DefaultPoolIsFilledToo) {
  ASSERT_OK(Load(*this, DdsFile(2, 1, DdsArgb, {R, B}), {.usage = D3DUsage::RenderTarget, .pool = D3DPool::Default},
                 texture));
  EXPECT_EQ(LevelOf(*texture)->Description().Pool, D3DPool::Default);
  EXPECT_THAT(ColorsOf(*this, *LevelOf(*texture)), ElementsAre(R, B));
}

TEST_F(Textures, FailureLeavesNoTexture) {
  // A first load that succeeds fills `texture`, so the check below shows that a failed load
  // empties it.
  ASSERT_OK(Load(*this, Fixture("rgb8.png"), {}, texture));
  EXPECT_EQ(Load(*this, FileOf("This is no image of any kind."), {}, texture), InvalidData);
  EXPECT_FALSE(texture);
  EXPECT_INVALID(Load(*this, {}, {}, texture));
}

TEST_F(Textures, SurfaceRectanglesAreConvertedAndScaled) {
  const auto surface = MakeSurface(*this, 4, 2);
  WritePixels(*surface, std::vector<std::uint32_t>(8, 7));
  const std::uint16_t source[2][4] = {{}, {0, 0xF800, 0x001F, 0}};
  // Rectangles are x, y, width and height. {1, 1, 2, 1} takes 0xF800 and 0x001F from the second
  // row, which become R and B at x = 2 and 3; the sevens around them must survive.
  ASSERT_OK(D3DX::LoadSurfaceFromMemory(surface.get(), {2, 0, 2, 1}, source, D3DFormat::R5G6B5, sizeof source[0],
                                        {1, 1, 2, 1}, D3DX::Default, 0));
  EXPECT_THAT(ReadPixels(*surface), ElementsAre(7, 7, R, B, 7, 7, 7, 7));

  const auto other = MakeSurface(*this, 4, 1);
  // Two pixels stretch over four, so R, B becomes R, R, B, B, and the key then clears the alpha of
  // both blues.
  ASSERT_OK(D3DX::LoadSurfaceFromSurface(other.get(), {0, 0, 4, 1}, surface.get(), {2, 0, 2, 1}, Point, B));
  EXPECT_THAT(ReadPixels(*other), ElementsAre(R, R, IsTransparent, IsTransparent));
  EXPECT_INVALID(D3DX::LoadSurfaceFromSurface(nullptr, {0, 0, 1, 1}, surface.get(), {0, 0, 1, 1}, Point, 0));
  EXPECT_INVALID(D3DX::LoadSurfaceFromSurface(other.get(), {0, 0, 1, 1}, nullptr, {0, 0, 1, 1}, Point, 0));
}

}  // namespace
}  // namespace Sarnel::Testing
