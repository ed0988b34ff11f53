// Loading a photograph as a texture against merely decoding it, and surface copies against memcpy.

// jpeglib.h needs FILE.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <malloc.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "bench/measure.h"
#include "tests/support/loading.h"

namespace Sarnel::Bench {
namespace {

using namespace Testing;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t Side = 2048;
constexpr double PixelCount = Side * Side;
// Four bytes for a pixel, and a third more for the smaller mip levels, as 1 + 1/4 + 1/16 + ...
// comes to 4/3. That is about 22.4 million bytes.
constexpr double TextureBytes = PixelCount * 4 * 4 / 3;

/// Red, green and blue: broad shapes, fine detail and a little grain.
Bytes Photograph() {
  Bytes rgb(Side * Side * 3);
  std::minstd_rand grain;
  // `i` counts bytes, so i / 3 is the pixel. Byte 6148 is channel 1 of pixel 2049, which lies at x
  // = 1, y = 1.
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const auto channel = static_cast<float>(i % 3);
    const auto x = static_cast<float>(i / 3 % Side);
    const auto y = static_cast<float>(i / 3 / Side);
    const float shapes = 70 * std::sin(x / 170 + channel) * std::cos(y / 230 - channel);
    const float detail = 30 * std::sin(x / 9 + 4 * std::sin(y / 31));
    // The waves add at most 100 either way and the grain 0 to 8, so the sum stays within about 20
    // to 228 and needs no clamping. Larger amplitudes would, because converting a float that
    // doesn't fit a byte is undefined. The generator has its default seed, so each call makes the
    // same picture.
    rgb[i] = static_cast<std::uint8_t>(120 + shapes + detail + static_cast<float>(grain() % 9));
  }
  return rgb;
}

const Bytes& PngFile() {
  // Encoded at the first call and kept for the rest of the run. The benchmarks ask for the file
  // before they call Measure, so the encoding is not timed.
  static const Bytes file = [] {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = Side;
    image.format = PNG_FORMAT_RGB;
    // The macro gives an upper bound. The write replaces `size` with the bytes really used, and
    // the vector is then cut to it.
    Bytes bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
    std::size_t size = bytes.size();
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, Photograph().data(), 0, nullptr)) std::abort();
    bytes.resize(size);
    return bytes;
  }();
  return file;
}

const Bytes& JpegFile() {
  static const Bytes file = [] {
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    Bytes rgb = Photograph();
    // The compressed file must fit here. libjpeg moves to a larger buffer of its own when the
    // given one fills up, whereas only `bytes` is returned.
    Bytes bytes(rgb.size());
    std::uint8_t* data = bytes.data();
    unsigned long size = bytes.size();
    jpeg_mem_dest(&jpeg, &data, &size);
    jpeg.image_width = jpeg.image_height = Side;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    // The order matters: the defaults depend on the input colour space set just above, and they
    // include a quality, which would replace one that was set earlier.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 85, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    // The library advances next_scanline with each row it takes, and `row` has to keep step with
    // it.
    for (JSAMPROW row = rgb.data(); jpeg.next_scanline < Side; row += Side * 3) jpeg_write_scanlines(&jpeg, &row, 1);
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    bytes.resize(size);
    return bytes;
  }();
  return file;
}

// The bare decodes make the file's own red, green and blue, in memory that is already in use.

void BarePng(benchmark::State& state) {
  const Bytes& file = PngFile();
  Bytes rgb(Side * Side * 3);
  Measure(state, PixelCount, [&] {
    // The decoder's state is made and destroyed in every pass, so its setup counts as part of a
    // decode, as it must when a texture is loaded.
    png_struct* png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_info* info = png_create_info_struct(png);
    const std::uint8_t* next = file.data();
    png_set_read_fn(png, &next, [](png_struct* reading, png_byte* bytes, std::size_t count) {
      // A lambda passed as a C callback can't capture, so it reaches `next` through the I/O
      // pointer. The exchange yields the old position and moves it on: a first request for 8 bytes
      // copies bytes 0 to 7 and leaves `next` at 8.
      auto& position = *static_cast<const std::uint8_t**>(png_get_io_ptr(reading));
      std::memcpy(bytes, std::exchange(position, position + count), count);
    });
    png_read_info(png, info);
    // One call for a row is enough because PngFile writes no interlaced image, which would take
    // several passes over the rows.
    for (std::size_t y = 0; y < Side; ++y) png_read_row(png, &rgb[y * Side * 3], nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
  });
}
BENCHMARK(BarePng);

void BareJpeg(benchmark::State& state) {
  const Bytes& file = JpegFile();
  Bytes rgb(Side * Side * 3);
  Measure(state, PixelCount, [&] {
    jpeg_decompress_struct jpeg;
    jpeg_error_mgr errors;
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&jpeg);
    // The source only points into `file`, which has to outlive the decoding. The header must be
    // read before decompression can start, as it supplies the size and the tables.
    jpeg_mem_src(&jpeg, file.data(), file.size());
    jpeg_read_header(&jpeg, TRUE);
    jpeg_start_decompress(&jpeg);
    for (JSAMPROW row = rgb.data(); jpeg.output_scanline < Side; row += Side * 3) jpeg_read_scanlines(&jpeg, &row, 1);
    jpeg_destroy_decompress(&jpeg);
  });
}
BENCHMARK(BareJpeg);

