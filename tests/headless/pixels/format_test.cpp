/*
 * Checks the pixel codec in both directions. The first test decodes one packed word for each
 * listed format, compares the channels within a small tolerance, and encodes the exact colour back
 * into the same word. The second takes all 65536 half floats to float and back, then probes
 * rounding and overflow.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

#include "headless/pixels/codec.h"

namespace Sarnel::Headless::Pixels {
namespace {

TEST(Formats, PixelsReadAndWriteAsLaidOut) {
  // L6V5U5 shows the signed layout: 0x54BD splits into 21, 5 and -3, which read as 21/63, 5/15 and
  // -3/15.
  const struct {
    D3DFORMAT id;
    std::uint64_t word;
    Rgba color;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 0x33FF6600, {1, 0.4f, 0, 0.2f}},
      {D3DFMT_X8B8G8R8, 0xFF0066FF, {1, 0.4f, 0, 1}},
      {D3DFMT_R5G6B5, 0xFAA0, {1, 1 / 3.0f, 0, 1}},
      {D3DFMT_A1R5G5B5, 0x03E0, {0, 1, 0, 0}},
      {D3DFMT_A8R3G3B2, 0x66E1, {1, 0, 1 / 3.0f, 0.4f}},
      {D3DFMT_A2R10G10B10, 0x7FF00155, {1, 0, 1 / 3.0f, 1 / 3.0f}},
      {D3DFMT_A8, 0x33, {0, 0, 0, 0.2f}},
      {D3DFMT_G16R16, 0x33330000, {0, 0.2f, 1, 1}},
      {D3DFMT_A4L4, 0x63, {0.2f, 0.2f, 0.2f, 0.4f}},
      {D3DFMT_V8U8, 0x7F81, {-1, 1, 1, 1}},
      {D3DFMT_L6V5U5, 0x54BD, {-0.2f, 1 / 3.0f, 1 / 3.0f, 1}},
      {D3DFMT_CxV8U8, 0x007F, {1, 0, 0, 1}},
      {D3DFMT_A16B16G16R16F, 0x3800'0000'C000'3C00, {1, -2, 0, 0.5f}},
      {D3DFMT_G32R32F, 0xBF000000'41200000, {10, -0.5f, 1, 1}},
  };
  for (const auto& [id, word, color] : cases) {
    SCOPED_TRACE(id);
    Rgba read{};
    Decode(*FindFormat(id), reinterpret_cast<const std::uint8_t*>(&word), {&read, 1});
    EXPECT_THAT(read, testing::Pointwise(testing::FloatNear(1e-6f), color));
    // Starts at zero and is compared whole, so bytes written past a narrow pixel would show.
    std::uint64_t written = 0;
    Encode(*FindFormat(id), {&color, 1}, reinterpret_cast<std::uint8_t*>(&written));
    EXPECT_EQ(written, word);
  }
}

TEST(Formats, HalvesRoundTripAndRoundToEven) {
  for (std::uint32_t bits = 0; bits <= 0xFFFF; ++bits) {
    const float value = HalfToFloat(static_cast<std::uint16_t>(bits));
    ASSERT_EQ(std::isnan(value), (bits & 0x7FFF) > 0x7C00);
    ASSERT_TRUE(std::isnan(value) || FloatToHalf(value) == bits) << bits;
  }
  EXPECT_EQ(HalfToFloat(1), 0x1p-24f);
  // Halfway between 0x3C00 and 0x3C01, so the even one wins.
  EXPECT_EQ(FloatToHalf(1 + 0x1p-11f), 0x3C00);
  EXPECT_EQ(FloatToHalf(1 + 0x3p-11f), 0x3C02);
  // The largest half is 65504, and rounding up to infinity starts at 65520.
  EXPECT_EQ(FloatToHalf(65519), 0x7BFF);
  EXPECT_EQ(FloatToHalf(1e30f), 0x7C00);
}

}  // namespace
}  // namespace Sarnel::Headless::Pixels
