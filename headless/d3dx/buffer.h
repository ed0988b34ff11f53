#pragma once

#include <d3dx9.h>

#include <span>
#include <vector>

#include "headless/win32/com.h"

namespace Sarnel::Headless::D3dx {

/// Implements ID3DXBuffer, alone or as the base of another interface, over a copy of some bytes.
template <class Interface>
class Buffer : public Object<Interface> {
public:
  explicit Buffer(std::span<const std::byte> bytes) : _bytes(bytes.begin(), bytes.end()) {}

  void* GetBufferPointer() override { return _bytes.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(_bytes.size()); }

private:
  std::vector<std::byte> _bytes;
};

}  // namespace Sarnel::Headless::D3dx
