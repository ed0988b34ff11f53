// What needs the desktop's controls, and the rules that Wine is more lenient about than the platform.

#include <gmock/gmock.h>

#include "headless/desktop.h"
#include "tests/support/rig.h"
#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

using testing::Each;
using testing::ElementsAre;
using enum D3DFormat;

// Alpha is FF throughout because presented pixels are compared with their alpha.
constexpr std::uint32_t Black = 0xFF000000, A = 0xFF0000AA, B = 0xFF00BB00, C = 0xFFCC0000, D = 0xFFDDDDDD;

class HeadlessDevice : public testing::Test, public Rig {
protected:
  // The back buffer is 2 by 2 and the screen window 4 by 2, so a plain Present doubles the width.
  HeadlessDevice() : Rig(2, 2) {}

  HResult Clear(std::uint32_t color) { return device->Clear(std::nullopt, D3DClearFlags::Target, color, 1, 0); }
  // Names the screen window explicitly, so the picture goes there whatever window the device was
  // created with.
  HResult Present() { return device->Present(std::nullopt, std::nullopt, screen.Handle()); }

  Headless::Window screen{4, 2};
  std::unique_ptr<Direct3DTexture9> texture;
  std::unique_ptr<Direct3DSurface9> surface;
  std::unique_ptr<Direct3DVertexBuffer9> vertices;
  D3DLockedRect locked;
};

TEST_F(HeadlessDevice, PresentStretchesOneRectangleOverTheOther) {
  // D is stored with an alpha of zero, yet the rows below expect it on the screen with FF.
  WritePixels(*BackBuffer(), std::vector{A, B, C, D & 0x00FFFFFF});
  const struct {
    std::optional<Rectangle> source, destination;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {{}, {}, {A, A, B, B, C, C, D, D}},
      {Rectangle{1, 0, 1, 1}, Rectangle{1, 1, 2, 1}, {Black, Black, Black, Black, Black, B, B, Black}},
      {{}, Rectangle{3, -1, 2, 2}, {Black, Black, Black, C, Black, Black, Black, Black}},
      {{}, Rectangle{-2'000'000'000, 0, 2'000'000'004, 2}, {B, B, B, B, D, D, D, D}},
  };
  for (const auto& [source, destination, expected] : cases) {
    // Gives every row a fresh picture: the second expects black where the first had painted.
    screen.Resize(4, 2);
    ASSERT_OK(device->Present(source, destination, screen.Handle()));
    EXPECT_EQ(screen.Presented().pixels, expected);
  }
  // A source 3 wide exceeds the back buffer's 2.
  EXPECT_INVALID(device->Present(Rectangle{0, 0, 3, 1}, std::nullopt, nullptr));
  EXPECT_INVALID(device->Present(std::nullopt, std::nullopt, reinterpret_cast<void*>(0xDEAD)));
  // Presenting between BeginScene and EndScene is refused, even with arguments that worked above.
  ASSERT_OK(device->BeginScene());
  EXPECT_INVALID(Present());
}

TEST_F(HeadlessDevice, AFlippingChainRotatesItsPictures) {
  parameters.SwapEffect = D3DSwapEffect::Flip;
  // Two back buffers and the front one make a ring of three pictures.
  parameters.BackBufferCount = 2;
  ASSERT_OK(device->Reset(parameters));
  for (const std::uint32_t color : {A, B, C}) {
    ASSERT_OK(Clear(color));
    ASSERT_OK(Present());
    EXPECT_THAT(screen.Presented().pixels, Each(color));
  }
  // After three presents the front shows C and the pictures behind it are A and then B, so the
  // next one to draw on is the oldest, A.
  EXPECT_THAT(ReadBackBuffer(), Each(A));
}

