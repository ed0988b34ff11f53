/*
 * Holds a shader in two forms made from the same tokens: a copy of the tokens, which GetFunction
 * gives back to the caller, and the decoded code, which Code() lends out.
 */
#pragma once

#include <cstring>
#include <vector>

#include "headless/bytecode/shader.h"
#include "headless/d3d9/child.h"

namespace Sarnel::Headless::D3D9 {

template <class Interface>
class Shader final : public ChildObject<Interface> {
public:
  /// `code` is what the tokens say, and is valid.
  Shader(Family& family, std::span<const DWORD> tokens, Bytecode::Shader code)
      : ChildObject<Interface>(family, false), _tokens(tokens.begin(), tokens.end()), _code(std::move(code)) {}

  HRESULT GetFunction(void* data, UINT* size) override {
    const auto needed = static_cast<UINT>(std::span(_tokens).size_bytes());
    // A null `data` asks only for the size. A buffer that is too small fails with `*size` left as
    // it was.
    if (!size || (data && *size < needed)) return D3DERR_INVALIDCALL;
    if (data) std::memcpy(data, _tokens.data(), needed);
    *size = needed;
    return D3D_OK;
  }

  const Bytecode::Shader& Code() const { return _code; }

private:
  std::vector<DWORD> _tokens;
  Bytecode::Shader _code;
};

using VertexShader = Shader<IDirect3DVertexShader9>;
using PixelShader = Shader<IDirect3DPixelShader9>;

}  // namespace Sarnel::Headless::D3D9
