#pragma once

#include <vector>

#include "headless/pixels/codec.h"
#include "headless/pixels/view.h"

// A rectangle of any format as rows of floating-point colour. Rows are counted from the rectangle's top.

namespace Sarnel::Headless::Pixels {

class RowReader {
public:
  /// Pixels of the colour `colorKey`, unless it is 0, are read as transparent black.
  RowReader(const ConstView& view, const RECT& rect, D3DCOLOR colorKey);

  void Read(std::uint32_t row, std::span<Rgba> colors);

private:
  void ReadBlocks(std::uint32_t y, std::span<Rgba> colors);

  ConstView _view;
  std::uint32_t _left;
  std::uint32_t _top;
  std::optional<Rgba> _key;
  std::vector<DecodedBlock> _blocks;  ///< The row of blocks that was read last.
  std::optional<std::uint32_t> _blockRow;
};

class RowWriter {
public:
  /// `ditherSpread` is the width, for each channel, of the range from which the dither's offsets come.
  RowWriter(const View& view, const RECT& rect, const Rgba& ditherSpread);

  /// Takes every row once, from the top down, and may change `colors`.
  void Write(std::uint32_t row, std::span<Rgba> colors);

private:
  void Dither(std::uint32_t y, std::span<Rgba> colors) const;
  void WriteBlocks(std::uint32_t y, std::span<const Rgba> colors);

  View _view;
  std::uint32_t _left;
  std::uint32_t _top;
  std::uint32_t _bottom;
  bool _cutsBlocks;
  Rgba _ditherSpread;
  std::vector<DecodedBlock> _blocks;  ///< The row of blocks that is being gathered.
};

}  // namespace Sarnel::Headless::Pixels
