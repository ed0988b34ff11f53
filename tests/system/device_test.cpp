/*
 * Checks the rules of the Direct3D 9 objects from a caller's side: results, sizes, locking and
 * lifetimes. One test asks the library itself; the others share a fixture that brings a device
 * with a tiny back buffer and places for a texture, a surface and a locked rectangle. Typically a
 * test creates a resource through the device, sets a valid call beside one that must be refused,
 * and reads back what is left.
 */
#include <gmock/gmock.h>

#include "tests/support/rig.h"
#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

using testing::Each;
using testing::ElementsAre;

TEST(Adapter, DescribesItself) {
  Direct3DLibrary9 library;
  ASSERT_GE(library.GetAdapterCount(), 1u);
  D3DAdapterIdentifier identifier;
  ASSERT_OK(library.GetAdapterIdentifier(0, identifier));
  EXPECT_FALSE(identifier.AdapterName.empty() || identifier.DriverName.empty());

  // Mode indices run from 0 to the count less one, so the last must work and the count itself must
  // be refused.
  const std::uint32_t modeCount = library.GetAdapterModeCount(0, D3DFormat::X8R8G8B8);
  DisplayMode mode;
  ASSERT_OK(library.EnumAdapterModes(0, D3DFormat::X8R8G8B8, modeCount - 1, mode));
  EXPECT_GE(mode.Width, 640u);
  EXPECT_EQ(mode.Format, D3DFormat::X8R8G8B8);
  EXPECT_INVALID(library.EnumAdapterModes(0, D3DFormat::X8R8G8B8, modeCount, mode));
  EXPECT_EQ(library.GetAdapterModeCount(0, D3DFormat::DXT1), 0u);

  D3DCaps caps;
  ASSERT_OK(library.GetDeviceCaps(0, caps));
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  EXPECT_GE(caps.MaxDrawPrimitive, 0xFFFFu);
  EXPECT_EQ(caps.TextureCaps & D3DTextureCaps::MIPMAP, D3DTextureCaps::MIPMAP);
  EXPECT_INVALID(library.GetDeviceCaps(99, caps));
}

// GoogleTest builds a new fixture for each test, so a test may dispose or reset the device without
// touching the next one. The members are destroyed before the Rig base, so their resources go
// first. The back buffer is 4 by 3, or 12 pixels when read back row by row.
class Device : public testing::Test, public Rig {
protected:
  Device() : Rig(4, 3) {}

  std::unique_ptr<Direct3DTexture9> texture;
  std::unique_ptr<Direct3DSurface9> surface;
  D3DLockedRect locked;
};

TEST_F(Device, ClearsWithinTheRectangleAndTheScissor) {
  constexpr std::uint32_t O = 0xFF102030, A = 0x80FF0000, B = 0x0000FF7F;
  ASSERT_OK(device->Clear(std::nullopt, D3DClearFlags::Target | D3DClearFlags::ZBuffer, O, 1, 0));
  // Set while the test is still off, this must not cut the next clear, which runs past the right
  // edge and fills columns 1 to 3 of row 0. Once the test is on, the clear of row 1 is left with
  // column 2 alone.
  ASSERT_OK(device->SetScissorRect({2, 0, 1, 3}));
  ASSERT_OK(device->Clear(Rectangle{1, 0, 30, 1}, D3DClearFlags::Target, A, 1, 0));
  ASSERT_OK(device->SetRenderState(D3DRenderState::SCISSORTESTENABLE, true));
  ASSERT_OK(device->Clear(Rectangle{0, 1, 4, 1}, D3DClearFlags::Target, B, 1, 0));
  EXPECT_THAT(ReadBackBuffer(), ElementsAre(O, A, A, A, O, O, B, O, O, O, O, O));
  EXPECT_OK(device->Present(std::nullopt, std::nullopt, nullptr));

  ASSERT_OK(device->SetDepthStencilSurface(nullptr));
  EXPECT_INVALID(device->Clear(std::nullopt, D3DClearFlags::ZBuffer, 0, 1, 0));
  EXPECT_EQ(device->GetDepthStencilSurface(surface), HResult::D3DError_NotFound);
}

TEST_F(Device, ScenesDoNotNest) {
  EXPECT_INVALID(device->EndScene());
  EXPECT_OK(device->BeginScene());
  EXPECT_INVALID(device->BeginScene());
  EXPECT_OK(device->EndScene());
}