TEST_F(HeadlessDevice, IsLostAndComesBack) {
  // Buffers in the default pool have to be released before a Reset; this one is there to block it.
  ASSERT_OK(device->CreateVertexBuffer(16, D3DUsage::Dynamic, D3DFVF::None, D3DPool::Default, vertices));
  ASSERT_OK(device->SetStreamSource(0, vertices.get(), 0, 16));

  Headless::LoseDisplay();
  EXPECT_EQ(Present(), HResult::D3DError_DeviceLost);
  EXPECT_EQ(device->TestCooperativeLevel(), HResult::D3DError_DeviceLost);
  // While the display is gone, even a Reset can't help.
  EXPECT_EQ(device->Reset(parameters), HResult::D3DError_DeviceLost);
  Headless::RestoreDisplay();
  // The display's return does not revive the device. Present goes on failing, and only
  // TestCooperativeLevel tells that a Reset may now be tried.
  EXPECT_EQ(Present(), HResult::D3DError_DeviceLost);
  EXPECT_EQ(device->TestCooperativeLevel(), HResult::D3DError_DeviceNotReset);

  // Refused because the test still holds the vertex buffer.
  EXPECT_INVALID(device->Reset(parameters));
  vertices.reset();  // Being bound does not count.
  // A held back buffer blocks the Reset in the same way.
  surface = BackBuffer();
  EXPECT_INVALID(device->Reset(parameters));
  surface.reset();

  // Replaces all the parameters. The back buffer's width and height become zero, which means the
  // size of the window's client area, here 4 by 2.
  parameters = {.BackBufferFormat = R5G6B5,
                .SwapEffect = D3DSwapEffect::Discard,
                .DeviceWindow = screen.Handle(),
                .Windowed = true};
  ASSERT_OK(device->Reset(parameters));
  EXPECT_EQ(BoundsOf(*BackBuffer()), (Rectangle{0, 0, 4, 2}));
  ASSERT_OK(Clear(0xFFFF8000));
  // With no window given, the picture goes to DeviceWindow, which is now the screen.
  ASSERT_OK(device->Present(std::nullopt, std::nullopt, nullptr));
  EXPECT_THAT(screen.Presented().pixels, Each(0xFFFF8200));  // 128 is 32 of 63, which shows as 130.
}

TEST_F(HeadlessDevice, FullScreenTakesAModeOfTheAdapter) {
  parameters.Windowed = false;
  // The rig's 2 by 2 is no display mode. The refusal leaves the device usable, as the next line
  // checks.
  EXPECT_INVALID(device->Reset(parameters));
  EXPECT_OK(device->TestCooperativeLevel());
  parameters.BackBufferWidth = 640;
  parameters.BackBufferHeight = 480;
  ASSERT_OK(device->Reset(parameters));
  // Going full screen resizes the window to the mode and moves its client area to the desktop's
  // origin.
  EXPECT_EQ(WinApi::GetWindowClientRect(window.get()), (Rectangle{0, 0, 640, 480}));
  EXPECT_EQ(WinApi::ClientToScreen(window.get(), {}), Point{});
}

TEST_F(HeadlessDevice, VideoMemoryRunsOutAndComesBackWithTheLastHold) {
  const std::uint32_t atFirst = device->GetAvailableTextureMem();
  ASSERT_OK(device->CreateTexture(4096, 4096, 1, D3DUsage::None, A32B32G32R32F, D3DPool::Default, texture));
  // A32B32G32R32F takes 16 bytes a texel, so this one level is 268,435,456 bytes.
  EXPECT_EQ(atFirst - device->GetAvailableTextureMem(), 4096u * 4096 * 16);
  ASSERT_OK(device->SetTexture(15, texture.get()));
  // Zero levels asks for the full mip chain, about a third more than the first texture. The failed
  // call also empties texture, so the binding at sampler 15 is then the last hold on the old one.
  EXPECT_EQ(device->CreateTexture(4096, 4096, 0, D3DUsage::None, A32B32G32R32F, D3DPool::Default, texture),
            HResult::D3DError_OutOfVideoMemory);
  // Still less than at first, since the bound texture keeps its memory until it is unbound.
  EXPECT_LT(device->GetAvailableTextureMem(), atFirst);
  ASSERT_OK(device->SetTexture(15, nullptr));
  EXPECT_EQ(device->GetAvailableTextureMem(), atFirst);
}

