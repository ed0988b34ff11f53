#pragma once

#include "headless/images/reader.h"

// Each of these reads a header and checks it against the bytes that remain, or throws `InvalidImage`. None takes
// memory for pixels.

namespace Sarnel::Headless::Images {

Image OpenBmp(Reader reader);
Image OpenDds(Reader reader);
Image OpenDib(Reader reader);
Image OpenHdr(Reader reader);
Image OpenJpeg(Reader reader);
Image OpenPfm(Reader reader);
Image OpenPng(Reader reader);
Image OpenPpm(Reader reader);
Image OpenTga(Reader reader);

}  // namespace Sarnel::Headless::Images
