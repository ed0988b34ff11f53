/*
 * Times drawing through the whole pipeline, with the grid built before the measuring starts. The
 * two quads cover the target with one square and count pixels, so they show the cost of filling.
 * The mesh has many small triangles and counts those, so the work for vertices and triangles
 * weighs more.
 */
#include <cmath>

#include "bench/grid.h"
#include "bench/measure.h"

namespace Sarnel::Testing {
namespace {

constexpr double TargetPixels = Grid::TargetSide * Grid::TargetSide;

void FixedFunctionQuad(benchmark::State& state) {
  Grid quad;
  Bench::Measure(state, TargetPixels, [&] { quad.DrawAll(); });
}
BENCHMARK(FixedFunctionQuad);

void PixelShaderQuad(benchmark::State& state) {
  Grid quad;
  // Samples the texture and multiplies it by the interpolated diffuse colour.
  quad.SetShaders("", "ps_2_0; dcl v0; dcl t0.xy; dcl_2d s0; texld r0, t0, s0; mul r0, r0, v0; mov oC0, r0");
  Bench::Measure(state, TargetPixels, [&] { quad.DrawAll(); });
}
BENCHMARK(PixelShaderQuad);

void Mesh(benchmark::State& state) {
  constexpr unsigned Columns = 225, Rows = 223;
  constexpr float Identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // A square of side sqrt(20), about 4.47 pixels, covers 20 pixels, so each triangle covers 10.
  // The whole mesh is about 1006 by 997 pixels and fits the target of 1024.
  Grid mesh(Columns, Rows, std::sqrt(2 * 10.0f));
  mesh.SetShaders(
      "vs_2_0; dcl_position v0; dcl_color v1; dcl_texcoord v2; m4x4 oPos, v0, c0; mov oD0, v1; mov oT0, v2");
  // Fills c0 to c3, which m4x4 reads. The identity leaves the clip-space positions as they are,
  // though each vertex still goes through the full multiplication.
  Require(mesh.Device().SetShaderConstantF(ShaderType::VertexShader, 0, Identity[0], 4));
  Bench::Measure(state, 2 * Columns * Rows, [&] { mesh.DrawAll(); });
}
BENCHMARK(Mesh);

}  // namespace
}  // namespace Sarnel::Testing
