#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "interop/export.h"
#include "interop/hresult.h"

struct ID3DXInclude;

namespace Sarnel::Interop::Direct3D {

class NativeShaderInclude;

/// How an #include names its file.
enum class ShaderIncludeType : std::int32_t {
  Local = 0,   ///< In double quotes.
  System = 1,  ///< In angle brackets.
};

/// Serves the #include directives of shader source. The engine derives from it; one handler can serve any number of
/// compilations, and must outlive them.
class SARNEL_API D3DXShaderInclude {
public:
  D3DXShaderInclude(const D3DXShaderInclude&) = delete;
  D3DXShaderInclude& operator=(const D3DXShaderInclude&) = delete;
  virtual ~D3DXShaderInclude();

  /// Destroys the object that the compiler calls; a second call does nothing.
  virtual void Dispose() noexcept;

  /// What the compiler is given.
  ID3DXInclude* Handle() const noexcept;

  /// The whole text of a file. It is asked for inside `D3DX::CompileShader`, on that thread. No text, or an exception,
  /// fails the compilation with a message that names the file; the exception goes no further.
  virtual std::optional<std::wstring> GetFileContent(ShaderIncludeType includeType, const std::wstring& fileName) = 0;

protected:
  D3DXShaderInclude();

private:
  friend class NativeShaderInclude;

  HResult OpenInclude(ShaderIncludeType IncludeType, const char* pFileName, const void* pParentData,
                      const void** ppData, std::uint32_t* pBytes) noexcept;
  HResult CloseInclude(const void* pData) noexcept;

  std::unique_ptr<NativeShaderInclude> _pNativeInclude;
};

}  // namespace Sarnel::Interop::Direct3D
