/*
 * Compiles a shader on the headless layer and leaves its tokens for Windows, where the same call
 * picks them up instead of compiling. Both sides derive the file's name from the source and the
 * profile, so the headless run must come first, with exactly the same text. Either way, the tokens
 * come back with a constant table.
 */
#include "tests/support/our_compiler.h"

#include <d3dx9.h>

#include "tests/support/compiling.h"
#include "tests/support/exchange.h"
#include "tests/support/rig.h"

namespace Sarnel::Testing {
namespace {

/// The same on every platform, which `std::hash` is not.
std::string NameOf(std::string_view source, std::string_view profile) {
  std::uint64_t hash = 0xCBF29CE484222325;
  // Without the cast, a negative `char` would set the high bits too, and the name would depend on
  // whether the platform's `char` is signed. The product wraps at 64 bits, which is well defined
  // for unsigned numbers.
  for (const char character : source) hash = (hash ^ static_cast<unsigned char>(character)) * 0x100000001B3;
  return std::to_string(hash) + '.' + std::string(profile);
}

}  // namespace

CompiledShader CompileWithOurCompiler(std::string_view source, std::string_view profile) {
  CompiledShader shader;
#ifdef _WIN32
  shader.tokens = TakeFromHeadless(NameOf(source, profile));
  ID3DXConstantTable* table = nullptr;
  Require(HResult(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(shader.tokens.data()), &table)));
  shader.constants = std::make_unique<D3DXConstantTable>(table);
#else
  const auto widen = [](std::string_view text) { return std::wstring(text.begin(), text.end()); };
  auto [code, errors, table, status] = Compilation(widen(source), widen(profile).c_str());
  shader.constants = std::move(table);
  if (!code) throw std::runtime_error("The shader does not compile: " + std::string(errors.begin(), errors.end()));
  const auto* tokens = static_cast<const std::uint32_t*>(code->GetBufferPointer());
  // The size is in bytes and a token has 4. The tokens are copied because the code buffer goes
  // when this function returns.
  shader.tokens.assign(tokens, tokens + code->GetBufferSize() / 4);
  LeaveForWindows(NameOf(source, profile), shader.tokens);
#endif
  return shader;
}

}  // namespace Sarnel::Testing
