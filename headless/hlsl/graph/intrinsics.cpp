/*
 * Holds the operators and built-in functions of the language in one constant table, and finds an
 * entry by its name and argument count. An entry's patterns describe its types, and its formula
 * builds the result from vector operations, which append nodes to the graph of their operands or
 * fold literals. Most formulas see one row of each argument at a time; those that need a whole
 * matrix at once, such as mul or any, have a matrix formula instead. No state is kept here: a
 * formula reaches the graph through its arguments.
 */
#include "headless/hlsl/graph/intrinsics.h"

#include <algorithm>
#include <numbers>

namespace Sarnel::Headless::Hlsl {
namespace {

using Bytecode::Lookup;
using In = const Intrinsic::Arguments&;

constexpr float Pi = std::numbers::pi_v<float>;

// A reciprocal of rsq, which works on the magnitude: -4 gives 0.5 and then 2. Zero gives infinity
// and then 0, so the root of 0 needs no case of its own.
Vector Root(const Vector& x) { return 1 / InverseRoot(x); }
// With one component the magnitude is the length, and it spares the dot product and both
// reciprocals.
Vector Length(const Vector& x) { return x.size == 1 ? Abs(x) : Root(Dot(x, x)); }
// One of the two comparisons is 1 unless x is 0, which gives 0 - 0.
Vector Sign(const Vector& x) { return Less(0, x) - Less(x, 0); }
Vector Exponential(const Vector& x) { return Exp2(x * std::numbers::log2e_v<float>); }

/// A reciprocal is not exact, so whole numbers are divided from half a unit further out.
Vector Quotient(In x) { return x.areWhole ? Truncate((x.a + 0.5f - Less(x.a, 0)) / x.b) : x.a / x.b; }
// The sign follows x.a. For the whole numbers -7 and 3, Quotient truncates (-7 + 0.5 - 1) / 3 =
// -2.5 to -2, which leaves -7 + 6 = -1.
Vector Remainder(In x) { return x.a - x.b * (x.areWhole ? Quotient(x) : Truncate(x.a / x.b)); }

/// A small whole power is multiplied out, which is exact, keeps the sign and takes no more instructions.
Vector Power(const Vector& base, const Vector& exponent) {
  // 7 is left out because the loop would take four multiplications for it, against three
  // instructions for log, mul and exp. The lanes of the exponent must be literals and all name the
  // same power: (2, 3) goes by the logarithm.
  for (const int power : {0, 1, 2, 3, 4, 5, 6, 8}) {
    if (!std::ranges::all_of(exponent, [&](Scalar scalar) { return scalar.Is(float(power)); })) continue;
    Vector result = 1;
    // Goes through the bits from the highest, squaring each time. For 5 the result is 1, x, x * x
    // and then x^4 * x. The factors of 1 fold away and leave no node, and power 0 gives 1 whatever
    // the base.
    for (int bit = 8; bit != 0; bit /= 2) result = result * result * ((power & bit) != 0 ? base : 1);
    return result;
  }
  // Log2 takes the magnitude of the base, so its sign is lost on this path.
  return Exp2(Log2(base) * exponent);
}

/// The coefficients start with the highest. Those below are minimax fits, good to 1.2e-5 or better.
Vector Polynomial(const Vector& x, std::initializer_list<float> coefficients) {
  // Horner's scheme: {a, b, c} gives (a * x + b) * x + c. The first turn, 0 * x + a, folds to the
  // literal a and costs nothing.
  Vector sum = 0;
  for (const float coefficient : coefficients) sum = sum * x + coefficient;
  return sum;
}

/// An angle as a part of a turn, from -0.5 to 0.5.
Vector Turns(const Vector& angle) { return Fraction(angle * (0.5f / Pi) + 0.5f) - 0.5f; }

// A polynomial takes four lanes in about the slots that sincos takes for one, and vs_1_1 has it too.
Vector Sine(In x) {
  // Three quarters of a turn become frac(0.75 + 0.5) - 0.5 = -0.25, so the polynomial need only
  // fit half a turn to either side of 0.
  const Vector t = Turns(x.a);
  // Sine is odd, so t is multiplied by a polynomial in its square. The last coefficient is close
  // to 2 * Pi, the slope at 0 when angles are counted in turns.
  return t * Polynomial(t * t, {32.780461f, -74.4775458f, 81.3667422f, -41.3312101f, 6.28305574f});
}

// Cosine is even, so the square of t is enough and the sign of the angle drops out. The last
// coefficient makes the cosine of 0 exactly 1.
Vector Cosine(In x) {
  const Vector t = Turns(x.a);
  return Polynomial(t * t, {-21.1621382f, 58.8522996f, -85.2868068f, 64.9302759f, -19.7390496f, 1});
}

// The root carries the steep end near 1, where a polynomial alone fits badly. At 0 only the last
// coefficient is left, which gives Pi / 2.
Vector ArcCosine(In x) {
  const Vector size = Abs(x.a);
  const Vector angle =
      Root(1 - size) * Polynomial(size, {0.0100440378f, -0.0382239159f, 0.0860211174f, -0.21436652f, Pi / 2});
  // For a negative x this is Pi - angle, otherwise the angle as it is. With x = -1 the root is 0,
  // so the angle is 0 and the result Pi.
  return angle + Less(x.a, 0) * (Pi + angle * -2);
}

/// The angle of the first octant is mirrored into the others.
Vector ArcTangent(const Vector& y, const Vector& x) {
  // The smaller magnitude over the larger keeps the ratio from 0 to 1, the range that the
  // polynomial serves. The tiny lower limit keeps the divisor from being 0: with x and y both 0
  // the ratio is 0, not 0 / 0. Its reciprocal, 2^120, still fits a float.
  const Vector ratio = Min(Abs(x), Abs(y)) / Max(Max(Abs(x), 0x1p-120f), Abs(y));
  Vector angle =
      ratio * Polynomial(ratio * ratio, {0.0208415777f, -0.0851494747f, 0.180154933f, -0.33030379f, 0.99986627f});
  // Past the diagonal the ratio was x / y, so the angle is taken from Pi / 2. This and the next
  // step expect an angle that is not negative, so the sign of y comes last. For y = -2 and x = -1
  // the angle goes 0.464, 1.107, 2.034, -2.034.
  angle = angle + Less(Abs(x), Abs(y)) * (Pi / 2 + angle * -2);
  angle = angle + Less(x, 0) * (Pi + angle * -2);
  return angle * Select(Less(y, 0), -1, 1);
}

Vector SmoothStep(In x) {
  // The place of x.c between the edges x.a and x.b, held to 0 to 1. With edges 2 and 6, 3 gives t
  // = 0.25 and the result 0.0625 * 2.5 = 0.15625.
  const Vector t = Saturate((x.c - x.a) / (x.b - x.a));
  return t * t * (3 + t * -2);
}

Vector Refract(In x) {
  const Vector cosine = Dot(x.a, x.b);
  // A negative k means that no ray passes through. Root takes the magnitude of k and so still
  // gives a number, which the factor AtLeast(k, 0) turns into a zero vector.
  const Vector k = 1 - x.c * x.c * (1 - cosine * cosine);
  return AtLeast(k, 0) * (x.c * x.a - (x.c * cosine + Root(k)) * x.b);
}

// Both x.a and x.b are positive just when the smaller one is, so one comparison serves for two.
Vector Lit(In x) { return Vector::Of({1, Max(x.a, 0), Select(Less(0, Min(x.a, x.b)), Power(x.b, x.c), 0), 1}); }

// Of reads the first lane of each part, so the wanted lane is moved there with Lane. The x lanes
// of both arguments play no part.
Vector Attenuation(In x) { return Vector::Of({1, x.a.Lane(1) * x.b.Lane(1), x.a.Lane(2), x.b.Lane(3)}); }

// For 8 this is floor(3) + 1 = 4, and frexp then returns 8 * 2^-4 = 0.5. Zero has no logarithm and
// is given the exponent 0, which leaves frexp with 0. Log2 takes the magnitude, so -8 has the
// exponent 4 too.
Vector BinaryExponent(In x) { return Select(Equal(x.a, 0), 0, Floor(Log2(x.a)) + 1); }

template <Lookup Form>
Vector Sample(In x) {
  // The first scalar of the sampler argument must be a node's result, since the pointer is not
  // checked. The node is held by reference into the graph, so its fields are copied before
  // ResultOf appends: growing the graph may move its nodes.
  const Node& sampler = *x.a.graph->SourceOf(x.a[0]);
  Node node{.opcode = Opcode::TexLd, .operands = {x.b.lanes}, .lookup = Form};
  node.subject = sampler.subject;
  node.offset = sampler.offset;
  return ResultOf(*x.a.graph, node);
}

/// Joins the rows of a matrix into one.
Vector Reduce(const Matrix& matrix, Vector (*join)(const Vector&, const Vector&)) {
  // Needs at least one row. A vector is a single row and comes back as it is, with no node.
  Vector result = matrix.Row(0);
  for (std::size_t row = 1; row < matrix.Rows(); ++row) result = join(result, matrix.Row(row));
  return result;
}

// A bool is 0 or 1 and so is its square, so the dot product counts the true ones. For other
// numbers it would not be a count.
Vector Count(const Vector& bools) { return Dot(bools, bools); }
Matrix Any(const Matrix& m, const Matrix&) { return Less(0, Count(Reduce(m, Max))); }
// Min leaves a column true only if it is true in each row. Three columns then need a count of 3.
// The second parameter is there only to match the matrix formula's signature.
Matrix All(const Matrix& m, const Matrix&) { return AtLeast(Count(Reduce(m, Min)), float(m.Columns())); }

using enum Pattern::Form;

// Its form is None, which in a parameter list also marks the end.
constexpr Pattern Void{};
constexpr Pattern Alike{{}, Common};
// With int as the least base, bools are added as numbers: true + true is 2.
constexpr Pattern Numbers{{}, Common, Base::Int};
constexpr Pattern Floats{Base::Float, Common};
constexpr Pattern Bools{Base::Bool, Common};
constexpr Pattern FloatN{Base::Float, CommonVector};
constexpr Pattern NumberN{{}, CommonVector, Base::Int};
constexpr Pattern Factors{{}, Factor, Base::Int};
constexpr Pattern Texture{Base::Sampler, Sampler};
constexpr Pattern Sized(std::uint8_t size, Base base = Base::Float) { return {base, Fixed, Base::Bool, size}; }
constexpr Pattern Float1 = Sized(1), Float2 = Sized(2), Float3 = Sized(3), Float4 = Sized(4);

// Leaves the per-row formula null. The initializer goes by position, so it must follow the order
// of the fields in Intrinsic.
constexpr Intrinsic OnMatrices(std::string_view name, Pattern result, std::array<Pattern, 3> parameters,
                               Intrinsic::MatrixFormula formula, Intrinsic::Effect effect = Intrinsic::Effect::None) {
  return {name, result, parameters, nullptr, {}, formula, effect};
}

constexpr Intrinsic Sampling(std::string_view name, Pattern coordinate, Intrinsic::Formula formula) {
  return {name, Float4, {Texture, coordinate}, formula, {}, nullptr, Intrinsic::Effect::Samples};
}

// The first entry that fits wins, so a name may recur only with another number of parameters, as
// "+" and "-" do. The functions in the inner braces are outputs: the first one's value goes to the
// second parameter, the next one's to the third. So sincos has outputs but no formula, and modf
// returns the fraction and hands out the whole part.
constexpr Intrinsic Intrinsics[] = {
    {"+", Numbers, {Numbers}, [](In x) { return x.a; }},
    {"-", Numbers, {Numbers}, [](In x) { return -x.a; }},
    {"!", Bools, {Bools}, [](In x) { return Not(x.a); }},
    {"+", Numbers, {Numbers, Numbers}, [](In x) { return x.a + x.b; }},
    {"-", Numbers, {Numbers, Numbers}, [](In x) { return x.a - x.b; }},
    {"*", Numbers, {Numbers, Numbers}, [](In x) { return x.a * x.b; }},
    {"/", Numbers, {Numbers, Numbers}, Quotient},
    {"%", Numbers, {Numbers, Numbers}, Remainder},
    {"<", Bools, {Numbers, Numbers}, [](In x) { return Less(x.a, x.b); }},
    {">", Bools, {Numbers, Numbers}, [](In x) { return Less(x.b, x.a); }},
    {"<=", Bools, {Numbers, Numbers}, [](In x) { return AtLeast(x.b, x.a); }},
    {">=", Bools, {Numbers, Numbers}, [](In x) { return AtLeast(x.a, x.b); }},
    {"==", Bools, {Numbers, Numbers}, [](In x) { return Equal(x.a, x.b); }},
    {"!=", Bools, {Numbers, Numbers}, [](In x) { return Unequal(x.a, x.b); }},
    {"&&", Bools, {Bools, Bools}, [](In x) { return x.a * x.b; }},
    {"||", Bools, {Bools, Bools}, [](In x) { return Select(x.a, 1, x.b); }},
    {"?", Alike, {Bools, Alike, Alike}, [](In x) { return Select(x.a, x.b, x.c); }},

    {"abs", Numbers, {Numbers}, [](In x) { return Abs(x.a); }},
    {"ceil", Floats, {Floats}, [](In x) { return -Floor(-x.a); }},
    {"floor", Floats, {Floats}, [](In x) { return Floor(x.a); }},
    {"fmod", Floats, {Floats, Floats}, Remainder},
    {"frac", Floats, {Floats}, [](In x) { return Fraction(x.a); }},
    {"lerp", Floats, {Floats, Floats, Floats}, [](In x) { return x.a + x.c * (x.b - x.a); }},
    {"modf", Floats, {Floats, Floats}, [](In x) { return x.a - Truncate(x.a); }, {[](In x) { return Truncate(x.a); }}},
    {"round", Floats, {Floats}, [](In x) { return Floor(x.a + 0.5f); }},
    {"sign", {Base::Int, Common}, {Numbers}, [](In x) { return Sign(x.a); }},
    {"trunc", Floats, {Floats}, [](In x) { return Truncate(x.a); }},
    {"D3DCOLORtoUBYTE4", Sized(4, Base::Int), {Float4}, [](In x) { return Floor(x.a.Pick("zyxw") * 255.001953f); }},

    {"clamp", Numbers, {Numbers, Numbers, Numbers}, [](In x) { return Min(Max(x.a, x.b), x.c); }},
    {"max", Numbers, {Numbers, Numbers}, [](In x) { return Max(x.a, x.b); }},
    {"min", Numbers, {Numbers, Numbers}, [](In x) { return Min(x.a, x.b); }},
    {"saturate", Floats, {Floats}, [](In x) { return Saturate(x.a); }},
    {"smoothstep", Floats, {Floats, Floats, Floats}, SmoothStep},
    {"step", Floats, {Floats, Floats}, [](In x) { return AtLeast(x.b, x.a); }},
    OnMatrices("all", Sized(1, Base::Bool), {{{Base::Bool, Own}}}, All),
    OnMatrices("any", Sized(1, Base::Bool), {{{Base::Bool, Own}}}, Any),

    {"exp", Floats, {Floats}, [](In x) { return Exponential(x.a); }},
    {"exp2", Floats, {Floats}, [](In x) { return Exp2(x.a); }},
    {"frexp", Floats, {Floats, Floats}, [](In x) { return x.a * Exp2(-BinaryExponent(x)); }, {BinaryExponent}},
    {"ldexp", Floats, {Floats, Floats}, [](In x) { return x.a * Exp2(x.b); }},
    {"log", Floats, {Floats}, [](In x) { return Log2(x.a) * std::numbers::ln2_v<float>; }},
    {"log10", Floats, {Floats}, [](In x) { return Log2(x.a) * float(std::numbers::ln2 / std::numbers::ln10); }},
    {"log2", Floats, {Floats}, [](In x) { return Log2(x.a); }},
    {"pow", Floats, {Floats, Floats}, [](In x) { return Power(x.a, x.b); }},
    {"rsqrt", Floats, {Floats}, [](In x) { return InverseRoot(x.a); }},
    {"sqrt", Floats, {Floats}, [](In x) { return Root(x.a); }},

    {"acos", Floats, {Floats}, ArcCosine},
    {"asin", Floats, {Floats}, [](In x) { return Pi / 2 - ArcCosine(x); }},
    {"atan",
     Floats,
     {Floats},
     [](In x) {
       // The 1 is given a graph because ArcTangent compares x with 0, and Compare asks the graph
       // for its profile: two plain numbers would have none to ask.
       return ArcTangent(x.a, {*x.a.graph, Scalar::Literal(1)});
     }},
    {"atan2", Floats, {Floats, Floats}, [](In x) { return ArcTangent(x.a, x.b); }},
    {"cos", Floats, {Floats}, Cosine},
    {"cosh", Floats, {Floats}, [](In x) { return (Exponential(x.a) + 1 / Exponential(x.a)) * 0.5f; }},
    {"degrees", Floats, {Floats}, [](In x) { return x.a * (180 / Pi); }},
    {"radians", Floats, {Floats}, [](In x) { return x.a * (Pi / 180); }},
    {"sin", Floats, {Floats}, Sine},
    {"sincos", Void, {Floats, Floats, Floats}, nullptr, {Sine, Cosine}},
    {"sinh", Floats, {Floats}, [](In x) { return (Exponential(x.a) - 1 / Exponential(x.a)) * 0.5f; }},
    {"tan", Floats, {Floats}, [](In x) { return Sine(x) / Cosine(x); }},
    {"tanh", Floats, {Floats}, [](In x) { return 1 - 2 / (Exponential(x.a * 2) + 1); }},

    {"cross", Float3, {Float3, Float3}, [](In x) { return Cross(x.a, x.b); }},
    {"distance", Float1, {FloatN, FloatN}, [](In x) { return Length(x.a - x.b); }},
    {"dot", {{}, Fixed, Base::Int, 1}, {NumberN, NumberN}, [](In x) { return Dot(x.a, x.b); }},
    {"dst", Float4, {Float4, Float4}, Attenuation},
    {"faceforward", FloatN, {FloatN, FloatN, FloatN}, [](In x) { return x.a * Select(Less(Dot(x.b, x.c), 0), 1, -1); }},
    {"length", Float1, {FloatN}, [](In x) { return Length(x.a); }},
    {"lit", Float4, {Float1, Float1, Float1}, Lit},
    {"normalize", FloatN, {FloatN}, [](In x) { return x.a * InverseRoot(Dot(x.a, x.a)); }},
    {"reflect", FloatN, {FloatN, FloatN}, [](In x) { return x.a - Dot(x.a, x.b) * 2 * x.b; }},
    {"refract", FloatN, {FloatN, FloatN, Float1}, Refract},

    OnMatrices("determinant", Float1, {{{Base::Float, Square}}},
               [](auto& m, auto&) -> Matrix { return Determinant(m); }),
    OnMatrices("mul", Factors, {Factors, Factors}, Multiply),
    OnMatrices("transpose", {{}, Transposed}, {{{{}, Own}}}, [](auto& m, auto&) { return m.Transposed(); }),

    OnMatrices(
        "clip", Void, {{{Base::Float, Own}}}, [](auto& m, auto&) -> Matrix { return Reduce(m, Min); },
        Intrinsic::Effect::Clips),
    Sampling("tex2D", Float2, Sample<Lookup::Plain>),
    Sampling("tex2Dbias", Float4, Sample<Lookup::Biased>),
    Sampling("tex2Dproj", Float4, Sample<Lookup::Projected>),
};

}  // namespace

const Intrinsic* FindIntrinsic(std::string_view name, std::size_t argumentCount) {
  const Intrinsic* found = std::ranges::find_if(Intrinsics, [&](const Intrinsic& intrinsic) {
    // The parameters in use are those before the first None, or all three if there is none. So "-"
    // with one argument finds the negation and with two the subtraction.
    const auto* end = std::ranges::find(intrinsic.parameters, Pattern::Form::None, &Pattern::form);
    return intrinsic.name == name && argumentCount == std::size_t(end - intrinsic.parameters.begin());
  });
  // A wrong number of arguments gives null, just as an unknown name does. Otherwise the pointer
  // leads into the constant table, so it stays valid and is not to be freed.
  return found == std::end(Intrinsics) ? nullptr : found;
}

}  // namespace Sarnel::Headless::Hlsl
