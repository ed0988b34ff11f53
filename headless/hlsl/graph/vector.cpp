/*
 * Turns arithmetic on vectors of up to four scalars into graph nodes, or into none where the
 * result is already known. Apply folds literal lanes, tries identities such as adding 0, and hands
 * what is left to Complete, which packs it into one shared node. Comparisons and Select take
 * different routes for pixel and vertex shaders, and Compare leaves the very form of cmp that
 * SelectByCmp looks for. A vector made from a plain number has no graph, so functions that ask for
 * the profile need an operand that has one.
 */
#include "headless/hlsl/graph/vector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Sarnel::Headless::Hlsl {
namespace {

/// An instruction that works lane by lane, and what it makes of numbers.
struct Operation {
  Opcode opcode;
  // Must agree with the opcode. Operations on one operand ignore the second argument.
  float (*fold)(float, float);
  bool saturates = false;
};

constexpr Operation Add{Opcode::Add, [](float a, float b) { return a + b; }};
constexpr Operation Mul{Opcode::Mul, [](float a, float b) { return a * b; }};
constexpr Operation Minimum{Opcode::Min, [](float a, float b) { return a < b ? a : b; }};
constexpr Operation Maximum{Opcode::Max, [](float a, float b) { return a >= b ? a : b; }};
constexpr Operation Slt{Opcode::Slt, [](float a, float b) { return a < b ? 1.0f : 0.0f; }};
constexpr Operation Sge{Opcode::Sge, [](float a, float b) { return a >= b ? 1.0f : 0.0f; }};
// Counts up from the next lower whole number, also below zero: -1.25 gives -1.25 + 2 = 0.75. Floor
// and Truncate build on that.
constexpr Operation Frc{Opcode::Frc, [](float a, float) { return a - std::floor(a); }};
constexpr Operation Rcp{Opcode::Rcp, [](float a, float) { return 1 / a; }};
constexpr Operation Rsq{Opcode::Rsq, [](float a, float) { return 1 / std::sqrt(std::abs(a)); }};
constexpr Operation Exp{Opcode::Exp, [](float a, float) { return std::exp2(a); }};
constexpr Operation Log{Opcode::Log, [](float a, float) { return std::log2(std::abs(a)); }};
// There is no opcode for this: it is a mov with the saturate flag set.
constexpr Operation Sat{Opcode::Mov, [](float a, float) { return a > 0 ? std::min(a, 1.0f) : 0.0f; }, true};

/// The result of an operation on some vectors, with no lane known yet.
Vector Blank(const Vector& a, const Vector& b, const Vector& c = {}) {
  Vector result;
  // Plain numbers bring no graph, so the first operand that has one lends it. It stays null if
  // none has.
  result.graph = a.graph ? a.graph : b.graph ? b.graph : c.graph;
  result.size = std::max({a.size, b.size, c.size});
  return result;
}

bool IsKnown(Scalar scalar) { return !scalar.IsAbsent(); }
bool IsLiteral(const Vector& a) { return std::ranges::all_of(a, &Scalar::IsLiteral); }

/// Computes the lanes of `result` that are not known yet with one node, and equal lanes only once.
Vector Complete(Vector result, Node node, const Vector& a, const Vector& b = {}, const Vector& c = {}) {
  // Must come before the graph is used, since a result made of plain numbers alone may have none.
  if (std::ranges::all_of(result, IsKnown)) return result;
  auto& [first, second, third] = node.operands;
  Bytecode::Swizzle laneOf{};
  for (std::size_t i = 0; i < result.size; ++i) {
    if (IsKnown(result.lanes[i])) continue;
    // Looks for an earlier lane with the same operands and stops at i if there is none. For the
    // operand (u, v, u, v) laneOf becomes 0, 1, 0, 1, and the node computes two lanes.
    std::uint8_t& lane = laneOf[i];
    while (lane < i && !(first[lane] == a[i] && second[lane] == b[i] && third[lane] == c[i])) ++lane;
    first[lane] = a[i];
    second[lane] = b[i];
    third[lane] = c[i];
  }
  const NodeId id = result.graph->Share(node);
  for (std::size_t i = 0; i < result.size; ++i) {
    if (!IsKnown(result.lanes[i])) result.lanes[i] = Scalar::Result(id, laneOf[i]);
  }
  return result;
}

/// What an operation gives if one of its operands decides it; otherwise absent.
Scalar Identity(Opcode opcode, Scalar a, Scalar b) {
  // Brings a literal to the right, so that each identity is tested once. Add and mul do not mind
  // the order, and other opcodes reach the absent result below.
  if (a.IsLiteral()) std::swap(a, b);
  if (opcode == Opcode::Add && b.Is(0)) return a;
  // Gives 0 without regard to the other factor, even if that may be infinite at run time.
  if (opcode == Opcode::Mul && b.Is(0)) return b;
  if (opcode == Opcode::Mul && b.Is(1)) return a;
  if (opcode == Opcode::Mul && b.Is(-1)) return -a;
  return {};
}

Vector Fold(float (*fold)(float, float), const Vector& a, const Vector& b) {
  Vector result = Blank(a, b);
  for (std::size_t i = 0; i < result.size; ++i) {
    // An absent second scalar means an operation on one operand. The fold is then passed a 0 that
    // it ignores.
    if (a[i].IsLiteral() && (b[i].IsLiteral() || !IsKnown(b[i]))) {
      result.lanes[i] = Scalar::Literal(fold(a[i].Number(), b[i].Number()));
    }
  }
  return result;
}

/// Identities are used only if they leave no lane to compute: a lane of an instruction is free, and a move is not.
Vector Apply(const Operation& operation, const Vector& a, const Vector& b = {}) {
  const Vector folded = Fold(operation.fold, a, b);
  Vector simplified = folded;
  for (std::size_t i = 0; i < folded.size; ++i) {
    if (!IsKnown(folded.lanes[i])) simplified.lanes[i] = Identity(operation.opcode, a[i], b[i]);
  }
  // In (u, v) + (0, 0) both lanes simplify and no node is made. In (u, v) + (0, w) only the first
  // does, so the add computes both from `folded`, which spares a move to bring u and v + w
  // together.
  if (std::ranges::all_of(simplified, IsKnown)) return simplified;
  return Complete(folded, {.opcode = operation.opcode, .saturates = operation.saturates}, a, b);
}

/// Takes from `rest` the lanes of `result` that are not known yet.
Vector Fill(Vector result, const Vector& rest) {
  for (std::size_t i = 0; i < result.size; ++i) {
    if (!IsKnown(result.lanes[i])) result.lanes[i] = rest[i];
  }
  return result;
}

/// The one comparison that a pixel shader has.
Vector IfNotNegative(const Vector& test, const Vector& whenTrue, const Vector& whenFalse) {
  // Takes whenTrue where the test is at least 0. Nothing is folded here, so callers put literal
  // lanes in place themselves.
  return Complete(Blank(test, whenTrue, whenFalse), {.opcode = Opcode::Cmp}, test, whenTrue, whenFalse);
}

/// A condition that is itself a cmp between 0 and 1 lends its test.
Vector SelectByCmp(const Vector& condition, const Vector& whenTrue, const Vector& whenFalse) {
  Vector test = Blank(condition, whenTrue, whenFalse), first = test, second = test;
  for (std::size_t i = 0; i < test.size; ++i) {
    const Scalar scalar = condition[i];
    // The pointer leads into the graph's own storage. It holds during this loop because nothing is
    // appended before the cmp at the end.
    const Node* node = test.graph->SourceOf(scalar);
    const auto isCmp = [&](float a, float b) {
      return node && node->Is(Opcode::Cmp) && node->operands[1][scalar.lane].Is(a) &&
             node->operands[2][scalar.lane].Is(b);
    };
    // A condition made as t >= 0 ? 1 : 0 is replaced by t with the arms in order, and t >= 0 ? 0 :
    // 1 by t with the arms swapped. Any other condition is negated: 0 passes the test and takes
    // the first arm, whenFalse, while -1 fails and takes whenTrue.
    test.lanes[i] = isCmp(1, 0) || isCmp(0, 1) ? node->operands[0][scalar.lane] : -scalar;
    first.lanes[i] = isCmp(1, 0) ? whenTrue[i] : whenFalse[i];
    second.lanes[i] = isCmp(1, 0) ? whenFalse[i] : whenTrue[i];
  }
  return IfNotNegative(test, first, second);
}

/// Weighing the two is cheaper, but zero times infinity is not zero. So where one may overflow or divide by zero, what
/// is not chosen is pushed below every number instead.
Vector SelectByArithmetic(const Vector& condition, const Vector& whenTrue, const Vector& whenFalse) {
  const auto isFinite = [&](Scalar scalar) { return std::isfinite(condition.graph->BoundOf(scalar)); };
  if (std::ranges::all_of(whenTrue, isFinite) && std::ranges::all_of(whenFalse, isFinite)) {
    return (1 - condition) * whenFalse + condition * whenTrue;
  }
  // The ceiling is the largest float where the condition is 1 and its negative where it is 0. With
  // 1, Min leaves whenTrue alone and holds whenFalse at or below the lowest float, so Max returns
  // whenTrue; with 0 the roles change. A chosen infinity comes out as the largest float of its
  // sign.
  const Vector ceiling = (condition * 2 - 1) * std::numeric_limits<float>::max();
  return Max(Min(whenTrue, ceiling), Min(whenFalse, -ceiling));
}

Vector Compare(const Operation& operation, const Vector& a, const Vector& b) {
  const Vector folded = Fold(operation.fold, a, b);
  // Vertex shaders have slt and sge, so Apply will do. It also returns a result that is literal
  // throughout without making a node.
  if (!folded.graph->IsPixel() || IsLiteral(folded)) return Apply(operation, a, b);
  // The outcomes for a - b >= 0 and below are read off the fold with 1, 0 and 0, 1. For slt they
  // are 0 and 1, for sge 1 and 0. This works because both treat a tie as they treat a > b.
  return Fill(folded, IfNotNegative(a - b, operation.fold(1, 0), operation.fold(0, 1)));
}

}  // namespace

