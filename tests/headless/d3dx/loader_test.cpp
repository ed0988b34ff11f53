/*
 * Loads image files into textures and copies pixels between memory and surfaces on a headless
 * device. The tests check the format, filtering and exact bytes that result, and the arguments
 * that must be refused. They also fail allocations one by one, and tell copies done by the device
 * from copies through memory.
 */
#include <d3dx9.h>

#include <gmock/gmock.h>

#include "headless/desktop.h"
#include "headless/win32/com.h"
#include "tests/support/allocations.h"
#include "tests/support/image_files.h"
#include "tests/support/loading.h"
#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

using testing::ElementsAre;

constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;
// These equal the D3DX_FILTER constants of the same names. The low part selects the filter, and
// MirrorU is a flag to combine with it.
constexpr std::uint32_t Point = 2, Linear = 3, Box = 5, MirrorU = 0x10000;

class Loader : public testing::Test, public Rig {
protected:
  std::unique_ptr<Direct3DTexture9> texture;
};

TEST_F(Loader, FormatFollowsTheFileThePoolAndTheUsage) {
  // R8G8B8 survives only in the scratch pool, and even there a colour key turns it into A8R8G8B8.
  // A grey file stays L8 until it has to be a render target.
  const struct {
    const char* name;
    Loading how;
    D3DFormat expected;
  } cases[] = {
      {"info24.bmp", {}, D3DFormat::X8R8G8B8},
      {"info24.bmp", {.pool = D3DPool::Scratch}, D3DFormat::R8G8B8},
      {"info24.bmp", {.pool = D3DPool::Scratch, .colorKey = G}, D3DFormat::A8R8G8B8},
      {"info8.bmp", {.pool = D3DPool::Scratch}, D3DFormat::X8R8G8B8},
      {"grey_ramp.bmp", {}, D3DFormat::L8},
      {"grey_ramp.bmp", {.usage = D3DUsage::RenderTarget, .pool = D3DPool::Default}, D3DFormat::X8R8G8B8},
      {"rgb8.png", {.width = 9, .format = D3DFormat::DXT1, .pool = D3DPool::Default}, D3DFormat::DXT1},
      {"runs.hdr", {.usage = D3DUsage::Dynamic, .pool = D3DPool::Default}, D3DFormat::A32B32G32R32F},
      {"rgb8.png", {.usage = D3DUsage::AutoGenMipMap, .pool = D3DPool::Default}, D3DFormat::X8R8G8B8},
  };
  for (const auto& [name, how, expected] : cases) {
    ASSERT_OK(Load(*this, Fixture(name), how, texture)) << name;
    const SurfaceDesc top = LevelOf(*texture)->Description();
    // Usage and pool must come back as requested, whatever happened to the format.
    EXPECT_EQ(std::tuple(top.Format, top.Usage, top.Pool), std::tuple(expected, how.usage, how.pool)) << name;
  }
}

TEST_F(Loader, DefaultFiltersAreTriangleAndBox) {
  const File file = DdsFile(4, 1, DdsArgb, {0, 80, 160, 240});
  ASSERT_OK(Load(*this, file, {.width = 2}, texture));
  // A box over pairs of pixels would give 40 and 200, so 80 and 160 show that another filter did
  // the resizing.
  EXPECT_THAT(ReadPixels(*LevelOf(*texture)), ElementsAre(80, 160));
  ASSERT_OK(Load(*this, file, {.pool = D3DPool::Default}, texture));
  // The means of 0 and 80 and of 160 and 240. ColorsOf does the reading because this texture is in
  // the default pool, which can't be locked directly.
  EXPECT_THAT(ColorsOf(*this, *LevelOf(*texture, 1)), ElementsAre(40, 200));
  ASSERT_OK(Load(*this, file, {.mipFilter = D3DXImageFilter::Point}, texture));
  // Point sampling takes the second pixel of each pair and averages nothing.
  EXPECT_THAT(ReadPixels(*LevelOf(*texture, 1)), ElementsAre(80, 240));
}

TEST_F(Loader, BlocksOfEveryLevelAreCopied) {
  // Two words make one DXT1 block of 8 bytes. The levels 4 by 4, 2 by 2 and 1 by 1 take one block
  // each, so level n starts at word 2n.
  const std::vector<std::uint32_t> blocks{0x12345678, 0xAAAAAAAA, 0x23456789, 0xFFFFFFFF, 0x3456789A, 0x1B1B1B1B};
  ASSERT_OK(Load(*this, DdsFile(4, 4, {4, static_cast<std::uint32_t>(D3DFormat::DXT1)}, blocks, 3), {}, texture));
  for (std::uint32_t level = 0; level < 3; ++level) {
    const auto surface = LevelOf(*texture, level);
    D3DLockedRect locked;
    ASSERT_OK(surface->LockRect(BoundsOf(*surface), D3DLock::ReadOnly, locked));
    // Comparing bytes shows that the blocks were not unpacked and compressed again.
    EXPECT_EQ(std::memcmp(locked.pBits, &blocks[2 * level], 8), 0) << level;
    ASSERT_OK(surface->UnlockRect());
  }
}

