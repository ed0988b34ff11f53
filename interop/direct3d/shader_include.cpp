/*
 * Lets the D3DX shader compiler read #include files through an engine's handler. The compiler
 * calls a small native object, which passes each call to the handler that owns it. Opening asks
 * the engine for wide text, converts it to the ANSI code page and lends the compiler the buffer;
 * closing frees that buffer.
 */
#include "interop/direct3d/shader_include.h"

#include <d3dx9.h>

#include "interop/direct3d/ansi.h"
#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

/// The face that a handler shows to the compiler. Its method table holds `Open` and `Close`, and nothing more.
class NativeShaderInclude final : public ID3DXInclude {
public:
  // Only a reference is kept: the handler owns this object, so it is there for as long as this is.
  explicit NativeShaderInclude(D3DXShaderInclude& includeProcessor) noexcept : _handler(includeProcessor) {}

  HRESULT WINAPI Open(D3DXINCLUDE_TYPE IncludeType, const char* pFileName, const void* pParentData, const void** ppData,
                      UINT* pBytes) noexcept override {
    return _handler.OpenInclude(As<ShaderIncludeType>(IncludeType), pFileName, pParentData, ppData, pBytes).Value();
  }

  HRESULT WINAPI Close(const void* pData) noexcept override { return _handler.CloseInclude(pData).Value(); }

private:
  D3DXShaderInclude& _handler;
};

// The size is one pointer for the method table and one for the handler, 16 bytes in a 64-bit
// build. A virtual destructor would add to a table whose layout the compiler relies on.
static_assert(!std::has_virtual_destructor_v<NativeShaderInclude> && sizeof(NativeShaderInclude) == 2 * sizeof(void*));

// The derived part does not exist yet, so the native object may store this reference but must not
// call through it here.
D3DXShaderInclude::D3DXShaderInclude() : _pNativeInclude(std::make_unique<NativeShaderInclude>(*this)) {}
// Defined here because the unique_ptr can delete its object only where NativeShaderInclude is a
// complete type.
D3DXShaderInclude::~D3DXShaderInclude() = default;
void D3DXShaderInclude::Dispose() noexcept { _pNativeInclude.reset(); }

ID3DXInclude* D3DXShaderInclude::Handle() const noexcept { return _pNativeInclude.get(); }

HResult D3DXShaderInclude::OpenInclude(ShaderIncludeType IncludeType, const char* pFileName,
                                       const void* /*pParentData*/, const void** ppData,
                                       std::uint32_t* pBytes) noexcept {
  constexpr HResult failure(E_FAIL);
  try {
    const std::optional<std::wstring> text = GetFileContent(IncludeType, FromAnsi(pFileName));
    if (!text) return failure;
    // In a multi-byte code page the ANSI form is longer than the text.
    const std::optional<std::uint32_t> length = ToAnsi(text->c_str(), {});
    // The length leaves out the closing null: "float4 c;" measures 9, gets a buffer of 10 and is
    // reported as 9 bytes.
    if (!length) return failure;
    auto buffer = std::make_unique_for_overwrite<char[]>(*length + 1);
    // A second count that differs from the first means the text was not converted as measured. The
    // buffer is still owned at this point, so returning frees it; the outputs are set only after
    // this.
    if (ToAnsi(text->c_str(), {buffer.get(), *length + 1}) != length) return failure;
    *ppData = buffer.release();
    *pBytes = *length;
    return {};
  } catch (...) {
    return failure;
  }
}

HResult D3DXShaderInclude::CloseInclude(const void* pData) noexcept {
  // Must match the array new in OpenInclude. A null pointer is harmless.
  delete[] static_cast<const char*>(pData);
  return {};
}

}  // namespace Sarnel::Interop::Direct3D