Vector::Vector(Graph& owner, std::span<const Scalar> components) : graph(&owner), size(components.size()) {
  std::ranges::copy(components, lanes.begin());
}

Vector Vector::Of(std::initializer_list<Vector> parts) {
  Vector result;
  // The size doubles as the place to write next, so it has to start at 0. There may be at most
  // four parts, and only the first lane of each is used.
  result.size = 0;
  for (const Vector& part : parts) {
    if (part.graph) result.graph = part.graph;
    result.lanes[result.size++] = part[0];
  }
  return result;
}

Vector Vector::Pick(std::string_view letters) const {
  Vector result(*graph, Scalar());
  result.size = 0;
  // Letters other than x, y, z and w are not caught, and more than four would overrun the lanes.
  for (const char letter : letters) result.lanes[result.size++] = (*this)[std::string_view("xyzw").find(letter)];
  return result;
}

Vector ResultOf(Graph& graph, const Node& node) {
  const NodeId id = graph.Share(node);
  return {graph, Lanes{Scalar::Result(id, 0), Scalar::Result(id, 1), Scalar::Result(id, 2), Scalar::Result(id, 3)}};
}

Vector operator-(const Vector& a) {
  Vector result = a;
  // Costs no instruction: a result only flips its flag, and a literal changes its bits.
  for (Scalar& scalar : result.lanes) scalar = -scalar;
  return result;
}

