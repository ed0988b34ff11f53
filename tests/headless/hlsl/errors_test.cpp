/*
 * Compiles small HLSL sources and compares the messages, most of them for sources that must be
 * refused. Tables of sources go through one helper, which wants no program and a given piece of
 * text among the messages. Two generators build repetitive sources that reach instruction, nesting
 * and expansion limits. Apart from the message texts, the limit cases show that the compiler
 * returns with an error instead of exhausting the stack, memory or time.
 */
#include <gmock/gmock.h>

#include "headless/hlsl/compile.h"
#include "tests/headless/hlsl/sources.h"

namespace Sarnel::Headless::Hlsl {
namespace {

// One source that must not compile. The message is matched as a substring, so a row can give just
// the code, such as "X3004", or the words that tell two uses of a code apart.
struct Refusal {
  std::string source;
  const char* message;
  const char* profile = "vs_2_0";
};

void ExpectRefused(std::initializer_list<Refusal> cases) {
  for (const auto& [source, message, profile] : cases) {
    // The generated sources run to thousands of characters, so the trace shows just their start.
    SCOPED_TRACE(source.substr(0, 200));
    const Result result = Compile({source, "main", profile});
    EXPECT_FALSE(result.program);
    EXPECT_THAT(result.messages, testing::HasSubstr(message));
  }
}

std::string Times(int count, const std::string& text) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

/// `count` definitions, each made from `pattern` with its own number for @ and the one before for $.
std::string Chain(int count, const std::string& pattern) {
  std::string all;
  // Counting starts at 1, so the first copy refers to number 0, which the caller defines or leaves
  // as a plain name. Chain(2, "#define A@ A$ A$\n") gives "#define A1 A0 A0" and "#define A2 A1
  // A1".
  for (int i = 1; i <= count; ++i) {
    for (const char c : pattern) {
      all += c == '@' ? std::to_string(i) : c == '$' ? std::to_string(i - 1) : std::string{c};
    }
  }
  return all;
}

TEST(Messages, AreLinesInTheOrderMet) {
  const std::string warned = "float4 main(float4 p : POSITION, out float2 t : TEXCOORD) : POSITION {\nfloat3 q = p;\n";
  const Result success = Compile({warned + "t.x = 1; return p; }", "main", "vs_1_1"});
  EXPECT_TRUE(success.program);
  EXPECT_EQ(success.messages,
            "(2): warning X3206: implicit truncation from 'float4' to 'float3'\n"
            "(1): warning X3578: the output 'TEXCOORD' is not completely written\n");
  EXPECT_EQ(Compile({warned + "return r; }", "main", "vs_1_1"}).messages,
            "(2): warning X3206: implicit truncation from 'float4' to 'float3'\n"
            "(3): error X3004: undeclared identifier 'r'\n");
  // The line break in the entry point's name becomes a space, which keeps the message on one line.
  // No source position applies, so it has no line prefix.
  EXPECT_EQ(Compile({"", "a\nb", "vs_1_1"}).messages, "error X3501: 'a b': entrypoint not found\n");
}

TEST(Errors, InSyntaxAndTypes) {
  // Several rows sit right at a limit. The 9 in 09 is no octal digit, 1e39 exceeds the largest
  // float of about 3.4e38, and a[2] is one past the end of two elements. In "q.xyz = 1" the w
  // component stays unset, so reading all of q is an error. The body of Unused is checked although
  // nothing calls it.
  ExpectRefused({
      {Vertex("", "return p"), "X3000: syntax error: unexpected token '}', expected ';'"},
      {Vertex("", "return 09;"), "X3000"},
      {Vertex("", "return 1e39;"), "X3000"},
      {Vertex("", "break;"), "X3000: 'break' stands outside a loop"},
      {Vertex("samplerCUBE s;", "return p;"), "X3000: syntax error: unexpected token 'samplerCUBE'"},
      {Vertex("float Unused() { return q; }", "return p;"), "X3004"},
      {Vertex("", "{ float q = 1; } return q;"), "X3004"},
      {Vertex("", "float p; return 0;"), "X3003"},
      {Vertex("void F(int a) {} void F(int b) {}", "return p;"), "X3003"},
      {Vertex("float F();", "return F();"), "X3004: 'F' has no body"},
      {Vertex("", "return p.xy;"), "X3017: cannot implicitly convert from 'float2' to 'float4'"},
      {Vertex("struct S { float4 a; };", "S s = p; return p;"), "X3017"},
      {Vertex("", "return float4(p, 1);"), "X3014"},
      {Vertex("", "return p.xy.z;"), "X3018"},
      {Vertex("", "return p.xg;"), "X3018"},
      {Vertex("float2x2 m;", "return m._m02;"), "X3018"},
      {Vertex("", "p.xx = 1; return p;"), "X3025"},
      {Vertex("float u;", "u = 1; return p;"), "X3025: 'u' is constant"},
      {Vertex("void F(out float x) { x = 1; }", "F(p.x + 1); return p;"), "X3025"},
      {Vertex("", "if (p) return 0; return p;"), "X3020"},
      {Vertex("int i;", "return i & 1;"), "X3013: these profiles have no '&' that takes (int, int)"},
      {Vertex("", "return ddx(p);"), "X3013"},
      {Vertex("int F(int a, float b); int F(float a, int b);", "return F(1, 1);"), "X3013: ambiguous"},
      {Vertex("const int n = 2; float a[n];", "return p;"), "X3058"},
      {Vertex("float a; float b = a;", "return p;"), "X3058"},
      {Vertex("float a[2];", "return a[2];"), "X3504"},
      {Vertex("", "if (p.x > 0) return p;"), "X3507"},
      {Vertex("", "float4 q; q.xyz = 1; return q * p;"), "X4000"},
      {Vertex("", "float4 q; q.xyz = 1; return q;"), "X4000"},
      {Vertex("", "return p / 0;"), "X4579"},
  });
}

TEST(Errors, InSemantics) {
  // A semantic without a number has index 0, so POSITION and POSITION0 collide. An array takes
  // consecutive indices: t[2] from TEXCOORD7 would also need TEXCOORD8, which the profile lacks.
  ExpectRefused({
      {"float4 main(float4 p) : POSITION { return p; }", "X3502: 'p' has no semantic"},
      {"float4 main(float4 p : PLACE) : POSITION { return p; }", "X3502: invalid semantic 'PLACE'"},
      {"float3 main() : POSITION { return 0; }", "X3502: the output 'POSITION' must have four components"},
      {"float4 main() : COLOR { return 0; }", "X3502: a vertex shader must write POSITION"},
      {"float4 main(out float4 p : POSITION0) : POSITION { return p = 0; }", "is given twice"},
      {"float4 main(out float2 t[2] : TEXCOORD7) : POSITION { t[0] = t[1] = 0; return 0; }", "is not in this profile"},
      {"float4 main(float4 p : POSITION) : COLOR { return p; }", "X3502: a pixel shader can read only", "ps_2_0"},
  });
}

TEST(Errors, ForWhatAProfileCannotDo) {
  // The count n is a uniform, unknown while compiling, so these loops cannot be unrolled and must
  // fit the profile's own loop instructions.
  const std::string counted = "for (int i = 0; i < n; ++i) ";
  // The register rows overrun by little. A float4x4 takes four registers, so one at c0 reaches the
  // c3 given to u, and one at c254 would end at c257, past c255. In ps_2_0 the constants end at
  // c31, so a[32] has no place. The 14 array values must all stay live until the second loop reads
  // them, more than the temporaries of vs_2_0 can hold. That loop still sees i, with the value 14.
  ExpectRefused({
      {Vertex("", "return p;"), "error X3506: the profile 'vs_3_0'", "vs_3_0"},
      {Vertex("sampler s;", "return tex2D(s, p.xy);"), "X4532"},
      {Pixel("sampler s[2];", "return tex2D(s[p.z], p.xy);"), "X4532", "ps_2_0"},
      {Vertex("", "p[p.x] = 1; return p;"), "X4532"},
      {Vertex("int n;", counted + "p *= 2; return p;"), "X3511", "vs_1_1"},
      {Vertex("float n;", counted + "p *= 2; return p;"), "X3511"},
      {Vertex("int n;", counted + "for (int j = 0; j < n; ++j) p *= 2; return p;"), "X3511"},
      {Vertex("int n;", counted + "p *= ++i; return p;"),
       "X3511: a loop that a uniform counts must count in steps of one"},
      {Vertex("int n;", counted + "if (p.x++ > 1) --i; return p;"), "steps of one"},
      {Vertex("int n;", counted + "if (p.x++ > 1) break; return p;"), "cannot be left early"},
      {Vertex("", Times(129, "p *= p;") + "return p;"), "X5608: the shader does not fit vs_1_1", "vs_1_1"},
      {Pixel("sampler s;", Times(5, "p = tex2D(s, p.xy);") + "return p;"), "dependent texture reads", "ps_2_0"},
      {Vertex("", "float4 a[14]; for (int i = 0; i < 14; ++i) a[i] = p *= p; while (i--) p = max(p, a[i]); return p;"),
       "too many temporary registers"},
      {Pixel("float4 a[33];", "return a[32];"), "X4505", "ps_2_0"},
      {Vertex("float4x4 m : register(c0); float4 u : register(c3);", "return mul(u, m);"), "X4505"},
      {Vertex("float4x4 m : register(c254);", "return mul(p, m);"), "X4505"},
  });
}

TEST(Errors, ForHostileSource) {
  // Both limits share the code X3079, so the wording tells which one stopped the source.
  const char* const tooDeep = "X3079: the source is nested too deeply";
  const char* const tooMuch = "X3079: the source expands to too much code";
  // Depth also grows without brackets: a long run of +p or .x adds a tree level for each operator.
  // The "too much" rows are short but double at every step, so A60 stands for 2^60 copies of A0.
  // Where A0 is defined as empty, no token ever comes out, so the work itself must be limited and
  // not just the output. Four nested loops of 1000 make 10^12 passes, and S40 would hold 2^40
  // floats.
  ExpectRefused({
      {Vertex("", "return " + Times(16000, "(")), tooDeep},
      {Vertex("", Times(16000, "{")), tooDeep},
      {Vertex("", "return " + Times(16000, "!")), tooDeep},
      {Vertex("", "return p" + Times(8000, "+p") + ";"), tooDeep},
      {Vertex("", "return p" + Times(8000, ".x") + ";"), tooDeep},
      {"float a = " + Times(16000, "{"), tooDeep},
      {"float a" + Times(5000, "[1]"), tooDeep},
      {Times(2000, "struct {"), tooDeep},
      {"#if " + Times(16000, "("), tooDeep},
      {"#define F(x) x\n" + Times(400, "F(") + Times(400, ")"), tooDeep},
      {Vertex("void F0() {}" + Chain(500, "void F@() { F$(); }"), "F500(); return p;"), tooDeep},
      {Chain(60, "#define A@ A$ A$\n") + "A60", tooMuch},
      {"#define A0\n" + Chain(60, "#define A@ A$ A$\n") + "A60", tooMuch},
      {"#define J(x) x##x\n#define D(x) J(x)\n" + Times(60, "D(") + "a" + Times(60, ")"), tooMuch},
      {Vertex("void F0() {}" + Chain(40, "void F@() { F$(); F$(); }"), "F40(); return p;"), tooMuch},
      {Vertex("", Times(4, "for (int i = 0; i < 1000; ++i)") + "p *= p; return p;"), tooMuch},
      {Vertex("", "float a[16000], b[16000]; for (int i = 0; i < 1000; ++i) a = b; return p;"), tooMuch},
      {Vertex("", "for (;;) p += 1; return p;"), "X3511"},
      {Vertex("float F(float x) { return F(x); }", "return F(1);"), "X3500"},
      {"float a[2000000000];", "X3006"},
      {"float4x4 a[10000][10000];", "X3079: the type is too large"},
      {"struct S0 { float a; };" + Chain(40, "struct S@ { S$ a, b; };"), "X3079: the type is too large"},
  });
}

}  // namespace
}  // namespace Sarnel::Headless::Hlsl