TEST_F(Loader, RefusesWhatItCannotMake) {
  const File file = Fixture("rgb8.png");
  for (const Loading& how : {Loading{.usage = D3DUsage::WriteOnly},
                             {.usage = D3DUsage::DoNotClip},
                             {.usage = D3DUsage::Points},
                             {.usage = D3DUsage::Dynamic, .pool = D3DPool::Managed},
                             {.format = D3DFormat::D16},
                             {.filter = D3DXImageFilter::Dither},
                             {.mipFilter = D3DXImageFilter::Dither}}) {
    EXPECT_INVALID(Load(*this, file, how, texture));
  }
  // With a single level there is nothing to filter, so the mip filter that was refused above does
  // no harm.
  EXPECT_OK(Load(*this, file, {.levels = 1, .mipFilter = D3DXImageFilter::Dither}, texture));
  // Cuts 30 bytes off the end, which the loader reports as bad data and not as a bad argument.
  EXPECT_EQ(Load(*this, std::span(file).first(file.size() - 30), {}, texture), InvalidData);
  device.reset();
  EXPECT_INVALID(Load(*this, file, {}, texture));
}

TEST_F(Loader, FailedAllocationIsAStatusAndLeaksNothing) {
  for (const char* name : {"palette8.png", "baseline.jpg", "rle8.bmp", "dxt1.dds"}) {
    const File file = Fixture(name);
    const std::size_t live = LiveAllocationCount();
    // Starts as out of memory only to enter the loop, which goes on until some other status
    // appears.
    HRESULT status = E_OUTOFMEMORY;
    for (std::size_t successes = 0; status == E_OUTOFMEMORY; ++successes) {
      {
        // Both this and the texture end with the inner block, so the texture is released before
        // live allocations are counted.
        const FailingAllocations failing(successes);
        Headless::Reference<IDirect3DTexture9> made;
        // Calls the D3DX function itself, where a failed allocation has to come back as a status
        // and not as an exception.
        status = D3DXCreateTextureFromFileInMemoryEx(
            device->NativeHandle(), file.data(), static_cast<UINT>(file.size()), 0, 0, 0, 0, D3DFMT_UNKNOWN,
            D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, made.Put());
      }
      ASSERT_EQ(LiveAllocationCount(), live) << name;
    }
    EXPECT_EQ(status, D3D_OK) << name;
  }
}

TEST_F(Loader, MemoryCopyChecksItsArguments) {
  const auto surface = MakeSurface(*this, 4, 1);
  const std::uint32_t source[] = {0, 200};
  const auto load = [&](std::uint32_t filter, Rectangle to = {0, 0, 4, 1}, Rectangle from = {0, 0, 2, 1},
                        D3DFormat format = D3DFormat::A8R8G8B8) {
    return D3DX::LoadSurfaceFromMemory(surface.get(), to, source, format, sizeof source, from, filter, 0);
  };
  // Stretching 0 and 200 over four pixels gives 0, 50, 150 and 200. Mirroring blends the outer
  // pixels with themselves, so they keep their values.
  ASSERT_OK(load(Linear | MirrorU));
  for (const std::uint32_t filter : {0u, 6u, 0x102u, 0x800002u}) EXPECT_INVALID(load(filter));
  // One rectangle runs past the width of 4, one starts left of the surface and one is empty.
  for (const Rectangle& to : {Rectangle{1, 0, 4, 1}, {-1, 0, 2, 1}, {0, 0, 0, 1}}) EXPECT_INVALID(load(Point, to));
  for (const Rectangle& from : {Rectangle{-1, 0, 2, 1}, {1, 0, -1, 1}}) EXPECT_INVALID(load(Point, {0, 0, 4, 1}, from));
  for (const D3DFormat format : {D3DFormat::Unknown, D3DFormat::P8, D3DFormat::D16}) {
    EXPECT_INVALID(load(Point, {0, 0, 4, 1}, {0, 0, 2, 1}, format));
  }
  EXPECT_INVALID(
      D3DX::LoadSurfaceFromMemory(surface.get(), {0, 0, 1, 1}, nullptr, D3DFormat::L8, 1, {0, 0, 1, 1}, Point, 0));
  // Still the result of the single good load, so the refused calls wrote nothing.
  EXPECT_THAT(ReadPixels(*surface), ElementsAre(0, 50, 150, 200));
}

