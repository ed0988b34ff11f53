#pragma once

#include <cstring>
#include <span>
#include <vector>

#include "tests/support/desk.h"
#include "tests/support/names.h"

// A device to test or measure on, on either platform. Whatever goes wrong in here is thrown.

namespace Sarnel::Testing {

/// Throws unless the status is 0.
void Require(HResult status);

/// The whole of a surface.
Rectangle BoundsOf(const Direct3DSurface9& surface);

/// The pixels of a lockable surface of 32-bit pixels, row by row from the top.
std::vector<std::uint32_t> ReadPixels(Direct3DSurface9& surface);
void WritePixels(Direct3DSurface9& surface, std::span<const std::uint32_t> pixels);

std::unique_ptr<Direct3DSurface9> LevelOf(Direct3DTexture9& texture, std::uint32_t level = 0);

/// Fills a vertex or index buffer from its start.
template <class Buffer>
void Upload(Buffer& buffer, std::span<const std::byte> bytes) {
  void* data = nullptr;
  Require(buffer.Lock(0, static_cast<std::uint32_t>(bytes.size()), data, D3DLockFlags::None));
  std::memcpy(data, bytes.data(), bytes.size());
  Require(buffer.Unlock());
}

/// A window and a device for it, with a lockable A8R8G8B8 back buffer and a D24S8 depth-stencil surface.
struct Rig {
  explicit Rig(int width = 64, int height = 64);

  std::unique_ptr<Direct3DSurface9> BackBuffer() const;
  std::vector<std::uint32_t> ReadBackBuffer() const { return ReadPixels(*BackBuffer()); }

  /// Managed buffers that hold these bytes.
  std::unique_ptr<Direct3DVertexBuffer9> MakeVertexBuffer(std::span<const std::byte> bytes) const;
  std::unique_ptr<Direct3DIndexBuffer9> MakeIndexBuffer(std::span<const std::byte> bytes, D3DFormat format) const;

  std::shared_ptr<void> window;
  PresentParameters parameters;
  Direct3DLibrary9 library;
  std::unique_ptr<Direct3DDevice9> device;
};

}  // namespace Sarnel::Testing