TEST_F(Device, TextureLevelsHalveAndOutliveEverythingElse) {
  // Zero levels asks for the full chain: 16x4, 8x2, 4x1, 2x1 and 1x1. Levels 0 to 4 exist, and a
  // side that has reached 1 stays there.
  ASSERT_OK(device->CreateTexture(16, 4, 0, D3DUsage::None, D3DFormat::A8R8G8B8, D3DPool::Managed, texture));
  EXPECT_INVALID(texture->GetSurfaceLevel(5, surface));
  EXPECT_EQ(BoundsOf(*LevelOf(*texture, 4)), (Rectangle{0, 0, 1, 1}));
  ASSERT_OK(device->SetTexture(0, texture.get()));
  surface = LevelOf(*texture, 2);
  EXPECT_EQ(BoundsOf(*surface), (Rectangle{0, 0, 4, 1}));
  EXPECT_EQ(surface->Description().Pool, D3DPool::Managed);
  EXPECT_EQ(surface->Description().Type, D3DResourceType::Surface);

  // From here the surface alone must keep its pixels alive, though its texture was even bound to
  // the device.
  library.Dispose();
  device->Dispose();
  texture->Dispose();
  WritePixels(*surface, std::vector<std::uint32_t>{1, 2, 3, 4});
  EXPECT_THAT(ReadPixels(*surface), ElementsAre(1, 2, 3, 4));
}

TEST_F(Device, SurfacesLockOnceAndNotBesideADeviceContext) {
  ASSERT_OK(device->CreateOffscreenPlainSurface(3, 2, D3DFormat::X8R8G8B8, D3DPool::SystemMemory, surface));
  EXPECT_THAT(ReadPixels(*surface), Each(0u));
  // The pointer is to the corner of the locked rectangle, not of the surface. Pixel (1, 1) in rows
  // of 3 is number 1 * 3 + 1 = 4, where the last check finds the 7.
  ASSERT_OK(surface->LockRect({1, 1, 2, 1}, {}, locked));
  *static_cast<std::uint32_t*>(locked.pBits) = 7;
  EXPECT_INVALID(surface->LockRect({0, 0, 1, 1}, {}, locked));
  void* context = nullptr;
  EXPECT_INVALID(surface->GetDC(context));
  EXPECT_OK(surface->UnlockRect());
  EXPECT_INVALID(surface->UnlockRect());

  ASSERT_OK(surface->GetDC(context));
  EXPECT_INVALID(surface->LockRect({0, 0, 1, 1}, {}, locked));
  // A handle that the surface did not give out is refused, and the context stays out, so the real
  // release still succeeds.
  EXPECT_INVALID(surface->ReleaseDC(&locked));
  EXPECT_OK(surface->ReleaseDC(context));
  EXPECT_THAT(ReadPixels(*surface), ElementsAre(0, 0, 0, 0, 7, 0));
}

TEST_F(Device, CompressedSurfacesLockByTheBlock) {
  ASSERT_OK(device->CreateOffscreenPlainSurface(16, 8, D3DFormat::DXT1, D3DPool::Default, surface));
  ASSERT_OK(surface->LockRect(BoundsOf(*surface), {}, locked));
  // DXT1 packs 4 by 4 pixels into 8 bytes, so a row of blocks takes 16 / 4 * 8 = 32.
  EXPECT_EQ(locked.Pitch, 32);
  const auto* start = static_cast<std::byte*>(locked.pBits);
  ASSERT_OK(surface->UnlockRect());
  ASSERT_OK(surface->LockRect({8, 4, 4, 4}, {}, locked));
  // Pixel (8, 4) begins block column 2 of block row 1. The pointers come from two locks, so the
  // memory must not move between them.
  EXPECT_EQ(static_cast<std::byte*>(locked.pBits) - start, 32 + 2 * 8);
  ASSERT_OK(surface->UnlockRect());
  EXPECT_INVALID(surface->LockRect({2, 0, 4, 4}, {}, locked));
}

TEST_F(Device, OnlySomeOfTheDefaultPoolIsLockable) {
  for (const bool isLockable : {false, true}) {
    const HResult expected = isLockable ? HResult() : HResult::D3DError_InvalidCall;
    const D3DUsage usage = isLockable ? D3DUsage::Dynamic : D3DUsage::None;
    ASSERT_OK(device->CreateTexture(4, 4, 1, usage, D3DFormat::A8R8G8B8, D3DPool::Default, texture));
    ASSERT_OK(device->CreateRenderTarget(4, 4, D3DFormat::X8R8G8B8, D3DMultisampleType::None, 0, isLockable, surface));
    for (const auto& each : {LevelOf(*texture), std::move(surface)}) {
      EXPECT_EQ(each->LockRect({0, 0, 4, 4}, {}, locked), expected);
      // The result is ignored, since after a refused lock there is nothing to unlock and this call
      // fails too.
      each->UnlockRect();
    }
  }
}

TEST_F(Device, BuffersKeepWhatIsWritten) {
  const std::uint16_t values[] = {10, 11, 12, 13};
  const auto check = [](auto buffer) {
    void* data = nullptr;
    // Offset and length are in bytes. At 2 bytes to a value, offset 4 is the third value, 12.
    ASSERT_OK(buffer->Lock(4, 4, data, D3DLockFlags::ReadOnly));
    EXPECT_EQ(*static_cast<std::uint16_t*>(data), 12);
    EXPECT_OK(buffer->Unlock());
  };
  check(MakeVertexBuffer(std::as_bytes(std::span(values))));
  check(MakeIndexBuffer(std::as_bytes(std::span(values)), D3DFormat::INDEX16));
}

