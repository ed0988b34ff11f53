// The way to the compiler, and the two objects that the platform calls back.

#include <gmock/gmock.h>

#include "interop/direct3d/device_proxy.h"
#include "tests/interop/recorder.h"

namespace Sarnel::Testing {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The file name chooses the outcome, so a test picks an answer, an absence or an exception by name
// alone. Other names come back with a prefix that shows which include type arrived.
struct Files : D3DXShaderInclude {
  std::optional<std::wstring> GetFileContent(ShaderIncludeType includeType, const std::wstring& fileName) override {
    if (fileName == L"throws") throw 1;
    if (fileName == L"missing") return std::nullopt;
    if (fileName == L"unconvertible") return L"\xFFFD";
    if (fileName == L"empty") return L"";
    return (includeType == ShaderIncludeType::System ? L"system é " : L"local ") + fileName;
  }
};

class Compilation : public Recorded {
protected:
  HResult Compile(const wchar_t* source, const wchar_t* name = L"main", const wchar_t* profile = L"ps_2_0") {
    // Text left from an earlier compile must be replaced, even when the call is refused before it
    // reaches the compiler.
    errors = L"stale";
    return D3DX::CompileShader(source, &files, name, profile, D3DXCompileShaderFlags{0x20}, code, errors, table);
  }

  Files files;
  std::unique_ptr<D3DXBuffer> code;
  std::wstring errors;
  std::unique_ptr<D3DXConstantTable> table;
};

TEST_F(Compilation, GivesWrappersOnStatus0AndMessagesOtherwise) {
  for (const char* messages : {"a message\n", static_cast<const char*>(nullptr)}) {
    // The fake hands out code and a table for S_FALSE too, because SUCCEEDED accepts it, yet
    // wrappers are expected on S_OK alone.
    for (const HRESULT status : {S_OK, S_FALSE, D3DXERR_INVALIDDATA}) {
      script.status = status;
      script.compilerMessages = messages;
      EXPECT_EQ(Compile(L"é;"), HResult(status));
      // The length counts converted bytes without the terminator: é becomes two bytes, so with the
      // semicolon it is 3, not 2.
      EXPECT_THAT(script.Take(),
                  ElementsAre(R"(D3DXCompileShader("<>;", 3, null, include, "main", "ps_2_0", 32, out, out))"));
      EXPECT_EQ(errors, messages && status != S_OK ? L"a message\n" : L"");
      EXPECT_EQ(code != nullptr, status == S_OK);
      EXPECT_EQ(table != nullptr, status == S_OK);
    }
  }
}

TEST_F(Compilation, TextsMustFitAsAnsi) {
  const std::wstring source(16383, L's'), name(127, L'n'), profile(63, L'p');
  EXPECT_OK(Compile(source.c_str(), name.c_str(), profile.c_str()));
  script.Take();
  EXPECT_INVALID(Compile((source + L's').c_str()));
  // Length is judged after conversion: 16382 characters plus an é of two bytes give 16384, one
  // above the limit, though only 16383 characters went in.
  EXPECT_INVALID(Compile((source.substr(1) + L'é').c_str()));
  EXPECT_INVALID(Compile(L"\xFFFD"));
  EXPECT_INVALID(Compile(L"", (name + L'n').c_str()));
  EXPECT_INVALID(Compile(L"", L"main", (profile + L'p').c_str()));
  EXPECT_INVALID(Compile(nullptr));
  EXPECT_INVALID(Compile(L"", nullptr));
  EXPECT_INVALID(Compile(L"", L"main", nullptr));
  EXPECT_THAT(script.Take(), IsEmpty());
  // The first compile had filled code and table, so the refusals must also have cleared them.
  EXPECT_TRUE(!code && !table && errors.empty());
}

TEST_F(Compilation, IncludedFilesAreSizedAsAnsiOrFail) {
  const auto open = [&](D3DXINCLUDE_TYPE type, const char* name) -> std::optional<std::string> {
    const void* data = Opaque(8);
    UINT size = 9;
    if (FAILED(files.Handle()->Open(type, name, nullptr, &data, &size))) {
      EXPECT_TRUE(data == Opaque(8) && size == 9);
      return std::nullopt;
    }
    std::string text(static_cast<const char*>(data), size);
    // The terminator follows the text but is not counted in size.
    EXPECT_EQ(static_cast<const char*>(data)[size], '\0');
    EXPECT_EQ(files.Handle()->Close(data), S_OK);
    return text;
  };
  EXPECT_EQ(open(D3DXINC_LOCAL, "a.h"), "local a.h");
  // Twelve wide characters become 13 bytes, so a size taken from the wide text would cut off the
  // last letter.
  EXPECT_EQ(open(D3DXINC_SYSTEM, "a.h"), "system <> a.h");
  EXPECT_EQ(open(D3DXINC_LOCAL, "empty"), "");
  // An exception must end as a failed status here, since it may not pass through the platform's
  // callback.
  for (const char* name : {"missing", "throws", "unconvertible"}) EXPECT_EQ(open(D3DXINC_LOCAL, name), std::nullopt);
  files.Dispose();
  files.Dispose();
  EXPECT_EQ(files.Handle(), nullptr);
}

class Capture : public Recorded {
protected:
  static auto Noting(const char* kind) {
    return [kind](std::uint32_t start, const void* data, std::uint32_t count) {
      EXPECT_EQ(data, Opaque(8));
      script.calls.push_back(kind + std::to_string(start) + "+" + std::to_string(count));
    };
  }

