/*
 * Times the HLSL compiler from source text to program, once on a small fixed vertex shader and
 * once on generated source of a chosen size. Both benchmarks prepare their text first and hand it
 * to MeasureCompile, which alone is measured. The first counts whole compilations and the second
 * counts bytes, so their figures per item can't be compared with each other.
 */
#include <string>

#include "bench/measure.h"
#include "headless/hlsl/compile.h"

namespace Sarnel::Bench {
namespace {

void MeasureCompile(benchmark::State& state, double items, const std::string& source, std::string_view profile) {
  Measure(state, items, [&] {
    // The result lives for one pass, so freeing the program is measured along with making it. A
    // source that doesn't compile marks the benchmark as failed, with the compiler's messages as
    // the reason.
    const Headless::Hlsl::Result result = Headless::Hlsl::Compile({source, "main", profile});
    if (!result.program) state.SkipWithError(result.messages.c_str());
  });
}

void TwoMatrices(benchmark::State& state) {
  MeasureCompile(state, 1, R"(
    float4x4 world;
    float4x4 viewProjection;
    struct Input { float4 position : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };
    struct Output { float4 position : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };
    Output main(Input input) {
      Output output;
      output.position = mul(mul(input.position, world), viewProjection);
      output.color = input.color;
      output.uv = input.uv;
      return output;
    })",
                 "vs_2_0");
}
BENCHMARK(TwoMatrices);

/// Each part adds a macro, a uniform, a function, a local and a branch, and all of it is lowered. Items are bytes.
void SourceOfParts(benchmark::State& state) {
  std::string declarations, body;
  for (int part = 0; part < state.range(0); ++part) {
    // Starting at 10,000 keeps every number at five digits for the sizes used here, 10000 to
    // 11999, so each part adds the same amount of text.
    const std::string n = std::to_string(10'000 + part);
    declarations += "#define SCALE" + n + "(x) ((x) * " + n + ")\nfloat4 u" + n + ";\nfloat4 F" + n +
                    "(float4 v) { if (v.x > 0) return v; return SCALE" + n + "(v) + u" + n + "; }\n";
    // Each local is read by its own branch and can reach `last`, which main returns, so the parts
    // form one chain through the whole function.
    body += "float4 t" + n + " = F" + n + "(p); if (t" + n + ".y < p.z) last = t" + n + "; else last = p;\n";
  }
  const std::string source =
      declarations + "float4 main(float4 p : POSITION) : POSITION { float4 last;\n" + body + "return last; }";
  MeasureCompile(state, static_cast<double>(source.size()), source, "vs_2_0");
}
// A hundredfold step in the number of parts. If the time for a byte rises between the two, the
// compiler's cost grows faster than its input.
BENCHMARK(SourceOfParts)->Arg(20)->Arg(2000);

}  // namespace
}  // namespace Sarnel::Bench