TEST_F(HeadlessDevice, ClearWritesDepthWithinTheViewport) {
  ASSERT_OK(device->CreateRenderTarget(200, 200, X8R8G8B8, D3DMultisampleType::None, 0, 0, surface));
  ASSERT_OK(device->SetRenderTarget(0, surface.get()));
  // Reusing surface drops the test's hold on the render target, which stays alive because the
  // device has it bound.
  ASSERT_OK(device->CreateDepthStencilSurface(200, 200, D16_LOCKABLE, D3DMultisampleType::None, 0, false, surface));
  ASSERT_OK(device->SetDepthStencilSurface(surface.get()));
  device->DebugViewport();
  // D16_LOCKABLE has no stencil bits, so asking to clear them is an error and not ignored.
  EXPECT_INVALID(device->Clear(std::nullopt, D3DClearFlags::ZBuffer | D3DClearFlags::Stencil, 0, 1, 0));
  ASSERT_OK(device->Clear(std::nullopt, D3DClearFlags::ZBuffer, 0, 0.2f, 0));
  // The two pixels lie on either side of the viewport's left edge, with x = 99 outside and x = 100
  // inside.
  ASSERT_OK(surface->LockRect({99, 100, 2, 1}, D3DLock::ReadOnly, locked));
  const auto* depths = static_cast<std::uint16_t*>(locked.pBits);
  // 0.2 * 65535 is 13107, or 0x3333. The pixel outside keeps its 0.
  EXPECT_THAT(std::vector(depths, depths + 2), ElementsAre(0, 0x3333));
}

TEST_F(HeadlessDevice, TheCursorShowsOnTheDesktop) {
  ASSERT_OK(device->CreateOffscreenPlainSurface(2, 1, A8R8G8B8, D3DPool::Scratch, surface));
  WritePixels(*surface, std::vector{A, B});
  ASSERT_OK(device->SetCursorProperties(1, 0, surface.get()));
  // The position may be negative and is expected back unclamped.
  device->SetCursorPosition(-5, 7);
  device->ShowCursor(true);
  const Headless::Cursor cursor = Headless::CurrentCursor();
  EXPECT_TRUE(cursor.isVisible && cursor.x == -5 && cursor.y == 7 && cursor.hotSpotX == 1);
  EXPECT_THAT(cursor.image.pixels, ElementsAre(A, B));
}

