/*
 * Stores macros, and expands tokens by putting each replacement back in front of the input and
 * reading it again, so that macros inside it are found in turn. Expand draws tokens from a Stream;
 * for a call it gathers the arguments, lets Substitute build the replacement and pushes that.
 * Substitute may call Expand again for an argument. The isExpanding mark lives on the macro
 * itself, so these nested runs see it too.
 */
#include "headless/hlsl/preprocess/macros.h"

#include <algorithm>
#include <utility>

namespace Sarnel::Headless::Hlsl {

/// A source with replacements pushed back in front of it. A macro is held back until its replacement has been read.
class Macros::Stream {
public:
  Stream(const Macros& macros, const Source& source) : _macros(macros), _source(source) {}

  /// The next token, and the macro that it calls for, if any.
  std::pair<Token, Macro*> Take() {
    // A replacement is used up when no more tokens are pending than lay under it. This is checked
    // on the next Take, so its last token is still looked up with the macro held back.
    for (; !_open.empty() && _open.back().below >= _pending.size(); _open.pop_back()) {
      _open.back().macro->isExpanding = false;
    }
    Token token = _pending.empty() ? _source() : _pending.back();
    if (!_pending.empty()) _pending.pop_back();
    const auto found = token.kind == Token::Kind::Name ? _macros._defined.find(token.text) : _macros._defined.end();
    if (found == _macros._defined.end()) return {token, nullptr};
    // The mark stays with the token when it is copied, so it is not expanded later either: after
    // #define A A + 1, A gives A + 1 and stops.
    token.isExpanded |= found->second->isExpanding;
    return {token, token.isExpanded ? nullptr : found->second};
  }

  bool AcceptBracket() {
    const Token token = Take().first;
    // What is read in vain goes back, since a function macro's name without a bracket is an
    // ordinary name.
    if (!token.Is("(")) _pending.push_back(token);
    return token.Is("(");
  }

  void Push(Macro& macro, std::span<const Token> replacement) {
    macro.isExpanding = true;
    _open.push_back({&macro, _pending.size()});
    _pending.insert(_pending.end(), replacement.rbegin(), replacement.rend());
  }

private:
  struct Open {
    Macro* macro;
    std::size_t below;  ///< How many pending tokens lie under its replacement.
  };

  const Macros& _macros;
  const Source& _source;
  std::vector<Token> _pending;  ///< The next one is last.
  std::vector<Open> _open;
};

// define = name ("(" (name ("," name)*)? ")")? token*
void Macros::Define(Cursor& line) {
  const Token& name = line.Take(Token::Kind::Name);
  Macro& macro = _all.emplace_front();
  // A space before the bracket matters: F(x) has a parameter, while F (x) has the body (x).
  macro.isFunction = !line.Peek().followsSpace && line.Accept("(");
  while (macro.isFunction && !line.Accept(")")) {
    if (!macro.parameters.empty()) line.Expect(",");
    if (macro.parameters.contains(line.Peek().text)) line.Unexpected();
    macro.parameters.emplace(line.Take(Token::Kind::Name).text, macro.parameters.size());
  }
  // Copied first, because the checks below use up the line.
  macro.body.assign(line.Rest().begin(), line.Rest().end());
  if (line.Peek().Is("##")) line.Unexpected();
  while (!line.AtEnd()) {
    const Token& token = line.Take();
    if (token.Is("##") && line.AtEnd()) line.Unexpected();
    if (token.Is("#") && macro.isFunction && !macro.parameters.contains(line.Peek().text)) line.Unexpected();
  }

  // Entered only after the checks, so a failed definition does not replace an earlier one. A new
  // name gives null as the previous macro.
  const Macro* previous = std::exchange(_defined[name.text], &macro);
  if (previous && (previous->isFunction != macro.isFunction || previous->parameters != macro.parameters ||
                   !std::ranges::equal(previous->body, macro.body, {}, &Token::text, &Token::text))) {
    _diagnostics.Warn(name.position, Code::MacroRedefined, "macro " + Quoted(name.text) + " is redefined");
  }
}

std::vector<Token> Macros::Expand(const Source& source) {
  std::vector<Token> output;
  Stream stream(*this, source);
  for (;;) {
    const auto [token, macro] = stream.Take();
    if (token.kind == Token::Kind::End) return output;
    if (!macro || (macro->isFunction && !stream.AcceptBracket())) {
      output.push_back(token);
    } else {
      const Arguments arguments = macro->isFunction ? ReadArguments(stream, *macro, token) : Arguments();
      // Pushed only after the arguments are expanded, so this call does not yet hold the macro
      // back in them: in F(F(1)) the inner call is expanded too.
      stream.Push(*macro, Substitute(*macro, arguments, token));
    }
  }
}

std::vector<Token> Macros::Expand(std::span<const Token> tokens) {
  return Expand([&, next = tokens.begin()]() mutable { return next == tokens.end() ? Token() : *next++; });
}

Macros::Arguments Macros::ReadArguments(Stream& stream, const Macro& macro, const Token& name) {
  Arguments arguments(1);
  for (int depth = 0;;) {
    const Token token = stream.Take().first;
    _diagnostics.Spend(name.position, token.Cost());
    if (token.kind == Token::Kind::End) {
      _diagnostics.Fail(name.position, Code::BadMacroUse, "the arguments of " + Quoted(name.text) + " are not closed");
    }
    // The opening bracket is gone already, so the closing one takes the depth to -1. In F(a, (b,
    // c)) the second comma stands at depth 1 and separates nothing.
    depth += token.Is("(") - token.Is(")");
    if (depth < 0) break;
    if (depth == 0 && token.Is(",")) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(token);
    }
  }
  // Empty brackets first read as one empty argument, which is right for one parameter and wrong
  // for none.
  if (macro.parameters.empty() && arguments.back().empty()) arguments.pop_back();
  if (arguments.size() != macro.parameters.size()) {
    _diagnostics.Fail(name.position, Code::BadMacroUse, "wrong number of arguments for macro " + Quoted(name.text));
  }
  return arguments;
}

