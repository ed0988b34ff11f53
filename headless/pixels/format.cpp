/*
 * Holds the constant table that tells how each format lays out a pixel or block, and gives two
 * ways into it: the whole table, or one row found by its D3DFORMAT. The table is fixed at compile
 * time, so the spans and pointers handed out stay valid and nobody has to free them.
 */
#include "headless/pixels/format.h"

#include <algorithm>

namespace Sarnel::Headless::Pixels {
namespace {

using enum Encoding;

// An unsigned or floating-point channel, a signed one, and one that is not there.
constexpr Channel U(std::uint8_t bits, std::uint8_t shift = 0) { return {bits, shift, false}; }
// One bit goes to the sign, which halves the number that stands for 1: 8 bits have a Unit of 127
// rather than 255.
constexpr Channel S(std::uint8_t bits, std::uint8_t shift = 0) { return {bits, shift, true}; }
// Fills a gap before a later channel, as in A8L8, where alpha must still come fourth. Trailing
// channels can simply be left out, since they default to no bits.
constexpr Channel None{};

constexpr bool RenderTarget = true;

// Channels stand in the order red, green, blue, alpha, whatever their order in memory, each as its
// width and its distance from the lowest bit: R5G6B5 has red in bits 11 to 15, so pure red is
// 0xF800. Some shifts of the 32-bit float formats pass 63 and would not work on a 64-bit word; the
// codec copies those pixels as bytes. The alpha width of a compressed row decides which layout the
// codec asks squish for.
constexpr Format Formats[] = {
    {D3DFMT_A8R8G8B8, Color, 4, {U(8, 16), U(8, 8), U(8), U(8, 24)}, RenderTarget},
    {D3DFMT_X8R8G8B8, Color, 4, {U(8, 16), U(8, 8), U(8)}, RenderTarget},
    {D3DFMT_R5G6B5, Color, 2, {U(5, 11), U(6, 5), U(5)}, RenderTarget},
    {D3DFMT_R8G8B8, Color, 3, {U(8, 16), U(8, 8), U(8)}},
    {D3DFMT_X1R5G5B5, Color, 2, {U(5, 10), U(5, 5), U(5)}},
    {D3DFMT_A1R5G5B5, Color, 2, {U(5, 10), U(5, 5), U(5), U(1, 15)}},
    {D3DFMT_A4R4G4B4, Color, 2, {U(4, 8), U(4, 4), U(4), U(4, 12)}},
    {D3DFMT_X4R4G4B4, Color, 2, {U(4, 8), U(4, 4), U(4)}},
    {D3DFMT_R3G3B2, Color, 1, {U(3, 5), U(3, 2), U(2)}},
    {D3DFMT_A8R3G3B2, Color, 2, {U(3, 5), U(3, 2), U(2), U(8, 8)}},
    {D3DFMT_A8, Color, 1, {None, None, None, U(8)}},
    {D3DFMT_A8B8G8R8, Color, 4, {U(8), U(8, 8), U(8, 16), U(8, 24)}},
    {D3DFMT_X8B8G8R8, Color, 4, {U(8), U(8, 8), U(8, 16)}},
    {D3DFMT_A2B10G10R10, Color, 4, {U(10), U(10, 10), U(10, 20), U(2, 30)}},
    {D3DFMT_A2R10G10B10, Color, 4, {U(10, 20), U(10, 10), U(10), U(2, 30)}},
    {D3DFMT_G16R16, Color, 4, {U(16), U(16, 16)}},
    {D3DFMT_A16B16G16R16, Color, 8, {U(16), U(16, 16), U(16, 32), U(16, 48)}},

    {D3DFMT_L8, Luminance, 1, {U(8)}},
    {D3DFMT_L16, Luminance, 2, {U(16)}},
    {D3DFMT_A8L8, Luminance, 2, {U(8), None, None, U(8, 8)}},
    {D3DFMT_A4L4, Luminance, 1, {U(4), None, None, U(4, 4)}},

    {D3DFMT_V8U8, Signed, 2, {S(8), S(8, 8)}},
    {D3DFMT_V16U16, Signed, 4, {S(16), S(16, 16)}},
    {D3DFMT_L6V5U5, Signed, 2, {S(5), S(5, 5), U(6, 10)}},
    {D3DFMT_X8L8V8U8, Signed, 4, {S(8), S(8, 8), U(8, 16)}},
    {D3DFMT_Q8W8V8U8, Signed, 4, {S(8), S(8, 8), S(8, 16), S(8, 24)}},
    {D3DFMT_A2W10V10U10, Signed, 4, {S(10), S(10, 10), S(10, 20), U(2, 30)}},
    {D3DFMT_Q16W16V16U16, Signed, 8, {S(16), S(16, 16), S(16, 32), S(16, 48)}},
    {D3DFMT_CxV8U8, Normal, 2, {S(8), S(8, 8)}},

    {D3DFMT_R16F, Float, 2, {U(16)}},
    {D3DFMT_G16R16F, Float, 4, {U(16), U(16, 16)}},
    {D3DFMT_A16B16G16R16F, Float, 8, {U(16), U(16, 16), U(16, 32), U(16, 48)}},
    {D3DFMT_R32F, Float, 4, {U(32)}},
    {D3DFMT_G32R32F, Float, 8, {U(32), U(32, 32)}},
    {D3DFMT_A32B32G32R32F, Float, 16, {U(32), U(32, 32), U(32, 64), U(32, 96)}},

    {D3DFMT_DXT1, Compressed, 8, {U(5), U(6), U(5), U(1)}},
    {D3DFMT_DXT2, Compressed, 16, {U(5), U(6), U(5), U(4)}},
    {D3DFMT_DXT3, Compressed, 16, {U(5), U(6), U(5), U(4)}},
    {D3DFMT_DXT4, Compressed, 16, {U(5), U(6), U(5), U(8)}},
    {D3DFMT_DXT5, Compressed, 16, {U(5), U(6), U(5), U(8)}},

    {D3DFMT_D16, Depth, 2, {U(16)}},
    {D3DFMT_D16_LOCKABLE, Depth, 2, {U(16)}},
    {D3DFMT_D24X8, Depth, 4, {U(24, 8)}},
    {D3DFMT_D24S8, Depth, 4, {U(24, 8), U(8)}},
};

}  // namespace

std::span<const Format> AllFormats() { return Formats; }

const Format* FindFormat(D3DFORMAT id) {
  const Format* found = std::ranges::find(Formats, id, &Format::id);
  return found == std::end(Formats) ? nullptr : found;
}

}  // namespace Sarnel::Headless::Pixels
