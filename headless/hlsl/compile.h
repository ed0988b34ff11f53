#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless/bytecode/constant_table.h"

namespace Sarnel::Headless::Hlsl {

/// Serves the files that a source includes.
class Includer {
public:
  /// The file's text, readable until it is closed, or nothing if it cannot be opened. `parent` is the `data()` of the
  /// text that holds the directive, and null for the top-level source.
  virtual std::optional<std::string_view> Open(bool isSystem, const std::string& name, const char* parent) = 0;

  /// Called once for each text that `Open` gave: at its end, or when the compilation stops.
  virtual void Close(std::string_view text) noexcept = 0;

protected:
  ~Includer() = default;
};

struct Request {
  std::string_view source;
  std::string_view entryPoint;
  std::string_view profile;
  Includer* includer = nullptr;
  bool rowMajor = false;  ///< How matrices are packed unless the source says otherwise.
};

struct Program {
  Bytecode::Profile profile;
  std::vector<std::uint32_t> tokens;  ///< Valid for the profile, with the constant table as the leading comment.
  std::vector<Bytecode::Constant> constants;
};

struct Result {
  std::optional<Program> program;  ///< Nothing if there was an error.
  std::string messages;            ///< Errors and warnings, a line each, in the order they were met.
};

/// The source goes through a folder for each stage: preprocess/ gives tokens, parse/ a typed tree, lower/ the graph
/// that graph/ defines, and generate/ the byte code. It stops at the first error.
///
/// Keeps no state between calls, and does not depend on the locale. Throws only for want of memory.
Result Compile(const Request& request);

}  // namespace Sarnel::Headless::Hlsl
