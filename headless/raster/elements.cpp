/*
 * Decodes vertex elements from their packed layouts into batches of floats. Each row of `Types`
 * pairs an element's size with a `Gather` compiled for one decoder, so the type is looked up once
 * and not for each vertex. Decoders work on one vertex at a time, and `Gather` rearranges their
 * results by fours.
 */
#include "headless/raster/elements.h"

#include <algorithm>
#include <limits>

#include "headless/pixels/codec.h"

namespace Sarnel::Headless::Raster {
namespace {

using Decoder = Float4(const std::uint8_t*);

template <class T>
float Plain(T number) {
  return static_cast<float>(number);
}

// A signed type reaches one step further below zero than above: -32768 / 32767 falls just under -1
// and is clamped.
template <class T>
float Normalized(T number) {
  return std::max(static_cast<float>(number) / std::numeric_limits<T>::max(), -1.0f);
}

template <class T, std::size_t Count, float (*Convert)(T)>
Float4 DecodeArray(const std::uint8_t* bytes) {
  // Components that the element lacks keep these defaults, so a FLOAT2 gives (x, y, 0, 1).
  Float4 value{0, 0, 0, 1};
  for (std::size_t i = 0; i < Count; ++i) value[i] = Convert(Read<T>(bytes + i * sizeof(T)));
  return value;
}

Float4 DecodeColor(const std::uint8_t* bytes) { return std::bit_cast<Float4>(Pixels::FromArgb(Read<D3DCOLOR>(bytes))); }

/// Three fields of ten bits, each moved to the top of its lane.
Word4 SplitTens(const std::uint8_t* bytes) {
  const auto word = Read<std::uint32_t>(bytes);
  // The shifts push out the bits above each field, including the word's top two. Shifting right by
  // 22 then leaves the field alone in its lane.
  return Word4{word << 22, word << 12, word << 2, 0};
}

Float4 DecodeUnsignedTens(const std::uint8_t* bytes) {
  return ToFloat(std::bit_cast<Int4>(SplitTens(bytes) >> 22)) + Float4{0, 0, 0, 1};
}

// The cast to signed comes before the right shift, so the field's top bit is extended: 0x3FF
// becomes -1, and 0x200 becomes -512, whose quotient by 511 is clamped to -1. The unsigned decoder
// shifts first and gets 1023 and 512.
Float4 DecodeNormalizedTens(const std::uint8_t* bytes) {
  return Max(ToFloat(std::bit_cast<Int4>(SplitTens(bytes)) >> 22) / 511, Splat(-1.0f)) + Float4{0, 0, 0, 1};
}

template <Decoder Decode>
void Gather(const std::uint8_t* first, std::size_t stride, std::span<const std::uint32_t> vertices, Batch& values) {
  // The number of vertices should be a multiple of four, since a remainder is not decoded.
  for (std::size_t group = 0; group < vertices.size() / 4; ++group) {
    const auto lane = [&](std::size_t i) { return Decode(first + vertices[group * 4 + i] * stride); };
    // Turns four vertices of x, y, z, w into one group that holds the four x together, then the
    // four y, and so on.
    values[group] = Transpose({lane(0), lane(1), lane(2), lane(3)});
  }
}

template <class T, std::size_t Count, float (*Convert)(T) = Plain<T>>
constexpr ElementType ArrayOf{Count * sizeof(T), Gather<DecodeArray<T, Count, Convert>>};

// Indexed by the declaration type's number, so the order of the rows matters; the assertion below
// checks only how many there are.
constexpr ElementType Types[] = {
    ArrayOf<float, 1>,                               // FLOAT1
    ArrayOf<float, 2>,                               // FLOAT2
    ArrayOf<float, 3>,                               // FLOAT3
    ArrayOf<float, 4>,                               // FLOAT4
    {4, Gather<DecodeColor>},                        // D3DCOLOR
    ArrayOf<std::uint8_t, 4>,                        // UBYTE4
    ArrayOf<std::int16_t, 2>,                        // SHORT2
    ArrayOf<std::int16_t, 4>,                        // SHORT4
    ArrayOf<std::uint8_t, 4, Normalized>,            // UBYTE4N
    ArrayOf<std::int16_t, 2, Normalized>,            // SHORT2N
    ArrayOf<std::int16_t, 4, Normalized>,            // SHORT4N
    ArrayOf<std::uint16_t, 2, Normalized>,           // USHORT2N
    ArrayOf<std::uint16_t, 4, Normalized>,           // USHORT4N
    {4, Gather<DecodeUnsignedTens>},                 // UDEC3
    {4, Gather<DecodeNormalizedTens>},               // DEC3N
    ArrayOf<std::uint16_t, 2, Pixels::HalfToFloat>,  // FLOAT16_2
    ArrayOf<std::uint16_t, 4, Pixels::HalfToFloat>,  // FLOAT16_4
};
static_assert(std::size(Types) == D3DDECLTYPE_UNUSED);

}  // namespace

// The type must be below `D3DDECLTYPE_UNUSED`, as it indexes the table directly.
const ElementType& DescribeElement(BYTE type) { return Types[type]; }

}  // namespace Sarnel::Headless::Raster
