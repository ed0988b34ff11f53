/*
 * Compiles shaders that must succeed and inspects the programs they give. Some tests read the
 * token stream back into opcode names, which pins down both the choice and the order of
 * instructions; others turn the constant table into short strings of register ranges. Types and
 * default values are compared field by field. A source that fails to compile throws its messages,
 * so a test ends there with the reason.
 */
#include <gmock/gmock.h>

#include <bit>

#include "headless/bytecode/tokens.h"
#include "headless/hlsl/compile.h"
#include "tests/headless/hlsl/sources.h"

namespace Sarnel::Headless::Hlsl {
namespace {

using testing::ElementsAre;

Program Compiled(const std::string& source, std::string_view profile = "vs_2_0", bool rowMajor = false) {
  Result result = Compile({source, "main", profile, nullptr, rowMajor});
  // A function that returns a value cannot use ASSERT, so it throws; Google Test reports the
  // exception's text as the failure.
  if (!result.program) throw std::runtime_error(result.messages);
  return std::move(*result.program);
}

std::string Opcodes(const Program& program) {
  const auto parsed = Bytecode::Read(program.tokens.data(), program.tokens.size());
  std::string names;
  for (const Bytecode::Instruction& instruction : parsed.value().shader.instructions) {
    names.append(names.empty() ? "" : " ").append(Describe(instruction.opcode).name);
  }
  return names;
}

/// Each constant's name, its first register and how many it has.
std::vector<std::string> Registers(const Program& program) {
  std::vector<std::string> all;
  for (const Bytecode::Constant& constant : program.constants) {
    // The set's numeric value picks its letter: b for bool, i for int, c for float and s for
    // sampler registers. An int constant in i0 thus reads "count i0+1".
    all.push_back(constant.name + ' ' + "bics"[static_cast<int>(constant.set)] +
                  std::to_string(constant.firstRegister) + '+' + std::to_string(constant.registerCount));
  }
  return all;
}

TEST(Code, TransformsInFourInstructions) {
  for (const bool rowMajor : {false, true}) {
    const auto opcodes = [&](const char* body) {
      return Opcodes(Compiled(Vertex("float4x4 m;", body), "vs_1_1", rowMajor));
    };
    // With one column of m in each register, every component of mul(p, m) is one dot product.
    // Row-major storage puts rows there instead, so mul(m, p) becomes the form with four dp4.
    EXPECT_EQ(opcodes(rowMajor ? "return mul(m, p);" : "return mul(p, m);"), "dp4 dp4 dp4 dp4");
    // The opposite order has to add up registers scaled by the components of p: one mul, then
    // three mad.
    EXPECT_EQ(opcodes(rowMajor ? "return mul(p, m);" : "return mul(m, p);"), "mul mad mad mad");
  }
}

TEST(Code, WastesNoInstructions) {
  // The opcodes show what may cost nothing: constant loops and sums, dead code, a repeated p + u,
  // and saturate, which is a modifier. The remaining mov instructions have a reason. In vs_1_1 one
  // instruction cannot read two different constant registers, so u is copied before its dot
  // products with m, and indexing needs a mov to the address register. In ps_2_0 a colour output
  // can be written only by mov.
  const struct {
    std::string source;
    const char* profile;
    const char* opcodes;
  } cases[] = {
      {Vertex("", "float s = 0; for (int i = 0; i < 9; ++i) s += sin(i); return p * s * 1 + 0;"), "vs_1_1", "mul"},
      {Vertex("float4 u;", "float4 dead = exp(p); if (false) return dead; return float4(log2(u).x, p.yzw);"), "vs_2_0",
       "log mov"},
      {Vertex("float4 u;", "return min(p + u, 1) * (p + u);"), "vs_1_1", "add min mul"},
      {Vertex("", "return p * 0.5 + 0.25;"), "vs_1_1", "mad"},
      {Vertex("float4x4 m;", "return mul(float4(p.xyz * 2, 1), m);"), "vs_1_1", "mul mov dp4 dp4 dp4 dp4"},
      {Vertex("float4 u; float4x4 m;", "return mul(u, m);"), "vs_1_1", "mov dp4 dp4 dp4 dp4"},
      {Vertex("float4 a[9]; int i;", "return a[i] * p + a[i + 1];"), "vs_1_1", "mov mov mad"},
      {Vertex("bool b;", "if (b) p *= p; return p;"), "vs_2_0", "if mul else mov endif"},
      {Vertex("int n;", "for (int i = 0; i < n; ++i) p *= p; return p;"), "vs_2_0", "mov rep mul mov endrep mov"},
      {Pixel("float3 l;", "return saturate(dot(p.xyz, l)) * p;"), "ps_2_0", "dp3 mul mov"},
      {Pixel("sampler s;", "float4 c = tex2D(s, p.xy); c.rgb *= p.w; return c;"), "ps_2_0", "texld mul mov"},
      {Pixel("float4 a;", "return p.x < 0 ? a : p;"), "ps_2_0", "cmp mov"},
  };
  for (const auto& [source, profile, opcodes] : cases) EXPECT_EQ(Opcodes(Compiled(source, profile)), opcodes) << source;
}

TEST(Code, SpreadsTextureReadsOverTheTemporaries) {
  // The 16 coordinates are computed, which makes the reads dependent. ps_2_0 has 12 temporaries,
  // too few to compute all coordinates first, and allows only four levels of dependent reads, too
  // few to alternate one sum with one read. The compiler has to work in groups.
  EXPECT_NO_THROW(Compiled(Pixel("sampler s; float2 taps[16];", R"(
    float4 sum = 0;
    for (int i = 0; i < 16; ++i) sum += tex2D(s, p.xy + taps[i]);
    return sum / 16;)"),
                           "ps_2_0"));
}

TEST(ConstantTable, HoldsWhatIsUsedWhereItIsAskedFor) {
  const Program program = Compiled(R"(
    float4 unused, reserved : register(c0), fixed : register(c3) : register(ps, c9);
    float4x4 partly;
    float indexed[5];
    bool both : register(b2);
    int count;
    float4 main(float4 p : POSITION, uniform float parameter) : POSITION {
      if (both) p += fixed * both;
      for (int i = 0; i < count; ++i) p += indexed[i];
      return mul(p, partly).y * parameter;
    })");
  // The unused constants have no entry, yet "reserved" still keeps c0, so "partly" starts at c1.
  // It takes two registers because only its second column is read, and fits before c3. The loop
  // can reach any element of "indexed", so all five are kept. "both" is a condition in b2 and a
  // factor in c9. The binding to c9 names the pixel profile and does not apply here.
  EXPECT_THAT(Registers(program), ElementsAre("$parameter c10+1", "both b2+1", "both c9+1", "count i0+1", "fixed c3+1",
                                              "indexed c4+5", "partly c1+2"));
}

TEST(ConstantTable, DescribesTypesAndDefaults) {
  const Program program = Compiled(Vertex(R"(
    struct S { half2x3 m; int i; };
    S s[1] = {1, 2, 3, 4, 5, 6, 7.5};
    int n = 9;)",
                                          "for (int i = 0; i < n; ++i) p += s[0].i; return p;"));
  // The lines below index both constants, so the test must stop if they differ.
  ASSERT_THAT(Registers(program), ElementsAre("n i0+1", "s c0+4"));
  // An integer register holds the loop's count, start and step: 9 passes from 0 by 1.
  EXPECT_THAT(program.constants[0].defaultValue, ElementsAre(9, 0, 1, 0));
  const Bytecode::Constant& s = program.constants[1];
  std::vector<float> defaults;
  for (const std::uint32_t word : s.defaultValue) defaults.push_back(std::bit_cast<float>(word));
  // The initializer fills the matrix by rows, (1, 2, 3) and (4, 5, 6), but the registers hold
  // columns: (1, 4), (2, 5), (3, 6). The 7.5 is cut to 7 for the int member, then stored as a
  // float because it lies in a c register.
  EXPECT_THAT(defaults, ElementsAre(1, 4, 0, 0, 2, 5, 0, 0, 3, 6, 0, 0, 7, 0, 0, 0));
  using enum Bytecode::TypeClass;
  using enum Bytecode::BaseType;
  // The 7 counts the components of one struct: six from the matrix and one from the int.
  EXPECT_THAT(s.type, testing::FieldsAre(Struct, Void, 1, 7, 1, testing::SizeIs(2)));
  EXPECT_THAT(s.type.members.at(0).type, testing::FieldsAre(MatrixColumns, Float, 2, 3, 1, testing::IsEmpty()));
}

}  // namespace
}  // namespace Sarnel::Headless::Hlsl