Vector operator+(const Vector& a, const Vector& b) { return Apply(Add, a, b); }
Vector operator-(const Vector& a, const Vector& b) { return a + -b; }
Vector operator*(const Vector& a, const Vector& b) { return Apply(Mul, a, b); }

Vector operator/(const Vector& a, const Vector& b) {
  // Two literals are divided directly, with one rounding. Other lanes multiply by the reciprocal,
  // which is itself folded for a literal divisor: x / 4 becomes x * 0.25.
  return Fill(Fold([](float x, float y) { return x / y; }, a, b), a * Apply(Rcp, b));
}

Vector Min(const Vector& a, const Vector& b) { return Apply(Minimum, a, b); }
Vector Max(const Vector& a, const Vector& b) { return Apply(Maximum, a, b); }
Vector Abs(const Vector& a) { return Max(a, -a); }
Vector Saturate(const Vector& a) { return a.graph->IsPixel() ? Apply(Sat, a) : Min(Max(a, 0), 1); }

Vector Fraction(const Vector& a) {
  if (a.graph->Profile() != Bytecode::Profile::Vs11) return Apply(Frc, a);
  // There frc takes three slots for two components, and expp leaves the fraction of one in y.
  Vector result = Fold(Frc.fold, a, {});
  for (std::size_t i = 0; i < a.size; ++i) {
    // Each lane that is not literal asks for a node of its own, but Share can give equal scalars
    // the same one.
    if (!a[i].IsLiteral()) result.lanes[i] = ResultOf(*a.graph, {.opcode = Opcode::ExpP, .operands = {Lanes{a[i]}}})[1];
  }
  return result;
}

Vector Floor(const Vector& a) { return a - Fraction(a); }
// Floor goes one too far for a negative number with a fraction, and the product of the two
// comparisons is 1 just there: -1.25 gives -2 + 1 = -1, while -2 stays.
Vector Truncate(const Vector& a) { return Floor(a) + Less(a, 0) * Less(0, Fraction(a)); }
Vector InverseRoot(const Vector& a) { return Apply(Rsq, a); }
Vector Exp2(const Vector& a) { return Apply(Exp, a); }
Vector Log2(const Vector& a) { return Apply(Log, a); }

