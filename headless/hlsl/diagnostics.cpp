/*
 * Gathers the messages of a compilation into one text, where a warning lets the work go on and an
 * error ends it by throwing.
 */
#include "headless/hlsl/diagnostics.h"

#include <algorithm>

namespace Sarnel::Headless::Hlsl {

std::uint32_t Diagnostics::AddFile(std::string_view name) {
  // The list starts with the top-level source at 0, so the first file added gets 1.
  _files.emplace_back(name);
  return static_cast<std::uint32_t>(_files.size() - 1);
}

void Diagnostics::Warn(Position position, Code code, std::string_view text) {
  // Charged before it is logged, so repeated warnings cannot grow the text without bound.
  Spend(position, _files[position.file].size() + text.size());
  Log(position, "warning", code, text);
}

void Diagnostics::Fail(Position position, Code code, std::string_view text) {
  Log(position, "error", code, text);
  throw Failure{};
}

void Diagnostics::Log(Position position, std::string_view severity, Code code, std::string_view text) {
  std::string line;
  if (position.line != 0) line = _files[position.file] + '(' + std::to_string(position.line) + "): ";
  line.append(severity).append(" X").append(std::to_string(static_cast<unsigned>(code))).append(": ").append(text);
  // Whatever is quoted from the source, a message stays one line.
  const auto isControl = [](unsigned char character) { return character < ' '; };
  // Must come before the line break is added, which would become a space too.
  std::ranges::replace_if(line, isControl, ' ');
  _messages.append(line).push_back('\n');
}

}  // namespace Sarnel::Headless::Hlsl
