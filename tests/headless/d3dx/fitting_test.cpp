/*
 * Checks the two decisions made before a texture is created, from tables and without a device.
 * FitShape turns a requested size and level count into one that the capabilities allow.
 * WantedFormat settles what the image and the request call for, and NearestFormat then picks the
 * closest format that a predicate accepts.
 */
#include "headless/d3dx/fitting.h"

#include <d3dx9.h>

#include <gmock/gmock.h>

namespace Sarnel::Headless::D3dx {
namespace {

using Pixels::FindFormat;

TEST(Fitting, ShapeFollowsTheRequestAndThenTheDevice) {
  constexpr DWORD Mips = D3DPTEXTURECAPS_MIPMAP;
  constexpr DWORD Pow2 = Mips | D3DPTEXTURECAPS_POW2;
  constexpr DWORD Conditional = Pow2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
  constexpr DWORD Square = Mips | D3DPTEXTURECAPS_SQUAREONLY;
  // Takes the image's own size without rounding to a power of two, which D3DX_DEFAULT does.
  constexpr UINT Own = D3DX_DEFAULT_NONPOW2;
  // The image is 100 by 60, so defaults round to 128 by 64 with 8 levels. Too large a request is
  // cut to the maximum, and 9 levels for 7 by 3 become the 3 that exist. The conditional
  // capability admits odd sizes only with one level and no compression. DXT5 rounds 13 by 1 up to
  // whole blocks, 16 by 4. An aspect limit of 8 raises the height to 100 / 8, rounded up to 13.
  const struct {
    TextureShape asked;
    DWORD caps;
    TextureShape expected;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    DWORD aspectRatio = 0;
  } cases[] = {
      {{D3DX_DEFAULT, 0, 0}, Mips, {128, 64, 8}},
      {{Own, Own, D3DX_DEFAULT}, Mips, {100, 60, 7}},
      {{7, 3, 2}, Mips, {7, 3, 2}},
      {{7, 3, 9}, Mips, {7, 3, 3}},
      {{0xFFFFFFF0, 9999, 0}, Pow2, {512, 256, 10}},
      {{Own, Own, 0}, 0, {100, 60, 1}},
      {{Own, Own, 1}, Pow2, {128, 64, 1}},
      {{Own, Own, 1}, Conditional, {100, 60, 1}},
      {{Own, Own, 2}, Conditional, {128, 64, 2}},
      {{Own, Own, 1}, Conditional, {128, 64, 1}, D3DFMT_DXT1},
      {{Own, Own, 1}, Square, {100, 100, 1}},
      {{400, 2, 1}, Square, {256, 256, 1}},
      {{13, 1, 0}, Mips, {16, 4, 5}, D3DFMT_DXT5},
      {{Own, 1, 1}, Mips, {100, 13, 1}, D3DFMT_A8R8G8B8, 8},
      {{1, Own, 1}, Pow2, {8, 64, 1}, D3DFMT_A8R8G8B8, 8},
  };
  for (const auto& row : cases) {
    // Zeroed, so a capability that a row does not name is absent; an aspect ratio of 0 sets no
    // limit.
    D3DCAPS9 caps{};
    caps.TextureCaps = row.caps;
    caps.MaxTextureWidth = 512;
    caps.MaxTextureHeight = 256;
    caps.MaxTextureAspectRatio = row.aspectRatio;
    EXPECT_EQ(FitShape(row.asked, {.width = 100, .height = 60}, *FindFormat(row.format), caps), row.expected)
        << "row " << &row - cases;
  }
}

TEST(Fitting, FormatIsTheNearestThatTheDeviceHas) {
  constexpr bool Keyed = true;
  // A colour key needs alpha to mark transparent pixels, so an unspecified format gains it, while
  // an explicit request such as R5G6B5 stands. The kind of data weighs more than the layout: R32F
  // goes to G16R16F and not to G16R16, and V8U8 stays signed.
  const struct {
    D3DFORMAT image;
    D3DFORMAT asked;
    bool isKeyed;
    D3DFORMAT expected;
    std::vector<D3DFORMAT> supported{};  ///< Empty for all.
  } cases[] = {
      {D3DFMT_X8B8G8R8, D3DFMT_UNKNOWN, false, D3DFMT_X8B8G8R8},
      {D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, Keyed, D3DFMT_A8R8G8B8},
      {D3DFMT_X1R5G5B5, D3DFMT_UNKNOWN, Keyed, D3DFMT_A1R5G5B5},
      {D3DFMT_R3G3B2, D3DFMT_UNKNOWN, Keyed, D3DFMT_A8R3G3B2},
      {D3DFMT_L8, D3DFMT_UNKNOWN, Keyed, D3DFMT_A8L8},
      {D3DFMT_R16F, D3DFMT_UNKNOWN, Keyed, D3DFMT_A16B16G16R16F},
      {D3DFMT_DXT1, D3DFMT_UNKNOWN, Keyed, D3DFMT_DXT1},
      {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, Keyed, D3DFMT_R5G6B5},
      {D3DFMT_L8, D3DFMT_P8, false, D3DFMT_X8R8G8B8},
      {D3DFMT_A8L8, D3DFMT_P8, false, D3DFMT_A8R8G8B8},
      {D3DFMT_L8, D3DFMT_A8P8, false, D3DFMT_A8R8G8B8},
      {D3DFMT_L8, D3DFMT_UNKNOWN, false, D3DFMT_X8R8G8B8, {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}},
      {D3DFMT_L8, D3DFMT_DXT5, false, D3DFMT_A8R8G8B8, {D3DFMT_DXT4, D3DFMT_A8L8, D3DFMT_A8R8G8B8}},
      {D3DFMT_V8U8, D3DFMT_UNKNOWN, false, D3DFMT_Q8W8V8U8, {D3DFMT_X8R8G8B8, D3DFMT_Q8W8V8U8}},
      {D3DFMT_R32F, D3DFMT_UNKNOWN, false, D3DFMT_G16R16F, {D3DFMT_G16R16, D3DFMT_G16R16F}},
      {D3DFMT_L16, D3DFMT_UNKNOWN, false, D3DFMT_UNKNOWN, {D3DFMT_D16}},
  };
  for (const auto& row : cases) {
    const auto wanted = WantedFormat(row.asked, {.format = FindFormat(row.image)}, D3DPOOL_MANAGED, row.isKeyed);
    const Pixels::Format* nearest = NearestFormat(
        wanted, [&](D3DFORMAT format) { return row.supported.empty() || std::ranges::count(row.supported, format); });
    // No usable format gives null, as for L16 when only a depth format is on offer.
    EXPECT_EQ(nearest ? nearest->id : D3DFMT_UNKNOWN, row.expected) << "row " << &row - cases;
  }
}

}  // namespace
}  // namespace Sarnel::Headless::D3dx