TEST_F(HeadlessDevice, RefusesResourcesThatBreakTheRules) {
  using enum D3DUsage;
  using enum D3DPool;
  // Each row breaks a rule of its own. A 4 by 4 texture has at most 3 levels (4, 2, 1), so 4 is
  // too many; a DXT1 width of 6 is not a multiple of the block's 4; AutoGenMipMap does not go with
  // 2 levels.
  const struct {
    std::uint32_t width, height, levels;
    D3DUsage usage;
    D3DFormat format;
    D3DPool pool;
  } textures[] = {
      {0, 4, 1, None, A8R8G8B8, Managed},
      {4, 0xFFFFFFFF, 1, None, A8R8G8B8, Managed},
      {4, 4, 4, None, A8R8G8B8, Managed},
      {6, 4, 1, None, DXT1, Managed},
      {4, 4, 1, None, P8, Managed},
      {4, 4, 1, None, D16, Default},
      {4, 4, 1, Dynamic, A8R8G8B8, Managed},
      {4, 4, 1, RenderTarget, A8R8G8B8, Managed},
      {4, 4, 1, RenderTarget, DXT5, Default},
      {4, 4, 1, WriteOnly, A8R8G8B8, Default},
      {4, 4, 2, AutoGenMipMap, A8R8G8B8, Default},
      {4, 4, 1, AutoGenMipMap, A8R8G8B8, SystemMemory},
      {4, 4, 1, None, A8R8G8B8, D3DPool{4}},
  };
  for (const auto& row : textures) {
    // The row number goes into the failure message, as the rows have no names.
    EXPECT_INVALID(device->CreateTexture(row.width, row.height, row.levels, row.usage, row.format, row.pool, texture))
        << &row - textures;
  }
  EXPECT_INVALID(device->CreateOffscreenPlainSurface(4, 4, A8R8G8B8, Managed, surface));
  EXPECT_EQ(device->CreateRenderTarget(4, 4, A8R8G8B8, D3DMultisampleType::x4, 0, 0, surface),
            HResult::D3DError_NotAvailable);
  EXPECT_INVALID(device->CreateVertexBuffer(0, None, D3DFVF::None, Managed, vertices));
  EXPECT_INVALID(device->CreateVertexBuffer(16, None, D3DFVF::None, Scratch, vertices));
  // Only failure is demanded, since the exact status for such a size is left open.
  EXPECT_TRUE(device->CreateVertexBuffer(0xFFFFFFFF, None, D3DFVF::None, SystemMemory, vertices).IsFailed());

  // 12 for the position, 8 for two weights, 4 for indices, 4 for a colour and 8 for a texture coordinate.
  const D3DFVF fvf = D3DFVF::XYZB3 | D3DFVF::LastBetaUBYTE4 | D3DFVF::Diffuse | D3DFVF::Tex1;
  // The parts add up to 36 bytes, and a buffer with a vertex format has to hold at least one
  // vertex.
  EXPECT_INVALID(device->CreateVertexBuffer(35, None, fvf, Managed, vertices));
  EXPECT_OK(device->CreateVertexBuffer(36, None, fvf, Managed, vertices));
}

TEST_F(HeadlessDevice, RefusesMalformedDeclarations) {
  using enum D3DDeclUsage;
  constexpr D3DDeclType Float = D3DDeclType::Float1;
  // Four bytes long, so the element at offset 0 ends where most of the second elements begin.
  const D3DVertexElement seconds[] = {
      {4, Float, Position},
      {6, Float, Normal},
      {4, D3DDeclType::Unused, Normal},
      {4, Float, D3DDeclUsage{14}},
      {4, Float, TextCoord, 16},
      {16, 4, Float, D3DDeclMethod::Default, Normal, 0},
      {0, 4, Float, D3DDeclMethod::CrossUV, Normal, 0},
  };
  std::unique_ptr<Direct3DVertexDeclaration9> declaration;
  for (const D3DVertexElement& second : seconds) {
    // The first element is valid and the list is closed properly, which leaves the second as the
    // only reason to refuse: a repeated usage, an offset that is not a multiple of 4, an unused
    // type, a usage past the last one, a usage index above 15, a stream above 15, or a tessellator
    // method.
    const D3DVertexElement elements[] = {{0, Float, Position}, second, D3DVertexElement::End};
    EXPECT_INVALID(device->CreateVertexDeclaration(elements, declaration)) << &second - seconds;
  }
}

