// JPEG, through libjpeg with the pixel orders that libjpeg-turbo adds.

// jpeglib.h needs FILE, and jerror.h needs jpeglib.h.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>

#include "headless/images/formats.h"
#include "headless/images/layout.h"

namespace Sarnel::Headless::Images {
namespace {

/// Any other warning means that libjpeg is about to make pixels up.
constexpr int HarmlessWarnings[] = {JWRN_ADOBE_XFORM, JWRN_EXTRANEOUS_DATA, JWRN_JFIF_MAJOR, JWRN_NOT_SEQUENTIAL};

/// Each scan costs a pass over the image, however few its bytes. Writers make about ten.
constexpr int MaxScans = 256;

/// One pass of libjpeg over a file.
class Decoder {
public:
  Decoder() {
    _jpeg.err = jpeg_std_error(&_errors);
    _jpeg.client_data = this;
    _errors.error_exit = Fail;
    _errors.emit_message = [](j_common_ptr jpeg, int level) {
      if (level < 0 && std::ranges::count(HarmlessWarnings, jpeg->err->msg_code) == 0) Fail(jpeg);
    };
    _progress.progress_monitor = [](j_common_ptr jpeg) {
      if (static_cast<Decoder*>(jpeg->client_data)->_jpeg.input_scan_number > MaxScans) Fail(jpeg);
    };
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() { jpeg_destroy_decompress(&_jpeg); }

  const jpeg_decompress_struct& ReadHeader(Bytes file) {
    CatchJump(_onError, [&] {
      jpeg_create_decompress(&_jpeg);
      _jpeg.progress = &_progress;
      jpeg_mem_src(&_jpeg, file.data(), file.size());
      jpeg_read_header(&_jpeg, TRUE);
    });
    return _jpeg;
  }

  void ReadPixels(const Pixels::View& pixels) {
    CatchJump(_onError, [&] {
      _jpeg.out_color_space = pixels.format->IsArgb() ? JCS_EXT_BGRA : JCS_GRAYSCALE;
      jpeg_start_decompress(&_jpeg);
      for (std::uint32_t y = 0; y < pixels.height; ++y) {
        JSAMPROW row = pixels.At(0, y);
        Require(jpeg_read_scanlines(&_jpeg, &row, 1) == 1);
      }
      jpeg_finish_decompress(&_jpeg);
    });
  }

private:
  [[noreturn]] static void Fail(j_common_ptr jpeg) {
    std::longjmp(static_cast<Decoder*>(jpeg->client_data)->_onError, 1);
  }

  jpeg_decompress_struct _jpeg{};
  jpeg_error_mgr _errors{};
  jpeg_progress_mgr _progress{};
  std::jmp_buf _onError{};
};

}  // namespace

Image OpenJpeg(Reader reader) {
  constexpr std::uint64_t MostPixelsInAByte = 512;  // A block of 64 takes at least a bit.
  const Bytes file = reader.Rest();
  Require(reader.Accept("\xFF\xD8"));
  Decoder decoder;
  const jpeg_decompress_struct& header = decoder.ReadHeader(file);
  Require(header.num_components == 1 || header.num_components == 3);
  Image image =
      Describe(header.num_components == 1 ? D3DFMT_L8 : D3DFMT_R8G8B8, header.image_width, header.image_height);
  Require(PixelCount(image) <= MostPixelsInAByte * file.size());
  image.decoder = [file](const Pixels::View& pixels, std::uint32_t) {
    Decoder again;
    again.ReadHeader(file);
    again.ReadPixels(pixels);
  };
  return image;
}

}  // namespace Sarnel::Headless::Images
