/*
 * Reads typedefs, functions, variables and parameters from the tokens and records them in the unit
 * and in the scopes. ParseDeclaration tells a function from a list of variables; ParseDeclarator
 * then takes the name, dimensions, annotations and value of one variable, in that order. Declare
 * enters a name in the innermost scope, and Find looks it up from there outwards. Symbols point at
 * variables and functions inside the unit, so those must keep their addresses while the unit
 * grows. A null _function marks the global level, which decides the storage and the modifiers that
 * are allowed.
 */
#include <algorithm>

#include "headless/hlsl/parse/parser.h"

namespace Sarnel::Headless::Hlsl {
namespace {

using Storage = Variable::Storage;

// TakeName refuses these words; it tests modifiers and built-in types on their own.
constexpr std::string_view Keywords[] = {"break", "continue", "discard", "do",     "else", "false",   "for",
                                         "if",    "register", "return",  "struct", "true", "typedef", "while"};

/// The letters of the register sets, in the order of `Bytecode::RegisterSet`.
constexpr std::string_view RegisterLetters = "bics";

}  // namespace

// Calling back() on an empty span is undefined, so an empty token list gets a default end
// position.
Parser::Parser(Diagnostics& diagnostics, std::span<const Token> tokens, Bytecode::Profile profile, Folder fold)
    : _diagnostics(diagnostics),
      _tokens(diagnostics, tokens, tokens.empty() ? Position() : tokens.back().position, Code::Syntax),
      _profile(profile),
      _fold(std::move(fold)) {}

// unit = (declaration | ";")*
Unit Parser::Parse() && {
  while (!_tokens.AtEnd()) {
    if (!_tokens.Accept(";")) ParseDeclaration();
  }
  return std::move(_unit);
}

// An inner name hides an outer one, and null means that no scope has the name. The charge grows
// with the nesting: nothing below 16 open scopes, 2 for 40.
const Parser::Symbol* Parser::Find(std::string_view name) const {
  _diagnostics.Spend(_tokens.Here(), _scopes.size() / 16);
  for (std::size_t depth = _scopes.size(); depth-- > 0;) {
    if (const auto found = _scopes[depth].find(name); found != _scopes[depth].end()) return &found->second;
  }
  return nullptr;
}

/// In this language the variable of a for loop lives on after it, and may be declared again.
void Parser::Declare(std::string_view name, Position position, Symbol symbol) {
  // An existing entry is left alone by try_emplace, so the old symbol can still be examined. A new
  // i silently replaces the i of an earlier loop; a loop's i replaces a plain one of the same
  // scope with a warning; two plain ones fail.
  const auto [found, isNew] = _scopes.back().try_emplace(name);
  if (!isNew && !found->second.isLoopVariable) {
    if (!symbol.isLoopVariable) _diagnostics.Fail(position, Code::Redefinition, "redefinition of " + Quoted(name));
    _diagnostics.Warn(position, Code::Redefinition,
                      "the loop's " + Quoted(name) + " hides the earlier one from here on");
  }
  found->second = std::move(symbol);
}

// The shader's own type names pass, since the type test asks about built-in ones alone. An inner
// variable may therefore hide a struct.
const Token& Parser::TakeName() {
  const Token& token = _tokens.Peek();
  if (token.kind != Token::Kind::Name || ModifierOf(token) != 0 || BuiltInType(token.text) ||
      std::ranges::count(Keywords, token.text) != 0) {
    _tokens.Unexpected();
  }
  return _tokens.Take();
}

// A type followed by a parenthesis is a constructor call: float2(1, 2); is an expression, while
// float2 v; is a declaration.
bool Parser::StartsDeclaration() const {
  const Token& token = _tokens.Peek();
  return ModifierOf(token) != 0 || token.Is("typedef") || token.Is("struct") ||
         (TypeNamed(token) && !_tokens.Peek(1).Is("("));
}

// declarator = name ("[" "]")? dimensions annotations ("=" (assignment | list))?
Variable Parser::ParseDeclarator(const Specifiers& specifiers) {
  const Token& name = TakeName();
  if (specifiers.type.shape == Shape::Void) {
    _diagnostics.Fail(name.position, Code::BadDeclaration, Quoted(name.text) + " cannot be void");
  }
  // The look ahead at the closing bracket comes first, so that the opening one of a sized [4] is
  // left for ParseDimensions.
  const bool isOpen = _tokens.Peek(1).Is("]") && _tokens.Accept("[") && _tokens.Accept("]");
  // The packing is settled before the dimensions are wrapped around the type, so an array of
  // matrices has it in its elements.
  Variable variable{name.text, ParseDimensions(Packed(specifiers.type, specifiers.rowMajor)), name.position};
  variable.isConst = (specifiers.modifiers & Const) != 0;
  ParseAnnotations(variable);
  if (!isOpen && !_tokens.Peek().Is("=")) return variable;
  _tokens.Expect("=");
  if (!isOpen && !_tokens.Peek().Is("{")) {
    variable.initializer = _typing.Coerce(ParseAssignment(), variable.type);
    return variable;
  }
  Typing::Operands parts;
  ParseList(parts);
  // The open dimension follows from the components given. For float a[][2] = {1, 2, 3, 4} the type
  // so far is float[2], of size 2, so the length is 4 / 2 = 2. An empty list gives 0, which
  // ArrayOf refuses.
  if (isOpen) {
    std::size_t size = 0;
    for (const Operand part : parts) size += part->type.Size();
    variable.type = ArrayOf(variable.type, size / variable.type.Size(), name.position);
  }
  variable.initializer = _typing.Construct(name.position, variable.type, std::move(parts));
  return variable;
}

// list = "{" (element ("," element)* ","?)? "}"
// element = list | assignment
void Parser::ParseList(Typing::Operands& parts) {
  // Inner lists add to the same parts, so {{1, 2}, {3, 4}} gives the same four operands as {1, 2,
  // 3, 4}. The nesting guard counts the recursion.
  const Diagnostics::Nesting nesting(_diagnostics, _tokens.Here());
  _tokens.Expect("{");
  while (!_tokens.Accept("}")) {
    if (_tokens.Peek().Is("{")) {
      ParseList(parts);
    } else {
      parts.push_back(ParseAssignment());
    }
    // A comma may stand before the closing brace, because the loop looks for the brace again after
    // it.
    if (!_tokens.Peek().Is("}")) _tokens.Expect(",");
  }
}

// annotations = (":" (register | name))*
void Parser::ParseAnnotations(Variable& variable) {
  while (_tokens.Accept(":")) {
    if (_tokens.Accept("register")) {
      ParseRegister(variable);
    } else {
      variable.semantic = _tokens.Take(Token::Kind::Name).text;
    }
  }
}

// register = "register" "(" (profile ",")? name ")"
void Parser::ParseRegister(Variable& variable) {
  _tokens.Expect("(");
  bool applies = true;
  if (_tokens.Peek(1).Is(",")) {
    const std::string_view profile = Describe(_profile).name;
    const Token& named = _tokens.Take(Token::Kind::Name);
    // The full profile name or its first two letters will do: under ps_3_0, both ps_3_0 and ps
    // apply.
    applies = named.Is(profile) || named.Is(profile.substr(0, 2));
    _tokens.Take();
  }
  const Token& name = _tokens.Take(Token::Kind::Name);
  // Setting bit 0x20 turns an ASCII capital into its small letter, so C5 reads like c5: set 2, the
  // place of c in RegisterLetters, and index 5.
  const std::size_t set = RegisterLetters.find(static_cast<char>(name.text[0] | 0x20));
  const std::optional<std::uint32_t> index = ReadDecimal(name.text.substr(1));
  const bool isSampler = variable.type.Innermost().shape == Shape::Sampler;
  // The test for npos must come first, as it keeps RegisterLetters from being indexed out of
  // range. Samplers, and arrays of them, go with s registers and nothing else does. A register for
  // another profile is checked as well, though not stored.
  if (set == std::string_view::npos || !index || isSampler != (RegisterLetters[set] == 's')) {
    _diagnostics.Fail(name.position, Code::BadDeclaration, Quoted(name.text) + " is no register for this type");
  }
  if (applies) variable.bindings[set] = index;
  _tokens.Expect(")");
}

// declaration = typedef | function | specifiers (declarator ("," declarator)*)? ";"
const Statement* Parser::ParseDeclaration(bool isInLoopHead) {
  Statement block{Statement::Kind::Block, _tokens.Here()};
  const bool isGlobal = _function == nullptr;
  if (_tokens.Accept("typedef")) {
    ParseTypedef();
    return Add(block);
  }
  const Specifiers specifiers = ParseSpecifiers(Const | Static | (isGlobal ? IsUniform | Linkage : 0));
  // Functions are recognised at the global level alone, by the parenthesis after the name, so they
  // cannot be nested.
  if (isGlobal && _tokens.Peek(1).Is("(")) {
    ParseFunction(Packed(specifiers.type, specifiers.rowMajor));
    return Add(block);
  }
  if (specifiers.type.shape == Shape::Struct && _tokens.Accept(";")) return Add(block);
  do {
    Variable variable = ParseDeclarator(specifiers);
    variable.storage = (specifiers.modifiers & Static) != 0 ? Storage::Static
                       : isGlobal                           ? Storage::Uniform
                                                            : Storage::Local;
    // A global that is not static is a uniform and may go without a value even when const; static
    // and local ones may not.
    const bool needsValue = variable.isConst || variable.type.Innermost().shape == Shape::Sampler;
    if (needsValue && variable.storage != Storage::Uniform && !variable.initializer) {
      _diagnostics.Fail(variable.position, Code::BadDeclaration, Quoted(variable.name) + " needs a value");
    }
    // The symbol must point at the copy in the unit, since the local variable ends with this
    // round. The name is declared after its value was read, so in float x = x; the right side
    // means an outer x.
    const Variable* added = &_unit.variables.emplace_back(variable);
    Declare(added->name, added->position, {.variable = added, .isLoopVariable = isInLoopHead});
    if (added->storage == Storage::Local) {
      block.children.push_back(Add({.kind = Statement::Kind::Declare, .position = added->position, .variable = added}));
    }
  } while (_tokens.Accept(","));
  _tokens.Expect(";");
  return Add(std::move(block));
}

// parameter = specifiers declarator
Variable& Parser::ParseParameter() {
  const Specifiers specifiers = ParseSpecifiers(Const | IsUniform | In | Out);
  Variable parameter = ParseDeclarator(specifiers);
  parameter.storage = Storage::Parameter;
  parameter.isOut = (specifiers.modifiers & Out) != 0;
  // Without a direction a parameter is an input; inout sets both flags, and out alone leaves isIn
  // false.
  parameter.isIn = (specifiers.modifiers & In) != 0 || !parameter.isOut;
  parameter.isUniform = (specifiers.modifiers & IsUniform) != 0 || parameter.type.Innermost().shape == Shape::Sampler;
  if (parameter.isOut && (parameter.isUniform || parameter.isConst || parameter.initializer)) {
    _diagnostics.Fail(parameter.position, Code::BadDeclaration, Quoted(parameter.name) + " cannot be an output");
  }
  return _unit.variables.emplace_back(parameter);
}

// function = specifiers name "(" ("void" | parameter ("," parameter)*)? ")" annotations (block | ";")
void Parser::ParseFunction(const Type& result) {
  const Token& name = TakeName();
  Function header{{name.text, result, name.position}};
  _tokens.Expect("(");
  // This takes the void of f(void), but leaves a parameter list that starts with a void parameter
  // to fail in ParseDeclarator.
  if (_tokens.Peek(1).Is(")")) _tokens.Accept("void");
  while (!_tokens.Accept(")")) {
    if (!header.parameters.empty()) _tokens.Expect(",");
    header.parameters.push_back(&ParseParameter());
  }
  ParseAnnotations(header.result);
  const bool hasBody = !_tokens.Accept(";");
  // Declaring the function before its body is read lets the body find its own name.
  Function& function = DeclareFunction(header, hasBody);
  if (!hasBody) return;

  // ParseBlock opens no scope, so parameters share this one with the outermost locals of the body,
  // and a local cannot reuse a parameter's name.
  const Scope scope(*this);
  for (const Variable* parameter : function.parameters) {
    Declare(parameter->name, parameter->position, {.variable = parameter});
  }
  _function = &function;
  function.body = ParseBlock();
  _function = nullptr;
}

/// A definition takes the place of its declaration, and keeps the default values that were given there.
Function& Parser::DeclareFunction(const Function& header, bool hasBody) {
  const Variable& result = header.result;
  const Symbol* symbol = Find(result.name);
  // If the name belongs to a variable or a type, this call reports the redefinition; otherwise it
  // makes an empty symbol for the overloads.
  if (!symbol || symbol->overloads.empty()) Declare(result.name, result.position, {});
  std::vector<Function*>& overloads = _scopes.back()[result.name].overloads;
  _diagnostics.Spend(result.position, overloads.size() * (1 + header.parameters.size()));
  // Overloads are told apart by parameter types alone. Two that differ just in in and out
  // therefore match here and are refused below.
  const auto matches = [&](const Function* other) {
    return std::ranges::equal(header.parameters, other->parameters, {}, &Variable::type, &Variable::type);
  };
  const auto found = std::ranges::find_if(overloads, matches);
  if (found == overloads.end()) return *overloads.emplace_back(&_unit.functions.emplace_back(header));

  Function& earlier = **found;
  const auto flow = [](const Variable* parameter) { return std::pair(parameter->isIn, parameter->isOut); };
  if ((hasBody && earlier.body) || earlier.result.type != result.type ||
      !std::ranges::equal(header.parameters, earlier.parameters, {}, flow, flow)) {
    _diagnostics.Fail(result.position, Code::Redefinition, "redefinition of " + Quoted(result.name));
  }
  if (!hasBody) return earlier;
  for (std::size_t i = 0; i < header.parameters.size(); ++i) {
    if (!header.parameters[i]->initializer) header.parameters[i]->initializer = earlier.parameters[i]->initializer;
  }
  // Overwriting in place keeps the pointer in overloads, which earlier calls were given too,
  // leading to the definition.
  return earlier = header;
}

}  // namespace Sarnel::Headless::Hlsl
