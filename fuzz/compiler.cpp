// Compiles a source for each profile. Every #include opens the text after the source's first form feed.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "headless/bytecode/tokens.h"
#include "headless/bytecode/validate.h"
#include "headless/hlsl/compile.h"

namespace {

using namespace Sarnel::Headless;

struct OneFile final : Hlsl::Includer {
  std::optional<std::string_view> Open(bool isSystem, const std::string&, const char*) override {
    if (isSystem) return std::nullopt;
    ++open;
    return text;
  }
  void Close(std::string_view) noexcept override { --open; }

  std::string_view text;
  int open = 0;
};

/// The validator may refuse the compiler's code for its size, and for nothing else.
bool IsSound(const Hlsl::Result& result) {
  if (result.program) {
    const auto parsed = Bytecode::Read(result.program->tokens.data(), result.program->tokens.size());
    return parsed && !Bytecode::Validate(parsed->shader);
  }
  const std::string_view messages = result.messages;
  if (!messages.ends_with('\n')) return false;
  const std::string_view error = messages.substr(messages.rfind('\n', messages.size() - 2) + 1);
  const auto says = [&](std::string_view text) { return error.find(text) != std::string_view::npos; };
  // An error with a position begins with a file's name, which may be anything.
  if (says("): ") || !error.starts_with("error X5608")) return says("error X");
  return (says("too many") && !says("in one instruction")) || says("too deep");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(input.find('\f'), size);
  OneFile includer;
  includer.text = input.substr(split);
  for (const char* profile : {"vs_1_1", "vs_2_0", "ps_2_0"}) {
    const Hlsl::Result result = Hlsl::Compile({input.substr(0, split), "main", profile, &includer, size % 2 == 0});
    if (!IsSound(result) || includer.open != 0) {
      std::cerr << profile << '\n' << result.messages;
      std::abort();
    }
  }
  return 0;
}
