/*
 * Turns the `InvalidImage` that the format readers throw into false or an empty result.
 */
#include "headless/images/image.h"

#include "headless/images/formats.h"

namespace Sarnel::Headless::Images {

bool Image::Decode(const Pixels::View& pixels, std::uint32_t level) const {
  try {
    decoder(pixels, level);
    return true;
  } catch (const InvalidImage&) {
    return false;
  }
}

std::optional<Image> Open(Bytes file) {
  // TGA has no signature to test, so it comes after formats that have one.
  for (const auto open : {OpenBmp, OpenPpm, OpenDds, OpenJpeg, OpenPng, OpenPfm, OpenHdr, OpenTga, OpenDib}) {
    try {
      return open(Reader(file));
    } catch (const InvalidImage&) {
      continue;
    }
  }
  return std::nullopt;
}

}  // namespace Sarnel::Headless::Images
