/*
 * Turns tokens into typed expressions by recursive descent, from the loosest binding to the
 * tightest: sequence, assignment and choice, binary operators, prefix operators and casts, postfix
 * operators, primaries. Each method reads its operands through the tighter ones and has _typing
 * build the node, so types are checked while parsing. Names are resolved against the scopes at the
 * moment they are read, so a variable must be declared before its use.
 */
#include "headless/hlsl/parse/parser.h"

namespace Sarnel::Headless::Hlsl {

// expression = assignment ("," assignment)*
Parser::Operand Parser::ParseExpression() {
  // Sequences group to the left. Arguments and list elements call ParseAssignment instead, which
  // leaves their commas as separators.
  Operand expression = ParseAssignment();
  while (_tokens.Accept(",")) expression = _typing.Sequence(expression->position, expression, ParseAssignment());
  return expression;
}

// assignment = binary ("?" expression ":" assignment | ("=" | "+=" | "-=" | "*=" | "/=" | "%=") assignment)?
Parser::Operand Parser::ParseAssignment() {
  const Diagnostics::Nesting nesting(_diagnostics, _tokens.Here());
  // Starting at 1 takes in the whole chain of binary operators. The recursion on the right side
  // then makes a = b = c group as a = (b = c).
  const Operand left = ParseBinary(1);
  const Position position = _tokens.Here();
  if (_tokens.Accept("=")) return _typing.Assign(position, left, ParseAssignment());
  if (_tokens.Accept("?")) {
    const Operand whenTrue = ParseExpression();
    _tokens.Expect(":");
    return _typing.Call(position, "?", {left, whenTrue, ParseAssignment()});
  }
  // The comparisons have been taken, so a pair that ends like this is a compound assignment.
  const Token& token = _tokens.Peek();
  // The kind is tested before the text is cut. For += the rest after one character is =, and the +
  // goes to Update; a single character leaves an empty rest and ends the expression.
  if (token.kind != Token::Kind::Symbol || token.text.substr(1) != "=") return left;
  _tokens.Take();
  return _typing.Update(position, Expression::Kind::Assign, token.text.substr(0, 1), left, ParseAssignment());
}

// binary = unary (operator unary)*
Parser::Operand Parser::ParseBinary(int loosest) {
  // Climbs by precedence. The right side accepts just tighter operators, so a - b - c becomes (a -
  // b) - c, while in a + b * c the product is read as the right side of the sum. Precedence must
  // give less than 1 for a token that is no binary operator, or the loop would run past the
  // expression.
  Operand left = ParseUnary();
  for (int precedence = 0; (precedence = Precedence(_tokens.Peek())) >= loosest;) {
    const Token& token = _tokens.Take();
    left = _typing.Call(token.position, token.text, {left, ParseBinary(precedence + 1)});
  }
  return left;
}

// unary = ("+" | "-" | "!" | "~" | "++" | "--") unary | "(" type dimensions ")" unary | postfix
Parser::Operand Parser::ParseUnary() {
  // The reference is still used after the token has been taken, so the cursor must keep its tokens
  // in place.
  const Token& token = _tokens.Peek();
  const Diagnostics::Nesting nesting(_diagnostics, token.position);
  if (token.kind != Token::Kind::Symbol) return ParsePostfix();
  if (_tokens.Accept("+") || _tokens.Accept("-") || _tokens.Accept("!") || _tokens.Accept("~")) {
    return _typing.Call(token.position, token.text, {ParseUnary()});
  }
  if (_tokens.Accept("++") || _tokens.Accept("--")) return Step(token, Expression::Kind::Assign, ParseUnary());
  // Looking two tokens ahead tells the cast (float2)v from the parenthesised constructor
  // (float2(1, 2)).
  if (!token.Is("(") || !TypeNamed(_tokens.Peek(1)) || _tokens.Peek(2).Is("(")) return ParsePostfix();
  _tokens.Take();
  const Type type = ParseDimensions(ParseType());
  _tokens.Expect(")");
  // The cast covers one unary operand: (int)a * b converts a and then multiplies.
  return _typing.Cast(token.position, ParseUnary(), type);
}

// postfix = primary ("." name | "[" expression "]" | "++" | "--")*
Parser::Operand Parser::ParsePostfix() {
  // Each suffix wraps what was read so far, so a.b[1] subscripts the field b of a.
  for (Operand operand = ParsePrimary();;) {
    const Token& token = _tokens.Peek();
    if (_tokens.Accept(".")) {
      operand = _typing.Field(token.position, operand, _tokens.Take(Token::Kind::Name).text);
    } else if (_tokens.Accept("[")) {
      operand = _typing.Subscript(token.position, operand, ParseExpression());
      _tokens.Expect("]");
    } else if (_tokens.Accept("++") || _tokens.Accept("--")) {
      operand = Step(token, Expression::Kind::Exchange, operand);
    } else {
      return operand;
    }
  }
}

// The second character of ++ or -- is the operator to apply with an integer 1. Prefix and postfix
// forms differ in the kind they pass.
Parser::Operand Parser::Step(const Token& token, Expression::Kind kind, Operand target) {
  const Operand one = _typing.Literal(token.position, Base::Int, 1);
  return _typing.Update(token.position, kind, token.text.substr(1), target, one);
}

// primary = number | "true" | "false" | "(" expression ")" | type arguments | name arguments?
Parser::Operand Parser::ParsePrimary() {
  const Token& token = _tokens.Peek();
  if (token.kind == Token::Kind::Number) {
    const auto [value, isInteger] = _tokens.TakeNumber();
    // The h suffix matters for numbers that are not integers: 1.5h is Half and 1.5 is Float.
    // Literals are held as float, so an integer above 16777216 may be rounded.
    const Base base = isInteger ? Base::Int : token.text.ends_with('h') ? Base::Half : Base::Float;
    return _typing.Literal(token.position, base, static_cast<float>(value));
  }
  if (_tokens.Accept("true") || _tokens.Accept("false")) {
    return _typing.Literal(token.position, Base::Bool, token.Is("true") ? 1 : 0);
  }
  if (_tokens.Accept("(")) {
    const Operand inner = ParseExpression();
    _tokens.Expect(")");
    return inner;
  }
  const std::optional<Type> named = TypeNamed(token);
  if (!named) return ParseName();
  // Structures and samplers have no constructor syntax, so their names are refused here.
  if (!named->IsNumeric()) _tokens.Unexpected();
  // The type is read again from the tokens, because vector or matrix may be followed by template
  // arguments.
  const Type type = ParseType();
  return _typing.Construct(token.position, type, ParseArguments());
}

Parser::Operand Parser::ParseName() {
  const Token& name = TakeName();
  if (_tokens.Peek().Is("(")) {
    Typing::Operands arguments = ParseArguments();
    const Symbol* symbol = Find(name.text);
    // An unknown name is passed on with no overloads, which leaves Call to resolve it by name, as
    // it does for operators.
    return _typing.Call(name.position, name.text, std::move(arguments),
                        symbol ? std::span(symbol->overloads) : std::span<Function* const>());
  }
  const Symbol* symbol = Find(name.text);
  // A function or type name without arguments also ends here, since its symbol has no variable.
  if (!symbol || !symbol->variable) {
    _diagnostics.Fail(name.position, Code::Undeclared, "undeclared identifier " + Quoted(name.text));
  }
  return _typing.Reference(name.position, *symbol->variable);
}

// arguments = "(" (assignment ("," assignment)*)? ")"
Typing::Operands Parser::ParseArguments() {
  Typing::Operands arguments;
  _tokens.Expect("(");
  if (_tokens.Accept(")")) return arguments;
  // An argument must follow a comma, so unlike a braced list this one cannot end in a comma.
  do arguments.push_back(ParseAssignment());
  while (_tokens.Accept(","));
  _tokens.Expect(")");
  return arguments;
}

}  // namespace Sarnel::Headless::Hlsl
