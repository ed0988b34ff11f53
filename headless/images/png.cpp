// PNG, through libpng. Samples are taken as they stand: gamma and colour profiles are not applied.

#include <png.h>

#include <new>

#include "headless/images/formats.h"
#include "headless/images/layout.h"
#include "headless/images/palette.h"

namespace Sarnel::Headless::Images {
namespace {

/// One pass of libpng over a file.
class Decoder {
public:
  // Reads up to the start of the pixel data, which is where `ReadPixels` carries on. A decoder
  // therefore yields its pixels once.
  explicit Decoder(Bytes file) : _rest(file) {
    // libpng gives no info struct for a null read struct, so this test covers both. Running out of
    // memory is not `InvalidImage`, so `Open` does not go on to the next format.
    if (!_state.info) throw std::bad_alloc();
    CatchJump(_onError, [this] {
      png_set_read_fn(_state.png, this, ReadBytes);
      png_set_keep_unknown_chunks(_state.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);  // All that hold no pixels.
      png_read_info(_state.png, _state.info);
    });
  }

  std::uint32_t Width() const { return png_get_image_width(_state.png, _state.info); }
  std::uint32_t Height() const { return png_get_image_height(_state.png, _state.info); }
  // Until `ReadPixels` changes the layout, this is the row as the file packs it: 10 pixels of 1
  // bit take 2 bytes.
  std::uint64_t StoredRowBytes() const { return png_get_rowbytes(_state.png, _state.info); }

  std::optional<Palette> ReadPalette() const {
    if (ColorType() != PNG_COLOR_TYPE_PALETTE) return std::nullopt;
    png_color* colors = nullptr;
    png_byte* alphas = nullptr;
    int colorCount = 0;
    int alphaCount = 0;
    png_get_PLTE(_state.png, _state.info, &colors, &colorCount);
    png_get_tRNS(_state.png, _state.info, &alphas, &alphaCount, nullptr);
    std::vector<std::uint8_t> entries;
    for (int i = 0; i < colorCount; ++i) {
      // tRNS may be shorter than the palette or absent, and the entries it leaves out are opaque.
      const std::uint8_t alpha = i < alphaCount ? alphas[i] : 0xFF;
      entries.insert(entries.end(), {colors[i].red, colors[i].green, colors[i].blue, alpha});
    }
    return Palette(*Pixels::FindFormat(D3DFMT_A8B8G8R8), entries);
  }

  /// The nearest format to that of a file without a palette.
  D3DFORMAT Format() const {
    const bool isGrey = (ColorType() & PNG_COLOR_MASK_COLOR) == 0;
    const bool hasAlpha =
        (ColorType() & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(_state.png, _state.info, PNG_INFO_tRNS) != 0;
    // Only plain grey has a 16-bit format of its own here; grey with alpha widens to four
    // channels.
    if (png_get_bit_depth(_state.png, _state.info) == 16) return isGrey && !hasAlpha ? D3DFMT_L16 : D3DFMT_A16B16G16R16;
    if (isGrey) return hasAlpha ? D3DFMT_A8L8 : D3DFMT_L8;
    return hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
  }

  /// Of a file with a palette, reads one byte for each index.
  void ReadPixels(const Pixels::View& pixels) {
    CatchJump(_onError, [&] {
      // The transformations and the interlace handling must be requested before
      // `png_read_update_info`, which settles the row layout.
      RequestFormat(*pixels.format);
      const int passes = png_set_interlace_handling(_state.png);
      png_read_update_info(_state.png, _state.info);
      // libpng writes this many bytes to each row without knowing the view, so a mismatch must
      // stop here.
      Require(png_get_rowbytes(_state.png, _state.info) == pixels.format->RowBytes(pixels.width));
      // An interlaced file takes seven passes, each adding pixels to what the earlier ones left,
      // so every pass must get the same rows.
      for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < pixels.height; ++y) png_read_row(_state.png, pixels.At(0, y), nullptr);
      }
      png_read_end(_state.png, nullptr);
    });
  }

private:
  // A member of its own, so that libpng's structs are freed even when the constructor of `Decoder`
  // throws.
  struct State {
    explicit State(std::jmp_buf& onError)
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &onError, Fail, [](png_struct*, const char*) {})),
          info(png_create_info_struct(png)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { png_destroy_read_struct(&png, &info, nullptr); }

    png_struct* png;
    png_info* info;
  };

  [[noreturn]] static void Fail(png_struct* png, const char*) {
    std::longjmp(*static_cast<std::jmp_buf*>(png_get_error_ptr(png)), 1);
  }

  static void ReadBytes(png_struct* png, png_byte* bytes, std::size_t count) {
    Bytes& rest = static_cast<Decoder*>(png_get_io_ptr(png))->_rest;
    // libpng expects the full count or an error. `png_error` ends in `Fail`, which jumps away, so
    // the copy below is not reached.
    if (count > rest.size()) png_error(png, "The file is cut short");
    std::copy_n(rest.data(), count, bytes);
    rest = rest.subspan(count);
  }

  int ColorType() const { return png_get_color_type(_state.png, _state.info); }

  void RequestFormat(const Pixels::Format& format) const {
    // Packing spreads indices of 1, 2 or 4 bits to a byte each without scaling them, so they still
    // fit the palette.
    if (ColorType() == PNG_COLOR_TYPE_PALETTE) return png_set_packing(_state.png);
    // Scales grey below 8 bits up to 8, and turns tRNS into alpha.
    png_set_expand(_state.png);
    // PNG stores 16-bit samples with the high byte first; 8-bit samples are unaffected.
    png_set_swap(_state.png);
    if (format.encoding == Pixels::Encoding::Luminance) return;
    png_set_gray_to_rgb(_state.png);
    // Adds an opaque fourth sample where there is no alpha. At 8 bits only the low byte of the
    // filler is used.
    png_set_filler(_state.png, 0xFFFF, PNG_FILLER_AFTER);
    if (format.IsArgb()) png_set_bgr(_state.png);
  }

  // `_onError` must precede `_state`, whose constructor hands it to libpng.
  Bytes _rest;
  std::jmp_buf _onError{};
  State _state{_onError};
};

}  // namespace

Image OpenPng(Reader reader) {
  constexpr std::uint64_t BestDeflateRatio = 1032;
  const Bytes file = reader.Rest();
  Require(reader.Accept("\x89PNG"));
  const Decoder header(file);
  const std::optional<Palette> palette = header.ReadPalette();
  Image image = Describe(palette ? palette->Format() : header.Format(), header.Width(), header.Height());
  // Deflate cannot shrink data further than this ratio, so a file of 1000 bytes that claims over
  // 1,032,000 is rejected before its pixels are allocated.
  Require(header.StoredRowBytes() * image.height <= BestDeflateRatio * file.size());
  image.decoder = [=](const Pixels::View& pixels, std::uint32_t) {
    if (!palette) return Decoder(file).ReadPixels(pixels);
    // Made outside the calls that `CatchJump` guards, so it is still freed when libpng fails.
    std::vector<std::uint8_t> indices(std::size_t{pixels.width} * pixels.height);
    Decoder(file).ReadPixels(
        {Pixels::FindFormat(D3DFMT_L8), indices.data(), pixels.width, pixels.width, pixels.height});
    palette->Expand(pixels, indices);
  };
  return image;
}

}  // namespace Sarnel::Headless::Images
