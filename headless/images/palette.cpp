/*
 * Turns palette indices into colours. The constructor converts the entries to A8R8G8B8, and
 * `Format` inspects them to choose the image's format. `Expand` relies on that choice: it either
 * passes the indices through as pixels or looks each one up.
 */
#include "headless/images/palette.h"

#include <algorithm>
#include <cmath>

#include "headless/images/layout.h"
#include "headless/images/reader.h"
#include "headless/pixels/codec.h"
#include "headless/pixels/word.h"

namespace Sarnel::Headless::Images {
namespace {

constexpr std::size_t IndexCount = 256;

/// Whether each entry is the colour that its index has as a pixel of `format`, rounded either way.
bool IsRamp(std::span<const D3DCOLOR> colors, D3DFORMAT format) {
  // A shorter palette is no ramp, so its indices go through `At`, which rejects those without an
  // entry.
  if (colors.size() != IndexCount) return false;
  for (std::size_t i = 0; i < IndexCount; ++i) {
    const auto pixel = static_cast<std::uint8_t>(i);
    Pixels::Rgba exact;
    Pixels::Decode(*Pixels::FindFormat(format), &pixel, {&exact, 1});
    // The tolerance is 0.9 of an 8-bit step. A 3-bit level of 1 is 36.43 out of 255, so 36 and 37
    // both pass but 35 does not.
    const auto isNear = [](float one, float other) { return std::abs(one - other) * 255 < 0.9f; };
    if (!std::ranges::equal(Pixels::FromArgb(colors[i]), exact, isNear)) return false;
  }
  return true;
}

}  // namespace

Palette::Palette(const Pixels::Format& stored, Bytes entries, std::uint32_t first) : _first(first) {
  const std::size_t count = entries.size() / stored.blockBytes;
  Require(count > 0 && first + count <= IndexCount);
  _colors.resize(count);
  ConvertRows({Pixels::FindFormat(D3DFMT_A8R8G8B8), reinterpret_cast<std::uint8_t*>(_colors.data()), 0,
               static_cast<std::uint32_t>(count), 1},
              stored, entries.data(), 0);
}

D3DFORMAT Palette::Format() const {
  for (const D3DFORMAT ramp : {D3DFMT_L8, D3DFMT_R3G3B2}) {
    if (IsRamp(_colors, ramp)) return ramp;
  }
  // Alpha is the top byte, so if the smallest entry reaches 0xFF000000, all are opaque.
  return std::ranges::min(_colors) >= 0xFF000000 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
}

D3DCOLOR Palette::At(std::uint8_t index) const {
  // The subtraction is unsigned: index 3 with `_first` 16 wraps to 4294967283 and fails, so one
  // comparison covers both ends.
  Require(index - _first < _colors.size());
  return _colors[index - _first];
}

void Palette::Expand(const Pixels::View& pixels, Bytes indices) const {
  if (!pixels.format->IsArgb()) return ConvertRows(pixels, *pixels.format, indices.data(), pixels.width);
  Reader reader(indices);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    const Bytes from = reader.Take(pixels.width);
    std::uint8_t* to = pixels.At(0, y);
    for (std::size_t x = 0; x < from.size(); ++x) Pixels::Word<4>::Store(to, x, At(from[x]));
  }
}

}  // namespace Sarnel::Headless::Images
