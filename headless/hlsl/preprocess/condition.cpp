/*
 * Decides a condition in two steps. The line is first macro-expanded, with `defined` answered on
 * the way in, before the name it asks about could be replaced. Then Evaluator computes the value
 * straight from the tokens by descent, without a tree. Operands that are passed over must still be
 * read to get beyond them, so they are computed too, with `counts` false.
 */
#include "headless/hlsl/preprocess/condition.h"

#include <algorithm>

namespace Sarnel::Headless::Hlsl {
namespace {

/// Values have 32 bits, and are worked on in 64 so that no operation overflows.
using Wide = std::int64_t;

// Every operator to which Precedence gives a rank needs an entry here, since the lookup by text is
// not checked for a miss.
struct Operator {
  std::string_view text;
  Wide (*apply)(Wide, Wide);
};

template <class Function>
constexpr auto Standard = [](Wide a, Wide b) -> Wide { return Function()(a, b); };

// Shift counts are taken modulo 32, so 1 << 33 gives 2.
constexpr Operator Operators[] = {
    {"*", Standard<std::multiplies<>>},
    {"/", Standard<std::divides<>>},
    {"%", Standard<std::modulus<>>},
    {"+", Standard<std::plus<>>},
    {"-", Standard<std::minus<>>},
    {"<<", [](Wide a, Wide b) { return a << (b & 31); }},
    {">>", [](Wide a, Wide b) { return a >> (b & 31); }},
    {"<", Standard<std::less<>>},
    {">", Standard<std::greater<>>},
    {"<=", Standard<std::less_equal<>>},
    {">=", Standard<std::greater_equal<>>},
    {"==", Standard<std::equal_to<>>},
    {"!=", Standard<std::not_equal_to<>>},
    {"&", Standard<std::bit_and<>>},
    {"^", Standard<std::bit_xor<>>},
    {"|", Standard<std::bit_or<>>},
    {"&&", Standard<std::logical_and<>>},
    {"||", Standard<std::logical_or<>>},
};

// Brings a result back to 32 bits: 2147483647 + 1 becomes -2147483648.
Wide Wrap(Wide value) { return static_cast<std::int32_t>(value); }

/// Each rule is told whether its value counts: a division by zero that is passed over is no error.
class Evaluator {
public:
  Evaluator(Diagnostics& diagnostics, Cursor& line) : _diagnostics(diagnostics), _line(line) {}

  // conditional = binary ("?" conditional ":" conditional)?
  Wide Conditional(bool counts) {
    const Diagnostics::Nesting nesting(_diagnostics, _line.Here());
    const Wide condition = Binary(1, counts);
    if (!_line.Accept("?")) return condition;
    // Both branches are read, but only the chosen one counts: 1 ? 2 : 1 / 0 is 2, without an
    // error.
    const Wide first = Conditional(counts && condition != 0);
    _line.Expect(":");
    const Wide second = Conditional(counts && condition == 0);
    return condition != 0 ? first : second;
  }

private:
  // binary = unary (operator unary)*
  Wide Binary(int loosest, bool counts) {
    Wide left = Unary(counts);
    while (Precedence(_line.Peek()) >= loosest) {
      const Token& token = _line.Take();
      // The right side takes only tighter operators, so equal ones group from the left: 8 - 3 - 2
      // is 5 - 2. It does not count after a nonzero left of || or a zero left of &&.
      const Wide right = Binary(Precedence(token) + 1, counts && !token.Is(left != 0 ? "||" : "&&"));
      if (right != 0 || !(token.Is("/") || token.Is("%"))) {
        left = Wrap(std::ranges::find(Operators, token.text, &Operator::text)->apply(left, right));
      } else if (counts) {
        _diagnostics.Fail(token.position, Code::BadDirective, "division by zero in a condition");
      }
    }
    return left;
  }

  // unary = ("+" | "-" | "!" | "~") unary | "(" conditional ")" | name | integer
  Wide Unary(bool counts) {
    const Diagnostics::Nesting nesting(_diagnostics, _line.Here());
    if (_line.Accept("+")) return Unary(counts);
    if (_line.Accept("-")) return Wrap(-Unary(counts));
    if (_line.Accept("!")) return Unary(counts) == 0;
    if (_line.Accept("~")) return ~Unary(counts);
    // A name left over after expansion is 0, except true, which is 1.
    if (_line.Peek().kind == Token::Kind::Name) return _line.Take().Is("true");
    if (!_line.Accept("(")) return Wrap(_line.TakeInteger());
    const Wide value = Conditional(counts);
    _line.Expect(")");
    return value;
  }

  Diagnostics& _diagnostics;
  Cursor& _line;
};

}  // namespace

bool EvaluateCondition(Diagnostics& diagnostics, Macros& macros, Cursor& line) {
  // defined = "defined" (name | "(" name ")")
  const std::vector<Token> tokens = macros.Expand([&] {
    // At the end of the line an empty token, of kind End, tells Expand to stop.
    if (!line.Accept("defined")) return line.AtEnd() ? Token() : line.Take();
    const bool isBracketed = line.Accept("(");
    const Token& name = line.Take(Token::Kind::Name);
    if (isBracketed) line.Expect(")");
    return Token{macros.IsDefined(name.text) ? "1" : "0", name.position, Token::Kind::Number};
  });
  Cursor expanded(diagnostics, tokens, line.Here(), Code::BadDirective);
  const bool holds = Evaluator(diagnostics, expanded).Conditional(true) != 0;
  // Refuses what is left behind a complete condition, as in 1 2.
  expanded.ExpectEnd();
  return holds;
}

}  // namespace Sarnel::Headless::Hlsl
