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

/// The distance between neighbouring values of a channel once decoded; 1 for a channel that is not there.
float Step(const Format& format, std::size_t i) {
  if (format.encoding == Encoding::Float) return 0;
  return 1 / (format.IsCompressed() ? 255 : std::max(format.ChannelFor(i).Unit(), 1.0f));
}

/// The dither makes up only the precision that is lost. So it leaves alone any value that the destination holds
/// exactly, even after the source has rounded it.
Rgba DitherSpread(const Format& destination, const Format& source, bool keepsSize, const TransferOptions& options) {
  const bool blends = !keepsSize && options.filter != Filter::None && options.filter != Filter::Point;
  Rgba spread{};
  for (std::size_t i = 0; i < 4 && options.dither; ++i) {
    spread[i] = std::max(Step(destination, i) - (blends ? 0 : Step(source, i)), 0.0f);
  }
  return spread;
}

void TransferApart(const View& destination, const RECT& to, const ConstView& source, RECT from,
                   const TransferOptions& options) {
  if (options.filter == Filter::None) {
    from.right = from.left + static_cast<LONG>(std::min(Width(from), Width(to)));
    from.bottom = from.top + static_cast<LONG>(std::min(Height(from), Height(to)));
  }
  const bool startsOnBlock = source.IsBlockAligned({from.left, from.top, 0, 0});
  if (startsOnBlock && destination.IsBlockAligned(to) &&
      TryShortcut(destination.Crop(to), source.Crop(from), options)) {
    return;
  }
  const bool keepsSize = Width(from) == Width(to) && Height(from) == Height(to);
  RowReader reader(source, from, options.colorKey);
  RowWriter writer(destination, to, DitherSpread(*destination.format, *source.format, keepsSize, options));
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
