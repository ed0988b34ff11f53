#pragma once

#include <functional>
#include <sstream>

#include "tests/support/names.h"

namespace Sarnel::Testing {

/// An include handler that asks a function.
struct IncludeFunction : D3DXShaderInclude {
  std::function<std::optional<std::wstring>(ShaderIncludeType, const std::wstring&)> serve;

  std::optional<std::wstring> GetFileContent(ShaderIncludeType includeType, const std::wstring& fileName) override {
    return serve(includeType, fileName);
  }
};

/// All that comes of compiling a source whose entry point is `main`.
struct Compilation {
  Compilation(const std::wstring& source, const wchar_t* profile, const D3DXShaderInclude* include = nullptr,
              D3DXCompileShaderFlags flags = {}) {
    status = D3DX::CompileShader(source.c_str(), include, L"main", profile, flags, code, errors, table);
  }

  std::unique_ptr<D3DXBuffer> code;
  std::wstring errors;
  std::unique_ptr<D3DXConstantTable> table;
  HResult status;
};

/// The updates that `action` raises on a table, written as in "c4: 1 2 3 4; b0: 1; ".
template <class Action>
std::string Captured(D3DXConstantTable& table, Action&& action) {
  std::ostringstream text;
  const auto writing = [&](char set, std::uint32_t width) {
    return [&text, set, width](std::uint32_t start, const auto* data, std::uint32_t count) {
      text << set << start << ':';
      for (const auto value : std::span(data, count * width)) text << ' ' << value;
      text << "; ";
    };
  };
  table.OnFloatConstantChange = writing('c', 4);
  table.OnIntConstantChange = writing('i', 4);
  table.OnBoolConstantChange = writing('b', 1);
  action();
  table.OnFloatConstantChange = nullptr;
  table.OnIntConstantChange = table.OnBoolConstantChange = nullptr;
  return text.str();
}

}  // namespace Sarnel::Testing
