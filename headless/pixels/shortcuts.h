#pragma once

#include "headless/pixels/transfer.h"

namespace Sarnel::Headless::Pixels {

/// Copies the blocks that cover `destination` from a source of the same format, which does not overlap it.
void CopyBlocks(const View& destination, const ConstView& source);

/// Does a transfer in whole numbers if it is one of the common kinds: a plain copy, keyed blocks, 8-bit channels into
/// 32-bit ARGB, or 8-bit channels halved. Otherwise returns false. The views do not overlap.
bool TryShortcut(const View& destination, const ConstView& source, const TransferOptions& options);

}  // namespace Sarnel::Headless::Pixels