std::vector<Token> Macros::Substitute(const Macro& macro, const Arguments& arguments, const Token& name) {
  const Diagnostics::Nesting nesting(_diagnostics, name.position);
  std::vector<Token> output;
  bool hasLeft = false;  // Whether the operand before a ## gave any token.
  for (Cursor body(_diagnostics, macro.body, name.position, Code::BadMacroUse); !body.AtEnd();) {
    const bool pastes = body.Accept("##");
    const bool stringizes = macro.isFunction && body.Accept("#");
    const Token& token = body.Take();
    _diagnostics.Spend(name.position, token.Cost());

    std::vector<Token> operand{token};
    if (const auto parameter = macro.parameters.find(token.text); parameter != macro.parameters.end()) {
      const std::vector<Token>& argument = arguments[parameter->second];
      for (const Token& part : argument) _diagnostics.Spend(name.position, part.Cost());
      if (stringizes) {
        operand = {Stringize(argument, name.position)};
      } else {
        // An operand of ## is used as written, and other arguments are expanded first: if N is
        // defined as 1 and passed for x, x ## 2 gives N2, and a plain x gives 1.
        operand = pastes || body.Peek().Is("##") ? argument : Expand(argument);
      }
    }
    if (!operand.empty()) operand.front().followsSpace = output.empty() ? name.followsSpace : token.followsSpace;
    const bool joins = pastes && hasLeft && !operand.empty();
    if (joins) output.back() = Paste(output.back(), operand.front(), name.position);
    output.insert(output.end(), operand.begin() + joins, operand.end());
    // An empty operand keeps what stands to its left: a ## x ## b gives ab when x is empty. But
    // when x ## b begins with an empty x, b is not joined to whatever came before.
    hasLeft = !operand.empty() || (pastes && hasLeft);
  }
  for (Token& token : output) {
    _diagnostics.Spend(name.position, token.Cost());
    token.position = name.position;
    token.rowMajor = name.rowMajor;
  }
  return output;
}

Token Macros::Stringize(std::span<const Token> argument, Position position) {
  // Tokens only point at their text, so text made here is kept in _texts.
  std::string& text = _texts.emplace_front("\"");
  for (const Token& token : argument) text.append(token.followsSpace && text.size() > 1 ? " " : "").append(token.text);
  return {text += '"', position, Token::Kind::String};
}

Token Macros::Paste(const Token& left, const Token& right, Position position) {
  const std::string& text = _texts.emplace_front(std::string(left.text).append(right.text));
  Token pasted = Lexer(_diagnostics, text, position).Next();
  // The joined text is cut anew and must be one token: + and + give ++, but + and - give only +.
  if (!pasted.Is(text)) _diagnostics.Fail(position, Code::BadMacroUse, "## gives " + Quoted(text) + ", not one token");
  pasted.followsSpace = left.followsSpace;
  return pasted;
}

}  // namespace Sarnel::Headless::Hlsl