  D3DXConstantTable table{nullptr};
  D3DDeviceProxy proxy{table};
  IDirect3DDevice9& device = proxy;
  const float* floats = Opaque<float>(8);
  const int* integers = Opaque<int>(8);
};

TEST_F(Capture, WritesReachTheHandlerOfTheirRegisterSet) {
  table.OnFloatConstantChange = Noting("c");
  table.OnIntConstantChange = Noting("i");
  table.OnBoolConstantChange = Noting("b");
  // A braced list is evaluated from left to right, which fixes the order of the notes.
  const HRESULT statuses[] = {
      device.SetVertexShaderConstantF(1, floats, 2),   device.SetVertexShaderConstantI(3, integers, 4),
      device.SetVertexShaderConstantB(5, integers, 6), device.SetPixelShaderConstantF(7, floats, 8),
      device.SetPixelShaderConstantI(9, integers, 10), device.SetPixelShaderConstantB(11, integers, 12),
  };
  EXPECT_THAT(statuses, testing::Each(S_OK));
  EXPECT_THAT(script.Take(), ElementsAre("c1+2", "i3+4", "b5+6", "c7+8", "i9+10", "b11+12"));
}

TEST_F(Capture, AnEmptyOrThrowingHandlerDropsItsUpdate) {
  EXPECT_EQ(device.SetPixelShaderConstantF(0, floats, 1), S_OK);
  table.OnFloatConstantChange = [](auto...) { throw 1; };
  EXPECT_EQ(device.SetPixelShaderConstantF(0, floats, 1), S_OK);
  // A null function pointer must count as no handler, or the next write would call through it.
  table.OnFloatConstantChange = static_cast<void (*)(std::uint32_t, const float*, std::uint32_t)>(nullptr);
  EXPECT_FALSE(table.OnFloatConstantChange);
}

TEST_F(Capture, AHandlerMayReplaceItselfWhileItRuns) {
  auto state = std::make_shared<int>();
  const std::weak_ptr<int> watcher = state;
  // The closure holds the last owner of state, so watcher tells whether the closure still lives.
  // The unique_ptr makes it move-only, which a std::function would not accept.
  table.OnFloatConstantChange = [&, moveOnly = std::make_unique<std::shared_ptr<int>>(std::move(state))](auto...) {
    table.OnFloatConstantChange = Noting("next");
    EXPECT_FALSE(watcher.expired());
  };
  device.SetVertexShaderConstantF(1, floats, 1);
  // The replaced closure has to outlive its own call and be freed by the time the call is over.
  EXPECT_TRUE(watcher.expired());
  device.SetVertexShaderConstantF(2, floats, 1);
  EXPECT_THAT(script.Take(), ElementsAre("next2+1"));
}

TEST_F(Capture, TheRestOfTheDeviceDoesNothing) {
  void* untouched = &untouched;
  EXPECT_EQ(device.QueryInterface({}, &untouched), E_NOTIMPL);
  EXPECT_EQ(untouched, &untouched);
  // The results are joined with OR, so a single nonzero one would show.
  EXPECT_EQ(device.Release() | device.Release() | device.AddRef() | device.GetNumberOfSwapChains(), 0u);
  EXPECT_EQ(device.ShowCursor(TRUE), FALSE);
  EXPECT_EQ(device.GetAvailableTextureMem(), 0x80004001);
}

}  // namespace
}  // namespace Sarnel::Testing
