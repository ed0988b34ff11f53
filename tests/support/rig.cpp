/*
 * Sets up a window with a Direct3D 9 device, and moves bytes and pixels between a test and the
 * device's resources. Statuses pass through Require, which turns a failure into an exception, so a
 * caller gets a finished object or none. Reading and writing pixels share one walk over the rows
 * of a locked surface.
 */
#include "tests/support/rig.h"

#include <algorithm>
#include <sstream>

namespace Sarnel::Testing {
namespace {

/// Calls `visit(row, y)` for each row of a locked surface.
template <class Visit>
void ForEachRow(Direct3DSurface9& surface, D3DLock flags, Visit&& visit) {
  D3DLockedRect locked;
  Require(surface.LockRect(BoundsOf(surface), flags, locked));
  auto* row = static_cast<std::byte*>(locked.pBits);
  // Rows lie `Pitch` bytes apart, which may be more than 4 times the width. That is why `row` is a
  // byte pointer, and why the span ends with the pixels and leaves out any padding.
  for (std::size_t y = 0; y < surface.Description().Height; ++y, row += locked.Pitch) {
    visit(std::span(reinterpret_cast<std::uint32_t*>(row), surface.Description().Width), y);
  }
  Require(surface.UnlockRect());
}

}  // namespace

void Require(HResult status) {
  if (status.IsSuccess()) return;
  std::ostringstream message;
  message << "Unexpected status 0x" << std::hex << status.Value();
  throw std::runtime_error(message.str());
}

Rectangle BoundsOf(const Direct3DSurface9& surface) {
  return {0, 0, static_cast<int>(surface.Description().Width), static_cast<int>(surface.Description().Height)};
}

std::vector<std::uint32_t> ReadPixels(Direct3DSurface9& surface) {
  std::vector<std::uint32_t> pixels;
  ForEachRow(surface, D3DLock::ReadOnly,
             [&](auto row, std::size_t) { pixels.insert(pixels.end(), row.begin(), row.end()); });
  return pixels;
}

void WritePixels(Direct3DSurface9& surface, std::span<const std::uint32_t> pixels) {
  ForEachRow(surface, {}, [&](auto row, std::size_t y) {
    // `pixels` must hold width times height entries without padding. For a surface 8 pixels wide,
    // row 2 comes from entries 16 to 23.
    std::ranges::copy(pixels.subspan(y * row.size(), row.size()), row.begin());
  });
}

std::unique_ptr<Direct3DSurface9> LevelOf(Direct3DTexture9& texture, std::uint32_t level) {
  std::unique_ptr<Direct3DSurface9> surface;
  Require(texture.GetSurfaceLevel(level, surface));
  return surface;
}

// `window` is declared before `device`, so it exists when the device is created and outlives it on
// destruction. Reordering the members would break that.
Rig::Rig(int width, int height) : window(OpenWindow(width, height)) {
  // Direct3D 9 refuses to lock a back buffer that was created without this flag, and
  // ReadBackBuffer locks it.
  constexpr std::uint32_t LockableBackBuffer = 1;
  parameters = {
      .BackBufferWidth = static_cast<std::uint32_t>(width),
      .BackBufferHeight = static_cast<std::uint32_t>(height),
      .BackBufferFormat = D3DFormat::A8R8G8B8,
      .SwapEffect = D3DSwapEffect::Copy,
      .DeviceWindow = window.get(),
      .Windowed = true,
      .EnableAutoDepthStencil = true,
      .AutoDepthStencilFormat = D3DFormat::D24S8,
      .Flags = LockableBackBuffer,
      .PresentationInterval = D3DPresentInterval::Immediate,
  };
  // `parameters` asks for immediate presentation, which does not wait for the display's refresh;
  // waiting would limit what a benchmark can measure.
  Require(library.CreateDevice(0, D3DDeviceType::Hal, window.get(), D3DDeviceCreateFlags::HardwareVertexprocessing,
                               parameters, device));
}

std::unique_ptr<Direct3DSurface9> Rig::BackBuffer() const {
  std::unique_ptr<Direct3DSurface9> surface;
  Require(device->GetBackBuffer(0, 0, surface));
  return surface;
}

std::unique_ptr<Direct3DVertexBuffer9> Rig::MakeVertexBuffer(std::span<const std::byte> bytes) const {
  std::unique_ptr<Direct3DVertexBuffer9> buffer;
  // The buffer is tied to no vertex format, so its layout comes from the declaration or format set
  // on the device when drawing.
  Require(device->CreateVertexBuffer(static_cast<std::uint32_t>(bytes.size()), D3DUsage::None, D3DFVF::None,
                                     D3DPool::Managed, buffer));
  Upload(*buffer, bytes);
  return buffer;
}

std::unique_ptr<Direct3DIndexBuffer9> Rig::MakeIndexBuffer(std::span<const std::byte> bytes, D3DFormat format) const {
  std::unique_ptr<Direct3DIndexBuffer9> buffer;
  Require(device->CreateIndexBuffer(static_cast<std::uint32_t>(bytes.size()), D3DUsage::None, format, D3DPool::Managed,
                                    buffer));
  Upload(*buffer, bytes);
  return buffer;
}

}  // namespace Sarnel::Testing
