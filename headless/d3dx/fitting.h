#pragma once

#include <functional>

#include "headless/images/image.h"

// From what the caller asks for and what the file holds to a texture that the device can make.

namespace Sarnel::Headless::D3dx {

struct TextureShape {
  UINT width = 0;
  UINT height = 0;
  UINT levels = 0;

  bool operator==(const TextureShape&) const = default;
};

/// Gives `asked` values in place of 0 and the defaults, and then fits it to the device.
TextureShape FitShape(const TextureShape& asked, const Images::Image& image, const Pixels::Format& format,
                      const D3DCAPS9& caps);

/// The format that `asked` stands for, whether or not the device has it. `needsAlpha` counts only when the choice
/// is left to the loader.
Pixels::Format WantedFormat(D3DFORMAT asked, const Images::Image& image, D3DPOOL pool, bool needsAlpha);

/// `wanted` if it is supported, or else the smallest supported format among those that lose least of it. Null if
/// there is none.
const Pixels::Format* NearestFormat(const Pixels::Format& wanted, const std::function<bool(D3DFORMAT)>& isSupported);

}  // namespace Sarnel::Headless::D3dx
