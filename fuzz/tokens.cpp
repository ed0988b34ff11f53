// The token reader and the validator. Whatever is read must be read the same once it has been written again.

#include "headless/bytecode/tokens.h"

#include <algorithm>
#include <cstdlib>

#include "headless/bytecode/validate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Sarnel::Headless::Bytecode;
  std::vector<std::uint32_t> tokens(size / 4);
  std::copy_n(data, tokens.size() * 4, reinterpret_cast<std::uint8_t*>(tokens.data()));
  const std::optional<ParsedShader> parsed = Read(tokens.data(), tokens.size());
  if (!parsed) return 0;

  const std::vector<std::uint32_t> written = Write(parsed->shader);
  const std::optional<ParsedShader> again = Read(written.data(), written.size());
  if (!again || Write(again->shader) != written || Validate(again->shader) != Validate(parsed->shader)) std::abort();
  return 0;
}