Vector Dot(const Vector& a, const Vector& b) {
  Graph& graph = *a.graph;
  std::size_t terms = 0, size = 0;
  for (std::size_t i = 0; i < a.size; ++i) {
    // Products with a literal 0 do not count. For (x, y, 0, w) there are three terms but the size
    // is 4, so dp4 is taken.
    if (a[i].Is(0) || b[i].Is(0)) continue;
    ++terms;
    size = i + 1;
  }
  // With no terms the sum is a literal 0, which still carries the graph.
  if (terms <= 2 || (IsLiteral(a) && IsLiteral(b))) {
    Vector sum(graph, Scalar::Literal(0));
    for (std::size_t i = 0; i < size; ++i) sum = sum + a.Lane(i) * b.Lane(i);
    return sum;
  }
  Node node{.opcode = size == 3 ? Opcode::Dp3 : Opcode::Dp4};
  std::copy_n(a.begin(), size, node.operands[0].begin());
  // Reads as many lanes of b as of a, so both should have the same size.
  std::copy_n(b.begin(), size, node.operands[1].begin());
  return ResultOf(graph, node).Lane(0);
}

Vector Less(const Vector& a, const Vector& b) { return Compare(Slt, a, b); }
Vector AtLeast(const Vector& a, const Vector& b) { return Compare(Sge, a, b); }
// Neither slt nor sge tests for equality, but a magnitude is at most 0 only when it is 0.
Vector Equal(const Vector& a, const Vector& b) { return AtLeast(0, Abs(a - b)); }
Vector Unequal(const Vector& a, const Vector& b) { return Less(0, Abs(a - b)); }
Vector Not(const Vector& condition) { return Select(condition, 0, 1); }

Vector Select(const Vector& condition, const Vector& whenTrue, const Vector& whenFalse) {
  Vector result = Blank(condition, whenTrue, whenFalse);
  for (std::size_t i = 0; i < result.size; ++i) {
    if (condition[i].IsLiteral()) {
      result.lanes[i] = condition[i].Is(0) ? whenFalse[i] : whenTrue[i];
    } else if (whenTrue[i] == whenFalse[i] || whenFalse[i] == Scalar::Unset()) {
      // An arm that was never given a value may be anything, so the other one is taken and no
      // instruction is spent.
      result.lanes[i] = whenTrue[i];
    } else if (whenTrue[i] == Scalar::Unset()) {
      result.lanes[i] = whenFalse[i];
    } else if (whenTrue[i].Is(1) && whenFalse[i].Is(0)) {
      // Relies on a condition being exactly 0 or 1.
      result.lanes[i] = condition[i];
    }
  }
  if (std::ranges::all_of(result, IsKnown)) return result;
  // The whole vectors are passed on, and Fill keeps the lanes that were settled above.
  return Fill(result, (result.graph->IsPixel() ? SelectByCmp : SelectByArithmetic)(condition, whenTrue, whenFalse));
}

// Starts from a blank result and folds nothing, so literals too go through the mov.
Vector Copy(const Vector& a) { return Complete(Blank(a, {}), {.opcode = Opcode::Mov}, a); }

Vector Convert(const Vector& a, Base from, Base to) {
  // Relies on the order of the base types. A wider type holds the value as it is, so only
  // narrowing to one below half takes work: 0.5 becomes 1 as a bool but 0 as an int.
  if (to >= from || to >= Base::Half) return a;
  Vector result = to == Base::Bool ? Unequal(a, 0) : Truncate(a);
  for (std::size_t i = 0; i < a.size; ++i) {
    // Keeps an unset lane recognizable, so that Select can still drop it.
    if (a[i] == Scalar::Unset()) result.lanes[i] = a[i];
  }
  return result;
}

Sum SplitSum(const Graph& graph, Scalar scalar) {
  if (scalar.IsLiteral()) return {Scalar::Literal(0), scalar.Number()};
  Sum sum{scalar, 0};
  // Follows a chain of additions with a literal on either side, down to the first scalar that is
  // no such sum.
  for (const Node* node = nullptr; (node = graph.SourceOf(sum.rest)) && node->Is(Opcode::Add);) {
    graph.Spend(1);
    Scalar rest = node->operands[0][sum.rest.lane], added = node->operands[1][sum.rest.lane];
    if (rest.IsLiteral()) std::swap(rest, added);
    if (!added.IsLiteral()) break;
    // Negation applies to both parts: -(u + 3) gives -u and -3, and if u is v + 2, the next turn
    // gives -v and -5.
    sum = sum.rest.negated ? Sum{-rest, sum.number - added.Number()} : Sum{rest, sum.number + added.Number()};
  }
  return sum;
}

}  // namespace Sarnel::Headless::Hlsl
