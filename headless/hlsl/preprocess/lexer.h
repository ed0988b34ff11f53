#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "headless/hlsl/diagnostics.h"

namespace Sarnel::Headless::Hlsl {

struct Token {
  /// A character that belongs to no token is a symbol too, and is left for the parser to refuse.
  enum class Kind : std::uint8_t { End, Newline, Name, Number, String, Symbol };

  std::string_view text{};
  Position position{};
  Kind kind = Kind::End;
  bool followsSpace = false;
  bool isExpanded = false;  ///< Met inside the macro that it names, and so never expanded again.
  bool rowMajor = false;    ///< How matrices are packed by default where it stands.

  bool Is(std::string_view other) const { return text == other; }
  bool EndsLine() const { return kind == Kind::Newline || kind == Kind::End; }

  /// What it costs to make, copy or look up, for `Diagnostics::Spend`.
  std::size_t Cost() const { return 2 + text.size() / 16; }
};

/// Cuts a text into tokens, which point into it.
class Lexer {
public:
  Lexer(Diagnostics& diagnostics, std::string_view text, Position start)
      : _diagnostics(diagnostics), _rest(text), _position(start) {}

  Token Next();

  /// The rest of the line as it is written, without the spaces around it.
  std::string_view RestOfLine();

  /// Reads a file name in angle brackets, if that is what comes next.
  std::optional<std::string_view> AngledName();

  void Renumber(Position next) { _position = next; }

private:
  bool SkipSpace();
  std::string_view Take(std::size_t length);

  Diagnostics& _diagnostics;
  std::string_view _rest;
  Position _position;
};

/// A text without its line continuations. The lines after them keep their numbers.
std::string JoinLines(std::string_view text);

struct Number {
  double value;
  bool isInteger;
};

/// Nothing if the text is malformed or out of range.
std::optional<Number> ReadNumber(std::string_view text);

/// Nothing unless the text is all digits, and not too many.
std::optional<std::uint32_t> ReadDecimal(std::string_view text);

/// How tightly a binary operator binds, from 1 upwards; 0 for any other token.
int Precedence(const Token& token);

}  // namespace Sarnel::Headless::Hlsl
