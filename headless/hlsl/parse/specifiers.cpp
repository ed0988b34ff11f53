/*
 * Reads what stands before and after a declared name, namely modifiers, types, templates,
 * structures and array dimensions, and handles typedefs. ParseSpecifiers gathers the modifiers and
 * calls ParseType, which looks names up through TypeNamed or goes on to ParseStruct or
 * ParseTemplate. Array and structure types point at aggregates stored in the unit, and CheckBounds
 * limits their size and depth as they are built. A matrix without a stated packing stays that way
 * until Packed settles it at the declaration that uses it.
 */
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "headless/hlsl/parse/parser.h"

namespace Sarnel::Headless::Hlsl {
namespace {

// Bounds both the size of a whole type and the length of a single dimension.
constexpr std::uint32_t MaxComponents = 16384;
constexpr std::uint32_t MaxAggregateDepth = 16;

}  // namespace

// Zero means that the token is no modifier, which callers use as a test. One word may set two
// bits, as inout does.
unsigned Parser::ModifierOf(const Token& token) {
  static constexpr std::pair<std::string_view, unsigned> Modifiers[] = {
      {"const", Const},
      {"static", Static},
      {"uniform", IsUniform},
      {"extern", Linkage},
      {"shared", Linkage},
      {"inline", Linkage},
      {"in", In},
      {"out", Out},
      {"inout", In | Out},
      {"row_major", RowMajor},
      {"column_major", ColumnMajor},
  };
  for (const auto& [word, modifier] : Modifiers) {
    if (token.Is(word)) return modifier;
  }
  return 0;
}

std::optional<Type> Parser::TypeNamed(const Token& token) const {
  if (token.kind != Token::Kind::Name) return std::nullopt;
  const Symbol* symbol = Find(token.text);
  // A declared name decides alone: where a variable hides a struct, its symbol has no type and the
  // name is no type there.
  return symbol ? symbol->type : BuiltInType(token.text);
}

// specifiers = modifier* type
Parser::Specifiers Parser::ParseSpecifiers(unsigned allowed) {
  const Position position = _tokens.Here();
  unsigned modifiers = 0;
  for (unsigned modifier = 0; (modifier = ModifierOf(_tokens.Peek())) != 0; _tokens.Take()) {
    // Packings are let through here whatever the caller allows, and are checked against the type
    // below. Members and typedefs allow nothing else.
    if ((modifier & ~(allowed | Packings)) != 0) _tokens.Unexpected();
    modifiers |= modifier;
  }
  // Must be read before ParseType takes the token that carries it.
  const bool rowMajor = _tokens.Peek().rowMajor;
  Type type = ParseType();
  const unsigned packing = modifiers & Packings;
  // A packing needs the type itself to be a matrix, so a typedef for an array of matrices cannot
  // be given one.
  if (packing == Packings || (packing != 0 && type.shape != Shape::Matrix) ||
      ((modifiers & Static) != 0 && (modifiers & IsUniform) != 0)) {
    _diagnostics.Fail(position, Code::BadDeclaration, "these modifiers do not go with each other or with the type");
  }
  if (packing != 0) type.packing = packing == RowMajor ? Packing::RowMajor : Packing::ColumnMajor;
  return {type, modifiers, rowMajor};
}

// type = struct | name template?
Type Parser::ParseType() {
  if (_tokens.Accept("struct")) return ParseStruct();
  const std::optional<Type> type = TypeNamed(_tokens.Peek());
  if (!type) _tokens.Unexpected(", expected a type");
  const Token& name = _tokens.Take();
  return (name.Is("vector") || name.Is("matrix")) && _tokens.Accept("<") ? ParseTemplate(*type) : *type;
}

// template = "<" name "," size ("," size)? ">"
Type Parser::ParseTemplate(Type type) {
  const std::optional<Type> component = TypeNamed(_tokens.Peek());
  if (!component || component->shape != Shape::Scalar) _tokens.Unexpected(", expected a scalar type");
  _tokens.Take();
  const auto size = [&] {
    _tokens.Expect(",");
    // ParseUnary stops before the closing >, which a full expression would read as a comparison. A
    // sum must therefore stand in parentheses. The limit of 4 lets the result fit in eight bits.
    return static_cast<std::uint8_t>(FoldSize(ParseUnary(), 4));
  };
  // Rows come first: matrix<float, 3, 4> has 3 rows and 4 columns.
  if (type.shape == Shape::Matrix) type.rows = size();
  type.columns = size();
  _tokens.Expect(">");
  return type.WithBase(component->base);
}

// struct = "struct" name | "struct" name? "{" (specifiers declarator ("," declarator)* ";")+ "}"
Type Parser::ParseStruct() {
  const Position position = _tokens.Here();
  const Diagnostics::Nesting nesting(_diagnostics, position);
  // A known type without a brace after it is a use, as in struct S s;, and not a new structure.
  if (TypeNamed(_tokens.Peek()) && !_tokens.Peek(1).Is("{")) return ParseType();
  Aggregate structure{.name = _tokens.Peek().Is("{") ? "" : TakeName().text};
  std::unordered_set<std::string_view> names;
  _tokens.Expect("{");
  do {
    const Specifiers specifiers = ParseSpecifiers(0);
    do {
      const Variable member = ParseDeclarator(specifiers);
      if (member.initializer || member.type.Innermost().shape == Shape::Sampler || !names.insert(member.name).second) {
        _diagnostics.Fail(member.position, Code::BadDeclaration,
                          "the member " + Quoted(member.name) + " is a sampler, has a value or is declared twice");
      }
      // The size so far is the member's offset. After float3 a; float2 b; the offsets are 0 and 3
      // and the size is 5.
      structure.members.push_back({member.name, member.type, member.semantic, structure.size});
      structure.size += member.type.Size();
      structure.depth = std::max(structure.depth, member.type.Depth() + 1);
      // Checking after each member stops the sum long before it could overflow.
      CheckBounds(structure.size, structure.depth, member.position);
    } while (_tokens.Accept(","));
    _tokens.Expect(";");
  } while (!_tokens.Accept("}"));
  const Type type{.shape = Shape::Struct, .aggregate = &_unit.aggregates.emplace_back(std::move(structure))};
  // The name is declared after the members, so a structure cannot contain itself. It is read
  // through the aggregate because structure has been moved from.
  if (!type.aggregate->name.empty()) Declare(type.aggregate->name, position, {.type = type});
  return type;
}

// dimensions = ("[" assignment "]")*
Type Parser::ParseDimensions(const Type& element) {
  const Position position = _tokens.Here();
  if (!_tokens.Accept("[")) return element;
  const Diagnostics::Nesting nesting(_diagnostics, position);
  const std::uint32_t length = FoldSize(ParseAssignment(), MaxComponents);
  _tokens.Expect("]");
  // The remaining dimensions are wrapped first, so float a[2][3] is an array of 2 whose elements
  // are float[3], with size 6.
  return ArrayOf(ParseDimensions(element), length, position);
}

Type Parser::ArrayOf(const Type& element, std::size_t length, Position position) {
  const std::size_t size = element.Size() * length;
  if (size == 0) _diagnostics.Fail(position, Code::BadDeclaration, "an array cannot be empty");
  // Must come before the size is narrowed to 32 bits below.
  CheckBounds(size, element.Depth() + 1, position);
  _diagnostics.Spend(position, 8);
  const Aggregate array{static_cast<std::uint32_t>(size), element.Depth() + 1, element};
  return {.shape = Shape::Array, .aggregate = &_unit.aggregates.emplace_back(array)};
}

void Parser::CheckBounds(std::size_t size, std::uint32_t depth, Position position) {
  if (size > MaxComponents || depth > MaxAggregateDepth) {
    _diagnostics.Fail(position, Code::TooComplex, "the type is too large");
  }
}

std::uint32_t Parser::FoldSize(Operand expression, std::uint32_t most) {
  const float size = expression->type.shape == Shape::Scalar ? _fold(*expression)[0].Number() : 0;
  // The range is tested before the conversion, as converting a float outside the range of the
  // integer is undefined. A value of 2.5 passes the range and fails the floor test; a type that is
  // no scalar arrives as 0 and fails too.
  if (size >= 1 && size <= static_cast<float>(most) && size == std::floor(size)) {
    return static_cast<std::uint32_t>(size);
  }
  _diagnostics.Fail(expression->position, Code::BadDeclaration,
                    "a size must be a whole number from 1 to " + std::to_string(most));
}

/// Gives a packing to the matrices of a type that state none. Those in a structure have theirs already.
Type Parser::Packed(Type type, bool rowMajor) {
  if (type.shape == Shape::Array) {
    // Aggregates are not changed in place, since other types may point at them; the array is built
    // anew around the packed element.
    return ArrayOf(Packed(type.Element(), rowMajor), type.Length(), _tokens.Here());
  }
  if (type.shape == Shape::Matrix && type.packing == Packing::Unstated) {
    type.packing = rowMajor ? Packing::RowMajor : Packing::ColumnMajor;
  }
  return type;
}

// typedef = "typedef" specifiers name dimensions ("," name dimensions)* ";"
void Parser::ParseTypedef() {
  // The default packing is dropped here, so a matrix that states none takes the one in force where
  // the typedef is used.
  const Type type = ParseSpecifiers(0).type;
  do {
    const Token& name = TakeName();
    Declare(name.text, name.position, {.type = ParseDimensions(type)});
  } while (_tokens.Accept(","));
  _tokens.Expect(";");
}

}  // namespace Sarnel::Headless::Hlsl