// Only a copy through memory checks the filter, so a bad one shows which way a copy went.
TEST_F(Loader, DeviceCopiesWhatNeedsNoConversion) {
  constexpr std::uint32_t Bad = 0x800000;
  // The device copies only between rectangles of equal size, without a colour key, and into the
  // default pool. Linear is no obstacle when nothing is stretched, but Box is. A source in the
  // scratch pool or a target in system memory also sends the copy through memory.
  const struct {
    D3DPool from, to;
    std::uint32_t filter, colorKey;
    int width;
    bool byDevice;
  } cases[] = {
      {D3DPool::Default, D3DPool::Default, Point, 0, 1, true},
      {D3DPool::SystemMemory, D3DPool::Default, Linear, 0, 1, true},
      {D3DPool::Default, D3DPool::Default, Box, 0, 1, false},
      {D3DPool::Default, D3DPool::Default, Point, G, 1, false},
      {D3DPool::Default, D3DPool::Default, Point, 0, 2, false},
      {D3DPool::Scratch, D3DPool::Default, Point, 0, 1, false},
      {D3DPool::Default, D3DPool::SystemMemory, Point, 0, 1, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    const auto from = MakeSurface(*this, 2, 1, row.from), to = MakeSurface(*this, 3, 1, row.to);
    WritePixels(*from, std::array{R, B});
    const auto copy = [&](std::uint32_t filter) {
      return D3DX::LoadSurfaceFromSurface(to.get(), {1, 0, row.width, 1}, from.get(), {1, 0, 1, 1}, filter,
                                          row.colorKey);
    };
    EXPECT_EQ(copy(row.filter | Bad).IsSuccess(), row.byDevice);
    EXPECT_OK(copy(row.filter));
    // Column 1 of the source is B and goes to column 1 of the target. Width 2 repeats it in column
    // 2, and the zeros are pixels that were not touched.
    EXPECT_THAT(ReadPixels(*to), ElementsAre(0, B, row.width == 2 ? B : 0));
  }
}

TEST_F(Loader, CopiesWithinASurfaceWhetherOrNotItCanBeLocked) {
  for (const D3DPool pool : {D3DPool::Managed, D3DPool::Default}) {
    ASSERT_OK(Load(*this, DdsFile(4, 1, DdsArgb, {R, G, B, 1}), {.pool = pool}, texture));
    const auto surface = LevelOf(*texture);
    // Source and target overlap by two pixels. Copying in place from left to right would spread R
    // over the whole row, so the source has to be read before it is overwritten.
    EXPECT_OK(D3DX::LoadSurfaceFromSurface(surface.get(), {1, 0, 3, 1}, surface.get(), {0, 0, 3, 1}, Point, 0));
    EXPECT_THAT(ColorsOf(*this, *surface), ElementsAre(R, R, G, B));
  }
}

TEST_F(Loader, CompressedSurfaceThatCannotBeLockedTakesWholeBlocks) {
  // The full chain has levels of 8 by 4, 4 by 2, 2 by 1 and 1 by 1.
  ASSERT_OK(device->CreateTexture(8, 4, 0, D3DUsage::None, D3DFormat::DXT1, D3DPool::Default, texture));
  const auto fill = [&](std::uint32_t level, const Rectangle& to) {
    return D3DX::LoadSurfaceFromMemory(LevelOf(*texture, level).get(), to, &R, D3DFormat::A8R8G8B8, 4, {0, 0, 1, 1},
                                       Point, 0);
  };
  EXPECT_OK(fill(0, {4, 0, 4, 4}));
  // Smaller than a block, but it covers the whole level and so counts as whole.
  EXPECT_OK(fill(2, {0, 0, 2, 1}));
  // A quarter of a block would need the other pixels read back, which this surface does not allow.
  EXPECT_INVALID(fill(0, {0, 0, 2, 2}));
}

TEST_F(Loader, ReadingFromALostDeviceSaysSo) {
  const auto video = MakeSurface(*this, 1, 1, D3DPool::Default), memory = MakeSurface(*this, 1, 1);
  const Rectangle all{0, 0, 1, 1};
  Headless::LoseDisplay();
  // Reading from video memory fails while the display is lost, but writing to it, as in the next
  // call, still reports success.
  EXPECT_EQ(D3DX::LoadSurfaceFromSurface(memory.get(), all, video.get(), all, Point, 0), HResult::D3DError_DeviceLost);
  EXPECT_OK(D3DX::LoadSurfaceFromSurface(video.get(), all, memory.get(), all, Box, 0));
  Headless::RestoreDisplay();
  // The display is back but the device has not been reset, so it still counts as lost.
  EXPECT_EQ(D3DX::LoadSurfaceFromSurface(memory.get(), all, video.get(), all, Point, 0), HResult::D3DError_DeviceLost);
}

}  // namespace
}  // namespace Sarnel::Testing
