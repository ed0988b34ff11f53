#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Sarnel::Headless::Hlsl {

/// A line of the source. The default is no position at all.
struct Position {
  std::uint32_t file = 0;  ///< As `Diagnostics::AddFile` gave it; 0 is the top-level source.
  std::uint32_t line = 0;
};

/// The number that a message carries.
enum class Code : std::uint16_t {
  UnclosedComment = 1001,
  BadDirective = 1500,
  ErrorDirective = 1503,
  NoIncluder = 1505,
  IncludesTooDeep = 1506,
  IncludeNotFound = 1507,
  BadMacroUse = 1516,
  MacroRedefined = 1519,
  UnknownPragma = 1568,
  Syntax = 3000,
  Redefinition = 3003,
  Undeclared = 3004,
  BadDeclaration = 3006,
  NoOverload = 3013,
  ComponentCount = 3014,
  BadConversion = 3017,
  BadSubscript = 3018,
  TypeMismatch = 3020,
  NotAssignable = 3025,
  NotConstant = 3058,
  TooComplex = 3079,
  Truncation = 3206,
  Recursion = 3500,
  NoEntryPoint = 3501,
  BadSemantic = 3502,
  OutOfBounds = 3504,
  UnknownProfile = 3506,
  MissingReturn = 3507,
  CannotUnroll = 3511,
  IncompleteOutput = 3578,
  Uninitialized = 4000,
  OutOfRegisters = 4505,
  NotInProfile = 4532,
  NotFinite = 4579,
  DoesNotFit = 5608,
};

/// Thrown once an error has been logged, and caught in `Compile`.
struct Failure {};

/// The messages of one compilation, and the bounds on its time and its stack.
class Diagnostics {
public:
  /// Stands in each function that recurses as deep as the source asks.
  class Nesting {
  public:
    Nesting(Diagnostics& diagnostics, Position position) : _depth(diagnostics._depth) {
      if (++_depth > MaxDepth) diagnostics.Fail(position, Code::TooComplex, "the source is nested too deeply");
    }
    Nesting(const Nesting&) = delete;
    ~Nesting() { --_depth; }

  private:
    unsigned& _depth;
  };

  std::uint32_t AddFile(std::string_view name);

  void Warn(Position position, Code code, std::string_view text);
  [[noreturn]] void Fail(Position position, Code code, std::string_view text);

  /// Accounts for work that the length of the source does not bound. A step is about what one token or one component
  /// of a value costs.
  void Spend(Position position, std::size_t steps) {
    if ((_steps += steps) > MaxSteps) Fail(position, Code::TooComplex, "the source expands to too much code");
  }

  std::string TakeMessages() { return std::move(_messages); }

private:
  static constexpr unsigned MaxDepth = 256;
  static constexpr std::size_t MaxSteps = 2'000'000;

  void Log(Position position, std::string_view severity, Code code, std::string_view text);

  std::vector<std::string> _files{""};
  std::string _messages;
  std::size_t _steps = 0;
  unsigned _depth = 0;
};

/// A name as it stands in a message.
inline std::string Quoted(std::string_view text) { return '\'' + std::string(text) + '\''; }

}  // namespace Sarnel::Headless::Hlsl
