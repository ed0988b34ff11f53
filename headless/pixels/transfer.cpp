#include "headless/pixels/transfer.h"

#include <algorithm>
#include <functional>

#include "headless/pixels/bitmap.h"
#include "headless/pixels/kernel.h"
#include "headless/pixels/rows.h"
#include "headless/pixels/shortcuts.h"

namespace Sarnel::Headless::Pixels {
namespace {

using Row = std::vector<Rgba>;

void AddWeighted(Rgba& sum, Rgba color, float weight) {
  for (std::size_t i = 0; i < 4; ++i) sum[i] += color[i] * weight;
}

void ScaleRow(const Kernel& kernel, std::span<const Rgba> source, std::span<Rgba> destination) {
  for (std::size_t x = 0; x < destination.size(); ++x) {
    Rgba sum{};
    for (const Tap& tap : kernel[x]) AddWeighted(sum, source[tap.index], tap.weight);
    destination[x] = sum;
  }
}

/// Keeps the two rows that were asked for last, which are those that the next destination row may share.
class RowCache {
public:
  explicit RowCache(std::size_t width) : _newer{Row(width)}, _older{Row(width)} {}

  template <class Fill>
  const Row& Get(std::uint32_t index, Fill&& fill) {
    if (_newer.index != index) std::swap(_newer, _older);
    if (_newer.index != index) fill(index, _newer.colors);
    _newer.index = index;
    return _newer.colors;
  }

private:
  struct Entry {
    Row colors;
    std::optional<std::uint32_t> index{};
  };

  Entry _newer;
  Entry _older;
};

// One axis is filtered after the other. Rows are scaled where there are fewer of them, before they are blended or
// after, which keeps the cost in proportion to the pixels read and written whatever the two shapes.
void Scale(RowWriter& writer, const RECT& to, RowReader& reader, const RECT& from, const TransferOptions& options) {
  const Kernel across(options.filter, options.mirrorU, Width(from), Width(to));
  const Kernel down(options.filter, options.mirrorV, Height(from), Height(to));
  const bool scalesFirst = Height(from) < Height(to);
  Row blended(Width(scalesFirst ? to : from));
  Row spare(Width(scalesFirst ? from : to));
  RowCache cache(blended.size());
  const auto read = [&](std::uint32_t y, Row& row) {
    reader.Read(y, scalesFirst ? spare : row);
    if (scalesFirst) ScaleRow(across, spare, row);
  };
  for (std::uint32_t y = 0; y < Height(to); ++y) {
    std::ranges::fill(blended, Rgba{});
    for (const Tap tap : down[y]) {
      const Row& row = cache.Get(tap.index, read);
      for (std::size_t x = 0; x < row.size(); ++x) AddWeighted(blended[x], row[x], tap.weight);
    }
    if (!scalesFirst) ScaleRow(across, blended, spare);
    writer.Write(y, scalesFirst ? blended : spare);
  }
}

/// The bits that each channel needs to hold its values without loss; none if nothing is to be dithered.
std::array<int, 4> DitherPrecision(const Format& source, bool keepsSize, const TransferOptions& options) {
  if (!options.dither) return {};
  const bool blends = !keepsSize && options.filter != Filter::None && options.filter != Filter::Point;
  if (blends || source.encoding == Encoding::Float) return {32, 32, 32, 32};
  if (source.IsCompressed()) return {8, 8, 8, 8};
  return {source.ChannelFor(0).bits, source.ChannelFor(1).bits, source.ChannelFor(2).bits, source.ChannelFor(3).bits};
}

void TransferApart(const View& destination, const RECT& to, const ConstView& source, const RECT& from,
                   const TransferOptions& options) {
  const bool startsOnBlock = source.IsBlockAligned({from.left, from.top, 0, 0});
  if (startsOnBlock && destination.IsBlockAligned(to) &&
      TryShortcut(destination.Crop(to), source.Crop(from), options)) {
    return;
  }
  const bool keepsSize = Width(from) == Width(to) && Height(from) == Height(to);
  RowReader reader(source, from, options.colorKey);
  RowWriter writer(destination, to, DitherPrecision(*source.format, keepsSize, options));
  if (!keepsSize) return Scale(writer, to, reader, from, options);
  Row row(Width(to));
  for (std::uint32_t y = 0; y < Height(to); ++y) {
    reader.Read(y, row);
    writer.Write(y, row);
  }
}

/// The bytes from a rectangle's first block to the end of its last.
std::span<const std::uint8_t> Extent(const ConstView& view, const RECT& rect) {
  const ConstView last = view.Crop({rect.right - 1, rect.bottom - 1, rect.right, rect.bottom});
  return {view.Crop(rect).data, last.data + view.format->blockBytes};
}

bool Overlap(std::span<const std::uint8_t> one, std::span<const std::uint8_t> other) {
  const std::less<> before;
  return before(one.data(), other.data() + other.size()) && before(other.data(), one.data() + one.size());
}

}  // namespace

void Transfer(const View& destination, const RECT& destinationRect, const ConstView& source, const RECT& sourceRect,
              const TransferOptions& options) {
  if (!Overlap(Extent(destination, destinationRect), Extent(source, sourceRect))) {
    return TransferApart(destination, destinationRect, source, sourceRect, options);
  }
  const auto side = static_cast<LONG>(source.format->BlockSide());
  const POINT inset{sourceRect.left % side, sourceRect.top % side};
  const RECT blocks{sourceRect.left - inset.x, sourceRect.top - inset.y, sourceRect.right, sourceRect.bottom};
  const Bitmap copy(*source.format, Width(blocks), Height(blocks));
  CopyBlocks(copy.Pixels(), source.Crop(blocks));
  const RECT bounds = copy.Pixels().Bounds();
  TransferApart(destination, destinationRect, copy.Pixels(), {inset.x, inset.y, bounds.right, bounds.bottom}, options);
}

}  // namespace Sarnel::Headless::Pixels