TEST_F(HeadlessDevice, RefusesLocksOutsideTheResourceOrItsUsage) {
  ASSERT_OK(device->CreateOffscreenPlainSurface(5, 2, R8G8B8, D3DPool::SystemMemory, surface));
  // The rectangles are empty, left of the surface, one pixel too wide, so tall that top plus
  // height overflows, and of negative width.
  for (const Rectangle rect : {Rectangle{}, {-1, 0, 2, 1}, {0, 0, 6, 1}, {0, 1, 1, INT32_MAX}, {2, 0, -1, 1}}) {
    EXPECT_INVALID(surface->LockRect(rect, {}, locked));
  }
  EXPECT_INVALID(surface->LockRect({0, 0, 5, 2}, D3DLock::Discard, locked));
  ASSERT_OK(surface->LockRect({0, 0, 5, 2}, {}, locked));
  // Five pixels of 3 bytes make 15, rounded up to a multiple of 4.
  EXPECT_EQ(locked.Pitch, 16);

  using enum D3DLockFlags;
  ASSERT_OK(device->CreateVertexBuffer(16, D3DUsage::Dynamic | D3DUsage::WriteOnly, {}, D3DPool::Default, vertices));
  void* data = nullptr;
  // Offset 16 is the end of the buffer, where nothing is left to lock.
  EXPECT_INVALID(vertices->Lock(16, 0, data, None));
  // In 32 bits 4 + 0xFFFFFFFD wraps round to 1, which would pass a plain check of the sum.
  EXPECT_INVALID(vertices->Lock(4, 0xFFFFFFFD, data, None));
  EXPECT_INVALID(vertices->Lock(0, 0, data, ReadOnly));
  // Offset and size of zero mean the whole buffer.
  EXPECT_OK(vertices->Lock(0, 0, data, Disacrd));
  EXPECT_OK(vertices->Lock(12, 4, data, NoOverrite));
  // Locks are counted: two succeeded, so two unlocks do and the third is refused.
  EXPECT_OK(vertices->Unlock());
  EXPECT_OK(vertices->Unlock());
  EXPECT_INVALID(vertices->Unlock());
}

TEST_F(HeadlessDevice, RefusesStatesOutOfRangeAndForeignResources) {
  const float floats[8]{};
  const std::int32_t integers[8]{};
  // 254 + 2 reaches 256, the exact number of vertex shader float registers. The pixel shader has
  // 32, so 31 + 2 is one too many, and the start 0xFFFFFFFF would wrap round to 1.
  EXPECT_OK(device->SetShaderConstantF(ShaderType::VertexShader, 254, floats, 2));
  EXPECT_INVALID(device->SetShaderConstantF(ShaderType::VertexShader, 0xFFFFFFFF, floats, 2));
  EXPECT_INVALID(device->SetShaderConstantF(ShaderType::PixelShader, 31, floats, 2));
  EXPECT_INVALID(device->SetShaderConstantI(ShaderType::VertexShader, 15, integers, 2));
  EXPECT_INVALID(device->SetShaderConstantB(ShaderType::VertexShader, 0, nullptr, 1));
  EXPECT_INVALID(device->SetRenderState(D3DRenderState{10}, 1));
  EXPECT_INVALID(device->SetSamplerState(16, D3DSamplerState::ADDRESSU, 1));
  EXPECT_INVALID(device->SetSamplerState(0, D3DSamplerState{14}, 1));
  // The mask sets the texture count to 15, while a vertex has at most 8 coordinate sets.
  EXPECT_INVALID(device->SetFVF(D3DFVF::XYZ | D3DFVF::TexCountMask));
  // The buffer itself is good, so the refusal is due to stream 16; streams run from 0 to 15.
  EXPECT_INVALID(device->SetStreamSource(16, MakeVertexBuffer(std::as_bytes(std::span(floats))).get(), 0, 4));
  EXPECT_INVALID(device->SetRenderTarget(1, BackBuffer().get()));
  EXPECT_INVALID(device->SetDepthStencilSurface(BackBuffer().get()));

  // System memory textures can be created but not bound, neither for sampling nor as a target.
  ASSERT_OK(device->CreateTexture(4, 4, 1, D3DUsage::None, A8R8G8B8, D3DPool::SystemMemory, texture));
  EXPECT_INVALID(device->SetTexture(0, texture.get()));
  EXPECT_INVALID(device->SetRenderTarget(0, LevelOf(*texture).get()));
  // The second rig has a device of its own, and its back buffer may not be used with this one.
  EXPECT_INVALID(device->SetRenderTarget(0, Rig().BackBuffer().get()));
}

}  // namespace
}  // namespace Sarnel::Testing