/// A figure from the kernel's account of this process, in bytes.
double ProcessMemory(std::string_view name) {
  std::ifstream status("/proc/self/status");
  double kilobytes = 0;
  // Reads the account word by word until the name turns up, with its colon, and takes the number
  // behind it. A name that isn't there gives 0.
  for (std::string word; status >> word;) {
    if (word == name) status >> kilobytes;
  }
  return kilobytes * 1024;
}

/// How far resident memory rises during `work`. It counts what the C libraries take, too.
template <class Work>
double PeakMemory(Work&& work) {
  // Hands free heap pages back to the kernel. Otherwise `work` could reuse pages that are still
  // resident, and its rise would look too small.
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // Resets the peak.
  // Has to follow the reset above. That stream is a temporary, closed at the end of its statement,
  // so the kernel has the request before this figure is read.
  const double before = ProcessMemory("VmRSS:");
  work();
  return ProcessMemory("VmHWM:") - before;
}

void Texture(benchmark::State& state, const Bytes& file, D3DPool pool, std::uint32_t colorKey) {
  const Rig rig;
  const auto load = [&] {
    std::unique_ptr<Direct3DTexture9> texture;
    Require(Load(rig, file, {.pool = pool, .colorKey = colorKey}, texture));
  };
  // Taken before Measure warms anything up. A peak of 1 would mean that loading took just as much
  // memory as the finished texture with all its mip levels.
  state.counters["peak"] = PeakMemory(load) / TextureBytes;
  Measure(state, PixelCount, load);
}
BENCHMARK_CAPTURE(Texture, PngManaged, PngFile(), D3DPool::Managed, 0);
BENCHMARK_CAPTURE(Texture, PngDefault, PngFile(), D3DPool::Default, 0);
// The key is opaque green, which no pixel of the photograph matches, since its red stays near 20
// or above. A key of 0 in the other cases turns keying off.
BENCHMARK_CAPTURE(Texture, PngKeyed, PngFile(), D3DPool::Default, 0xFF00FF00);
BENCHMARK_CAPTURE(Texture, JpegManaged, JpegFile(), D3DPool::Managed, 0);
BENCHMARK_CAPTURE(Texture, JpegDefault, JpegFile(), D3DPool::Default, 0);

void Memcpy(benchmark::State& state) {
  const Bytes source(Side * Side * 4, 1);
  Bytes destination(source.size());
  // Each pixel is read once and written once, hence the factor of 2. Copy counts the same way, so
  // the time for an item can be compared with this one.
  Measure(state, 2 * PixelCount, [&] {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
  });
}
BENCHMARK(Memcpy);

/// An item is a pixel read or written.
/// An item is a pixel read or written.
void Copy(benchmark::State& state, std::uint32_t fromWidth, std::uint32_t fromHeight, std::uint32_t toWidth,
          std::uint32_t toHeight) {
  const Rig rig;
  const Bytes source(std::size_t{fromWidth} * fromHeight * 4, 1);
  const Rectangle from{0, 0, static_cast<int>(fromWidth), static_cast<int>(fromHeight)};
  const auto surface = MakeSurface(rig, toWidth, toHeight);
  // For 250 by 250 into 256 by 256 that is 62,500 + 65,536 = 128,036 items. The sum is made in 32
  // bits, which the sizes below stay far under.
  Measure(state, fromWidth * fromHeight + toWidth * toHeight, [&] {
    Require(D3DX::LoadSurfaceFromMemory(surface.get(), BoundsOf(*surface), source.data(), D3DFormat::A8R8G8B8,
                                        fromWidth * 4, from, D3DX::Default, 0));
  });
}
BENCHMARK_CAPTURE(Copy, SameSize, Side, Side, Side, Side);
BENCHMARK_CAPTURE(Copy, Small, 250, 250, 256, 256);
BENCHMARK_CAPTURE(Copy, Large, 2000, 2000, 2048, 2048);
BENCHMARK_CAPTURE(Copy, Shrink, 2048, 2048, 3, 3);
BENCHMARK_CAPTURE(Copy, Enlarge, 3, 3, 2048, 2048);
// Source and target have 65,536 pixels each, but one axis shrinks 256-fold while the other grows
// as much. The next case swaps the two.
BENCHMARK_CAPTURE(Copy, TallToWide, 16, 4096, 4096, 16);
BENCHMARK_CAPTURE(Copy, WideToTall, 4096, 16, 16, 4096);

}  // namespace
}  // namespace Sarnel::Bench
