/*
 * Compiles shader source with D3DX, whose compiler takes narrow text. The three wide strings are
 * converted into fixed buffers, then compiled, and the outcome is split: byte code and constant
 * table on success, the compiler's messages on failure. The outputs are emptied first, so results
 * of an earlier call do not survive a failed one.
 */
#include <d3dx9.h>

#include <string_view>

#include "interop/direct3d/ansi.h"
#include "interop/direct3d/d3dx.h"
#include "interop/native.h"

namespace Sarnel::Interop::Direct3D {

using namespace Detail;

namespace {

/// Too large for the stack of an engine's worker thread.
struct AnsiTexts {
  char source[D3DX::MAX_SHADER_TEXT_LENGTH];
  char functionName[D3DX::MAX_SHADER_FUNCNAME_LENGTH];
  char profile[D3DX::MAX_SHADER_PROFILE_LENGTH];
};

/// A surrogate pair can become one byte, so a text's fitting in bytes does not bound its characters.
bool FitsInCharacters(const wchar_t* source) {
  return source && std::wstring_view(source).size() < D3DX::MAX_SHADER_TEXT_LENGTH;
}

}  // namespace

HResult D3DX::CompileShader(const wchar_t* shaderSource, const D3DXShaderInclude* include, const wchar_t* functionName,
                            const wchar_t* profile, D3DXCompileShaderFlags flags,
                            std::unique_ptr<D3DXBuffer>& shaderCodeBuffer, std::wstring& errors,
                            std::unique_ptr<D3DXConstantTable>& constantTable) {
  shaderCodeBuffer.reset();
  errors.clear();
  constantTable.reset();

  const auto ansi = std::make_unique_for_overwrite<AnsiTexts>();
  const auto length = FitsInCharacters(shaderSource) ? ToAnsi(shaderSource, ansi->source) : std::nullopt;
  // A text that is missing, too long or not convertible ends here with `errors` empty, so the
  // status is the one sign of it.
  if (!length || !ToAnsi(profile, ansi->profile) || !ToAnsi(functionName, ansi->functionName)) {
    return HResult::D3DError_InvalidCall;
  }

  ID3DXBuffer* newCode = nullptr;
  ID3DXBuffer* newMessages = nullptr;
  ID3DXConstantTable* newTable = nullptr;
  const HResult status(D3DXCompileShader(ansi->source, *length, nullptr, include ? include->Handle() : nullptr,
                                         ansi->functionName, ansi->profile, As<DWORD>(flags), &newCode, &newMessages,
                                         &newTable));
  // Ownership is taken before the status is examined, so messages that accompany a successful
  // compile are released too.
  Owned code(newCode), messages(newMessages);
  Owned table(newTable);

  if (status.IsSuccess()) {
    // Both wrappers or neither, should an allocation fail.
    auto codeWrapper = Wrap<D3DXBuffer>(code);
    constantTable = Wrap<D3DXConstantTable>(table);
    // Moving a `unique_ptr` cannot throw, so nothing can fail between the two assignments.
    shaderCodeBuffer = std::move(codeWrapper);
  } else if (messages.Get()) {
    errors = FromAnsi(static_cast<const char*>(messages.Get()->GetBufferPointer()));
  }
  return status;
}

}  // namespace Sarnel::Interop::Direct3D
