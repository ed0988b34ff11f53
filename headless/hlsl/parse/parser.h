#pragma once

#include <functional>
#include <unordered_map>

#include "headless/hlsl/parse/typing.h"
#include "headless/hlsl/preprocess/cursor.h"

namespace Sarnel::Headless::Hlsl {

/// Parses by recursive descent, resolving names and checking types as it goes.
class Parser {
public:
  /// Gives the value of a constant expression, in literals.
  using Folder = std::function<Value(const Expression&)>;

  /// The profile picks among the registers that a declaration names for different ones.
  Parser(Diagnostics& diagnostics, std::span<const Token> tokens, Bytecode::Profile profile, Folder fold);

  Unit Parse() &&;

private:
  using Operand = Typing::Operand;

  /// A variable, a type or the overloads of a function.
  struct Symbol {
    const Variable* variable = nullptr;
    std::optional<Type> type{};
    std::vector<Function*> overloads{};
    bool isLoopVariable = false;
  };

  class Scope {
  public:
    explicit Scope(Parser& parser) : _parser(parser) { _parser._scopes.emplace_back(); }
    Scope(const Scope&) = delete;
    ~Scope() { _parser._scopes.pop_back(); }

  private:
    Parser& _parser;
  };

  enum Modifier : unsigned {
    Const = 1 << 0,
    Static = 1 << 1,
    IsUniform = 1 << 2,
    Linkage = 1 << 3,  ///< Changes nothing in a shader that is compiled alone.
    In = 1 << 4,
    Out = 1 << 5,
    RowMajor = 1 << 6,
    ColumnMajor = 1 << 7,
    Packings = RowMajor | ColumnMajor,
  };

  /// What stands before the names in a declaration.
  struct Specifiers {
    Type type;
    unsigned modifiers = 0;
    bool rowMajor = false;  ///< The packing of a matrix that states none.
  };

  // specifiers.cpp
  static unsigned ModifierOf(const Token& token);
  std::optional<Type> TypeNamed(const Token& token) const;
  Specifiers ParseSpecifiers(unsigned allowed);
  Type ParseType();
  Type ParseTemplate(Type type);
  Type ParseStruct();
  Type ParseDimensions(const Type& element);
  Type ArrayOf(const Type& element, std::size_t length, Position position);
  void CheckBounds(std::size_t size, std::uint32_t depth, Position position);
  std::uint32_t FoldSize(Operand expression, std::uint32_t most);
  Type Packed(Type type, bool rowMajor);
  void ParseTypedef();

  // declarations.cpp
  const Symbol* Find(std::string_view name) const;
  void Declare(std::string_view name, Position position, Symbol symbol);
  const Token& TakeName();
  bool StartsDeclaration() const;
  Variable ParseDeclarator(const Specifiers& specifiers);
  void ParseList(Typing::Operands& parts);
  void ParseAnnotations(Variable& variable);
  void ParseRegister(Variable& variable);
  const Statement* ParseDeclaration(bool isInLoopHead = false);
  Variable& ParseParameter();
  void ParseFunction(const Type& result);
  Function& DeclareFunction(const Function& header, bool hasBody);

  // statements.cpp
  const Statement* Add(Statement statement);
  const Statement* ParseStatement();
  const Statement* ParseScoped();
  const Statement* ParseBlock();
  const Statement* ParseSimple(std::string_view end);
  const Statement* ParseIf(Position position);
  const Statement* ParseLoop(const Token& keyword);
  const Statement* ParseLoopBody();
  const Statement* ParseJump(const Token& keyword);
  Operand ParseCondition();

  // expressions.cpp
  Operand ParseExpression();
  Operand ParseAssignment();
  Operand ParseBinary(int loosest);
  Operand ParseUnary();
  Operand ParsePostfix();
  Operand ParsePrimary();
  Operand ParseName();
  Operand Step(const Token& token, Expression::Kind kind, Operand target);
  Typing::Operands ParseArguments();

  Diagnostics& _diagnostics;
  Cursor _tokens;
  Bytecode::Profile _profile;
  Folder _fold;
  Unit _unit;
  Typing _typing{_diagnostics, _unit};
  std::vector<std::unordered_map<std::string_view, Symbol>> _scopes{1};
  const Function* _function = nullptr;  ///< The one whose body is being read.
  bool _isInLoop = false;
};

}  // namespace Sarnel::Headless::Hlsl
