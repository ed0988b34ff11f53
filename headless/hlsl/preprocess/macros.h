#pragma once

#include <forward_list>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "headless/hlsl/preprocess/cursor.h"

namespace Sarnel::Headless::Hlsl {

/// Owns the texts that tokens point into.
using Texts = std::forward_list<std::string>;

/// The macros that are defined, and their expansion.
class Macros {
public:
  /// Gives one token after another, and then end tokens.
  using Source = std::function<Token()>;

  Macros(Diagnostics& diagnostics, Texts& texts) : _diagnostics(diagnostics), _texts(texts) {}

  /// `line` is what follows #define.
  void Define(Cursor& line);
  void Undefine(std::string_view name) { _defined.erase(name); }
  bool IsDefined(std::string_view name) const { return _defined.contains(name); }

  /// The source may define and expand macros as it is read.
  std::vector<Token> Expand(const Source& source);
  std::vector<Token> Expand(std::span<const Token> tokens);

private:
  struct Macro {
    bool isFunction = false;
    bool isExpanding = false;
    std::unordered_map<std::string_view, std::size_t> parameters;
    std::vector<Token> body;
  };

  class Stream;
  using Arguments = std::vector<std::vector<Token>>;

  Arguments ReadArguments(Stream& stream, const Macro& macro, const Token& name);
  std::vector<Token> Substitute(const Macro& macro, const Arguments& arguments, const Token& name);
  Token Stringize(std::span<const Token> argument, Position position);
  Token Paste(const Token& left, const Token& right, Position position);

  Diagnostics& _diagnostics;
  Texts& _texts;
  std::forward_list<Macro> _all;  ///< A macro outlives its #undef, which may stand among its own arguments.
  std::unordered_map<std::string_view, Macro*> _defined;
};

}  // namespace Sarnel::Headless::Hlsl
