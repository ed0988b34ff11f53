/*
 * Walks a borrowed list of tokens by shrinking a span from its front, so a copy of the cursor is a
 * cheap bookmark. The tokens must outlive the cursor and the references it gives out. Accept moves
 * on only if the text matches, while the Take and Expect methods fail through Unexpected, which
 * does not return.
 */
#pragma once

#include <span>

#include "headless/hlsl/preprocess/lexer.h"

namespace Sarnel::Headless::Hlsl {

/// A place in a list of tokens, for parsing by descent. Beyond the last token stands an end token.
class Cursor {
public:
  /// `code` is the number of its syntax errors.
  Cursor(Diagnostics& diagnostics, std::span<const Token> tokens, Position end, Code code)
      : _diagnostics(diagnostics), _tokens(tokens), _end{.position = end}, _code(code) {}

  const Token& Peek(std::size_t ahead = 0) const { return ahead < _tokens.size() ? _tokens[ahead] : _end; }
  Position Here() const { return Peek().position; }
  bool AtEnd() const { return _tokens.empty(); }
  std::span<const Token> Rest() const { return _tokens; }

  const Token& Take() {
    // Checked first, because front() of an empty span is undefined.
    if (AtEnd()) Unexpected();
    const Token& token = _tokens.front();
    _tokens = _tokens.subspan(1);
    return token;
  }

  const Token& Take(Token::Kind kind) {
    if (Peek().kind != kind) Unexpected();
    return Take();
  }

  bool Accept(std::string_view text) {
    if (!Peek().Is(text)) return false;
    Take();
    return true;
  }

  void Expect(std::string_view text) {
    if (!Accept(text)) Unexpected(", expected " + Quoted(text));
  }

  void ExpectEnd() const {
    if (!AtEnd()) Unexpected();
  }

  Number TakeNumber() {
    // Read before it is taken, so that a failure names this token and not the next.
    const std::optional<Number> number = Peek().kind == Token::Kind::Number ? ReadNumber(Peek().text) : std::nullopt;
    if (!number) Unexpected();
    Take();
    return *number;
  }

  std::uint32_t TakeInteger() {
    // Kept so that the error for a number such as 1.5 points at it, though it has been taken
    // already.
    const Cursor before = *this;
    const Number number = TakeNumber();
    if (!number.isInteger) before.Unexpected();
    return static_cast<std::uint32_t>(number.value);
  }

  [[noreturn]] void Unexpected(const std::string& advice = "") const {
    const std::string found = AtEnd() ? "end of input" : "token " + Quoted(Peek().text);
    _diagnostics.Fail(Here(), _code, "syntax error: unexpected " + found + advice);
  }

private:
  Diagnostics& _diagnostics;
  std::span<const Token> _tokens;
  Token _end;
  Code _code;
};

}  // namespace Sarnel::Headless::Hlsl
