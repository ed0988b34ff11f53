/*
 * Compiles shader source for the caller and hands back the tokens, the messages and a table of the
 * constants. Arguments are checked first; then one compilation at a time runs under a lock, with
 * the caller's include handler reached through an adapter. The results are held in references
 * until all are made, and whatever was not asked for is released with them.
 */
#include <d3dx9.h>

#include <mutex>

#include "headless/d3dx/buffer.h"
#include "headless/d3dx/constant_table.h"
#include "headless/hlsl/compile.h"

namespace Sarnel::Headless::D3dx {
namespace {

// A flag outside this mask fails the call before anything is compiled.
constexpr DWORD KnownFlags = 0x3F;

/// Recursive, because an include handler may start a compilation of its own.
constinit std::recursive_mutex compilerMutex;

class IncludeAdapter final : public Hlsl::Includer {
public:
  explicit IncludeAdapter(ID3DXInclude* include) : _include(include) {}

  std::optional<std::string_view> Open(bool isSystem, const std::string& name, const char* parent) override {
    const void* data = nullptr;
    UINT size = 0;
    const HRESULT status =
        _include->Open(isSystem ? D3DXINC_SYSTEM : D3DXINC_LOCAL, name.c_str(), parent, &data, &size);
    // A null address gives an empty view whatever size was reported, and Close then skips it.
    const std::string_view text(static_cast<const char*>(data), data ? size : 0);
    if (SUCCEEDED(status)) return text;
    // A handler may set an address and still fail. It is given back here, because the compiler
    // gets no text to close.
    Close(text);
    return std::nullopt;
  }

  /// Whatever address the handler left is given back, and only that.
  void Close(std::string_view text) noexcept override {
    if (text.data()) _include->Close(text.data());
  }

private:
  ID3DXInclude* _include;
};

// The size is in bytes: `count` is multiplied by the size of an Item.
template <class Item>
Reference<ID3DXBuffer> MakeBuffer(const Item* items, std::size_t count) {
  return Reference<ID3DXBuffer>::Adopt(new Buffer<ID3DXBuffer>(std::as_bytes(std::span(items, count))));
}

template <class Interface>
void GiveIfAsked(Interface** result, Reference<Interface>& object) {
  if (result) *result = object.Detach();
}

}  // namespace
}  // namespace Sarnel::Headless::D3dx

HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* macros, ID3DXInclude* include,
                          const char* entryPoint, const char* profile, DWORD flags, ID3DXBuffer** code,
                          ID3DXBuffer** messages, ID3DXConstantTable** constants) {
  using namespace Sarnel::Headless;
  using namespace Sarnel::Headless::D3dx;
  if ((flags & ~KnownFlags) != 0 || !source || !entryPoint || !profile) return D3DERR_INVALIDCALL;
  // Macros are refused even if the list is empty.
  if (macros) return E_NOTIMPL;

  return Guarded([&] {
    const std::lock_guard lock(compilerMutex);
    IncludeAdapter includer(include);
    const bool rowMajor = (flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) != 0;
    Hlsl::Result result =
        Hlsl::Compile({{source, length}, entryPoint, profile, include ? &includer : nullptr, rowMajor});

    // Nothing is handed out until everything has been made.
    Reference<ID3DXBuffer> text, tokens;
    Reference<ID3DXConstantTable> table;
    // The extra byte is the terminating zero, so the buffer can be read as a C string.
    if (!result.messages.empty()) text = MakeBuffer(result.messages.c_str(), result.messages.size() + 1);
    if (std::optional<Hlsl::Program>& program = result.program) {
      tokens = MakeBuffer(program->tokens.data(), program->tokens.size());
      table = MakeConstantTable(program->profile, std::move(program->constants));
    }
    // Messages go out on failure too, while `code` and `constants` then receive null.
    GiveIfAsked(messages, text);
    GiveIfAsked(code, tokens);
    GiveIfAsked(constants, table);
    return result.program ? D3D_OK : D3DXERR_INVALIDDATA;
  });
}
