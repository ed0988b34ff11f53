/*
 * Answers two questions about a draw's state: which vertex element has a given usage, and which
 * rectangle of pixels may be drawn.
 */
#include "headless/raster/state.h"

#include <algorithm>

namespace Sarnel::Headless::Raster {

const D3DVERTEXELEMENT9* State::FindElement(D3DDECLUSAGE usage, std::size_t usageIndex) const {
  for (const D3DVERTEXELEMENT9& element : elements) {
    if (element.Usage == usage && element.UsageIndex == usageIndex) return &element;
  }
  return nullptr;
}

RECT State::DrawableArea() const {
  const RECT area{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                  static_cast<LONG>(viewport.X + viewport.Width), static_cast<LONG>(viewport.Y + viewport.Height)};
  return render[D3DRS_SCISSORTESTENABLE] ? Intersect(area, scissor) : area;
}

// With a viewport from 0 to 100 and a scissor from 200 to 300, left is 200 and right 100, so
// callers must compare the edges first.
RECT Intersect(const RECT& first, const RECT& second) {
  return {std::max(first.left, second.left), std::max(first.top, second.top), std::min(first.right, second.right),
          std::min(first.bottom, second.bottom)};
}

}  // namespace Sarnel::Headless::Raster
