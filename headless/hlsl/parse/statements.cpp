/*
 * Builds the statement tree of a function body. ParseStatement picks a method by the first token,
 * and each method stores its node in the unit through Add after its children, so parents hold
 * pointers to finished statements. A for loop is rewritten as a While, and an absent branch, step
 * or expression becomes an empty block, which keeps the number of children fixed. _isInLoop and
 * _function carry the context that jumps are checked against.
 */
#include <utility>

#include "headless/hlsl/parse/parser.h"

namespace Sarnel::Headless::Hlsl {

using Kind = Statement::Kind;

// The returned pointer is kept by the parent, so the container must not move its elements when it
// grows.
const Statement* Parser::Add(Statement statement) { return &_unit.statements.emplace_back(std::move(statement)); }

// statement = hint* (block | if | loop | jump | declaration | expression? ";")
// hint = "[" ("unroll" | "loop" | "branch" | "flatten") "]"
const Statement* Parser::ParseStatement() {
  const Diagnostics::Nesting nesting(_diagnostics, _tokens.Here());
  while (_tokens.Accept("[")) {
    // Hints are read and dropped. Expecting the last of the four words makes an unknown hint fail.
    if (!_tokens.Accept("unroll") && !_tokens.Accept("loop") && !_tokens.Accept("branch")) _tokens.Expect("flatten");
    _tokens.Expect("]");
  }
  const Token& token = _tokens.Peek();
  if (token.Is("{")) {
    const Scope scope(*this);
    return ParseBlock();
  }
  if (_tokens.Accept("if")) return ParseIf(token.position);
  if (token.Is("for") || token.Is("while") || token.Is("do")) return ParseLoop(_tokens.Take());
  if (token.Is("return") || token.Is("break") || token.Is("continue") || token.Is("discard")) {
    const Statement* jump = ParseJump(_tokens.Take());
    _tokens.Expect(";");
    return jump;
  }
  return StartsDeclaration() ? ParseDeclaration() : ParseSimple(";");
}

// Gives a branch or loop body a scope even without braces, so a variable declared as the sole
// statement ends with it.
const Statement* Parser::ParseScoped() {
  const Scope scope(*this);
  return ParseStatement();
}

// block = "{" statement* "}"
const Statement* Parser::ParseBlock() {
  // Opening a scope is left to the caller, which lets a function body share the scope of its
  // parameters.
  Statement block{Kind::Block, _tokens.Here()};
  _tokens.Expect("{");
  while (!_tokens.Accept("}")) block.children.push_back(ParseStatement());
  return Add(std::move(block));
}

// The end is a semicolon for a statement and a closing parenthesis for the step of a for loop.
const Statement* Parser::ParseSimple(std::string_view end) {
  const Position position = _tokens.Here();
  if (_tokens.Accept(end)) return Add({Kind::Block, position});
  const Operand expression = ParseExpression();
  _tokens.Expect(end);
  return Add({Kind::Evaluate, position, expression});
}

// condition = "(" expression ")"
Parser::Operand Parser::ParseCondition() {
  _tokens.Expect("(");
  const Operand condition = _typing.Condition(ParseExpression());
  _tokens.Expect(")");
  return condition;
}

// if = "if" condition statement ("else" statement)?
const Statement* Parser::ParseIf(Position position) {
  const Operand condition = ParseCondition();
  const Statement* whenTrue = ParseScoped();
  const Statement* whenFalse = _tokens.Accept("else") ? ParseScoped() : Add({Kind::Block, position});
  return Add({Kind::If, position, condition, {whenTrue, whenFalse}});
}

// loop = "while" condition statement
//      | "do" statement "while" condition ";"
//      | "for" "(" (declaration | expression? ";") expression? ";" expression? ")" statement
const Statement* Parser::ParseLoop(const Token& keyword) {
  const Position position = keyword.position;
  if (keyword.Is("while")) {
    const Operand condition = ParseCondition();
    // The children of a loop are the body and then the step, which is empty here.
    return Add({Kind::While, position, condition, {ParseLoopBody(), Add({Kind::Block, position})}});
  }
  if (keyword.Is("do")) {
    const Statement* body = ParseLoopBody();
    _tokens.Expect("while");
    // The body's scope has been closed by now, so its variables cannot be used in the condition.
    const Operand condition = ParseCondition();
    _tokens.Expect(";");
    return Add({Kind::DoWhile, position, condition, {body, Add({Kind::Block, position})}});
  }
  _tokens.Expect("(");
  // No scope is opened for the head, so its variable lands in the surrounding one and outlives the
  // loop.
  const Statement* start = StartsDeclaration() ? ParseDeclaration(true) : ParseSimple(";");
  const Operand condition =
      _tokens.Peek().Is(";") ? _typing.Literal(position, Base::Bool, 1) : _typing.Condition(ParseExpression());
  _tokens.Expect(";");
  // The step is read before the body, as it stands in the text, but is stored after it. For (int i
  // = 0; i < 4; i++) f(i); the result is a block that holds the declaration of i and a While on i
  // < 4 with the children f(i) and i++.
  const Statement* step = ParseSimple(")");
  const Statement* loop = Add({Kind::While, position, condition, {ParseLoopBody(), step}});
  return Add({Kind::Block, position, nullptr, {start, loop}});
}

const Statement* Parser::ParseLoopBody() {
  // The earlier value is put back afterwards, so a break that follows an inner loop still counts
  // as inside the outer one.
  const bool wasInLoop = std::exchange(_isInLoop, true);
  const Statement* body = ParseScoped();
  _isInLoop = wasInLoop;
  return body;
}

// jump = ("return" expression? | "break" | "continue" | "discard") ";"
const Statement* Parser::ParseJump(const Token& keyword) {
  const Position position = keyword.position;
  if (keyword.Is("discard")) {
    // In HLSL, clip drops the pixel when its argument is below zero, so -1 does so without
    // condition. No overloads are passed, so a clip function of the shader's own is not offered.
    return Add({Kind::Evaluate, position, _typing.Call(position, "clip", {_typing.Literal(position, Base::Int, -1)})});
  }
  if (!keyword.Is("return")) {
    if (!_isInLoop) _diagnostics.Fail(position, Code::Syntax, Quoted(keyword.text) + " stands outside a loop");
    return Add({keyword.Is("break") ? Kind::Break : Kind::Continue, position});
  }
  // Statements are read within function bodies alone, so _function is set here.
  const Variable& result = _function->result;
  if (!_tokens.Peek().Is(";")) return Add({Kind::Return, position, _typing.Coerce(ParseExpression(), result.type)});
  if (result.type.shape != Shape::Void) {
    _diagnostics.Fail(position, Code::MissingReturn, Quoted(result.name) + " must return a value");
  }
  return Add({Kind::Return, position});
}

}  // namespace Sarnel::Headless::Hlsl