TEST_F(Device, ShadersGiveBackTheirTokens) {
  // ps_2_0; mov oC0, c0
  const std::vector<std::uint32_t> tokens{0xFFFF0200, 0x02000001, 0x800F0800, 0xA0E40000, 0x0000FFFF};
  std::unique_ptr<Direct3DPixelShader9> shader;
  ASSERT_OK(device->CreatePixelShader(tokens.data(), shader));
  // The size comes in bytes: five tokens make the 20 passed below. Comparing whole vectors also
  // catches a wrong size.
  std::vector<std::uint32_t> copy(shader->GetFunctionSize() / 4);
  EXPECT_OK(shader->GetFunction(copy.data(), 20));
  EXPECT_EQ(copy, tokens);
  std::unique_ptr<Direct3DVertexShader9> wrongKind;
  EXPECT_INVALID(device->CreateVertexShader(tokens.data(), wrongKind));
}

TEST_F(Device, AnAdditionalSwapChainTakesItsWindowsSize) {
  const auto other = OpenWindow(200, 120);
  std::unique_ptr<Direct3DSwapChain9> chain;
  ASSERT_OK(device->CreateAdditionalSwapChain(
      {.SwapEffect = D3DSwapEffect::Copy, .DeviceWindow = other.get(), .Windowed = true}, chain));
  ASSERT_OK(chain->GetBackBuffer(0, surface));
  EXPECT_EQ(BoundsOf(*surface), (Rectangle{0, 0, 200, 120}));
  EXPECT_OK(chain->Present(Rectangle{0, 0, 10, 10}, Rectangle{5, 5, 20, 20}, nullptr));
  // The device does not count the additional chain among its own, so index 1 is refused.
  EXPECT_EQ(device->GetNumberOfSwapChains(), 1u);
  EXPECT_INVALID(device->GetSwapChain(1, chain));
}

TEST_F(Device, ResetWaitsForTheDefaultPoolAndKeepsTheManagedOne) {
  ASSERT_OK(device->CreateTexture(1, 1, 1, D3DUsage::None, D3DFormat::A8R8G8B8, D3DPool::Managed, texture));
  WritePixels(*LevelOf(*texture), std::vector<std::uint32_t>{0x12345678});
  ASSERT_OK(device->CreateRenderTarget(8, 8, D3DFormat::A8R8G8B8, D3DMultisampleType::None, 0, 0, surface));
  ASSERT_OK(device->SetRenderState(D3DRenderState::SCISSORTESTENABLE, true));

  parameters.BackBufferWidth = 6;
  // The render target in the default pool is still alive, so this fails and leaves the device
  // waiting for a reset that succeeds. The managed texture is no obstacle.
  EXPECT_INVALID(device->Reset(parameters));
  EXPECT_EQ(device->TestCooperativeLevel(), HResult::D3DError_DeviceNotReset);
  surface.reset();
  ASSERT_OK(device->Reset(parameters));
  EXPECT_OK(device->TestCooperativeLevel());

  // The scissor test is off again.
  ASSERT_OK(device->SetScissorRect({0, 0, 1, 1}));
  // Were the test still on, the 1 by 1 scissor would leave 17 of the 18 pixels uncleared.
  ASSERT_OK(device->Clear(std::nullopt, D3DClearFlags::Target, 0xFF00FF00, 1, 0));
  EXPECT_EQ(ReadBackBuffer(), std::vector<std::uint32_t>(6 * 3, 0xFF00FF00));
  EXPECT_THAT(ReadPixels(*LevelOf(*texture)), ElementsAre(0x12345678));
}

TEST_F(Device, ShowCursorGivesThePreviousVisibility) {
  ASSERT_OK(device->CreateOffscreenPlainSurface(32, 31, D3DFormat::A8R8G8B8, D3DPool::Scratch, surface));
  EXPECT_INVALID(device->SetCursorProperties(0, 0, surface.get()));
  ASSERT_OK(device->CreateOffscreenPlainSurface(32, 32, D3DFormat::A8R8G8B8, D3DPool::Scratch, surface));
  ASSERT_OK(device->SetCursorProperties(0, 0, surface.get()));
  // Each call answers with the state before it: hidden at the start, then shown, then hidden.
  EXPECT_EQ(device->ShowCursor(true).Value(), 0);
  EXPECT_EQ(device->ShowCursor(false).Value(), 1);
  EXPECT_EQ(device->ShowCursor(false).Value(), 0);
}

}  // namespace
}  // namespace Sarnel::Testing
