/*
 * Draws a small cell for each shader instruction or fixed-function setting and names the colour it
 * must show. The vertex and pixel shader scenes share one table: RunPrograms picks the rows for a
 * profile, wraps each snippet in a common start and end, and turns the expected r0 into a colour.
 * The other scenes set up their cells one by one. Render states, textures and constants carry over
 * from cell to cell, so moving a cell can change what it shows.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "tests/system/scenes/scenes.h"

namespace Sarnel::Testing::Scenes {
namespace {

// One bit for each profile, so a row can name several: Model2 is 2 | 4 = 6, which takes in Vs20
// and Ps20 but not Vs11.
enum Profiles { Vs11 = 1, Vs20 = 2, Ps20 = 4, Vs = Vs11 | Vs20, Model2 = Vs20 | Ps20, All = Vs | Ps20 };

/// r0 to r3 start as copies of the first four.
constexpr float Constants[][4] = {
    {0, 0, 0, 0},
    {0.2f, 0.4f, 0.6f, 0.8f},
    {0.5f, -0.25f, 1, 0.75f},
    {2, 4, -2, 0.25f},
    {1, 0, 0, 0.5f},  // c4 to c7 are a matrix.
    {0, 0, 1, 0},
    {0.5f, 0.5f, 0, 0},
    {0, 1, 0, -0.25f},
    {1.5f, -1.5f, 2.6f, 1.4f},
    {0.4f, 0.5f, 0, 2},
    {-1.5500992e-6f, -2.1701389e-5f, 0.0026041667f, 0.00026041668f},  // The two that sincos asks for.
    {-0.020833334f, -0.125f, 1, 0.5f},
    {3, -2, 0, 0.1f},
};
// These become i0 to i2. As a loop, i1 means two turns from 6 in steps of -2, so c0[aL] reads c6
// and then c4: ((0.5, 0.5, 0, 0) + (1, 0, 0, 0.5)) * 0.5 is (0.75, 0.25, 0, 0.25). The zero count
// in i2 must skip its body.
constexpr std::int32_t Integers[][4] = {{3, 0, 0, 0}, {2, 6, -2, 0}, {0, 0, 0, 0}};
// b0 is true and b1 false. One row defines its own b1 and i0, which must win over these: four
// turns of 0.2 give 0.8.
constexpr std::int32_t Booleans[] = {1, 0};

const struct {
  Profiles profiles;
  const char* code;
  // The value before clamping. A component that the code never writes is 0, because r0 starts as
  // c0.
  std::array<float, 4> r0;
  // Placed ahead of the first instruction. It hides what the device was given: with its own def,
  // c9.x reads 0.1 and not 0.4.
  const char* definitions = "";
} Programs[] = {
    {All, "nop; mov r0, r1.wzyx", {0.8f, 0.6f, 0.4f, 0.2f}},
    {All, "mov r0, r1; mov r0.xyz, r0.zxyw", {0.6f, 0.2f, 0.4f, 0.8f}},
    {All, "mov r0, c9", {0.1f, 0.3f, 0.7f, 0.9f}, "def c9, 0.1, 0.3, 0.7, 0.9"},
    {All, "add r0, r1, -c2", {-0.3f, 0.65f, -0.4f, 0.05f}},
    {All, "sub r0, r2, r1", {0.3f, -0.65f, 0.4f, -0.05f}},
    {All, "mul r0, -r1, -r2", {0.1f, -0.1f, 0.6f, 0.6f}},
    {All, "mad r0, r1, r2, r3.w", {0.35f, 0.15f, 0.85f, 0.85f}},
    {All, "rcp r0.x, r3.x; rsq r0.y, r3.z; exp r0.z, r3.z; log r0.w, c8.y", {0.5f, 0.707f, 0.25f, 0.585f}},
    {All, "dp3 r0.xz, r1, r2; dp4 r0.y, r1, c7", {0.6f, 0.2f, 0.6f, 0}},
    {All, "min r0, r1, r2", {0.2f, -0.25f, 0.6f, 0.75f}},
    {All, "max r0, r1, r2", {0.5f, 0.4f, 1, 0.8f}},
    {All, "frc r0.xy, r2", {0.5f, 0.75f, 0, 0}},
    {All, "m4x4 r0, r1, c4", {0.6f, 0.6f, 0.3f, 0.2f}},
    {All, "m4x3 r0.xyz, r1, c4", {0.6f, 0.6f, 0.3f, 0}},
    {All, "m3x4 r0, r1, c4", {0.2f, 0.6f, 0.3f, 0.4f}},
    {All, "m3x3 r0.xyz, r1, c4", {0.2f, 0.6f, 0.3f, 0}},
    {All, "m3x2 r0.xy, r1, c4", {0.2f, 0.6f, 0, 0}},
    {Vs, "slt r0, r1, r1.z", {1, 1, 0, 0}},
    {Vs, "sge r0, r1, r1.y", {0, 1, 1, 1}},
    {Vs, "lit r0, c9", {1, 0.4f, 0.25f, 1}},
    {Vs, "lit r0, r2.yxzw", {1, 0, 0, 1}},
    {Vs, "dst r0, r1, r2.xxzw", {1, 0.2f, 0.6f, 0.75f}},
    {Vs11, "mov a0.x, c8.z; mov r0, c4[a0.x]", {0.5f, 0.5f, 0, 0}},
    {Vs11, "mov a0.x, -c8.w; mov r0, c3[a0.x]", {0.2f, 0.4f, 0.6f, 0.8f}},
    {Vs11, "expp r0, c8.y", {0.25f, 0.5f, 0.354f, 1}},
    {Vs11, "logp r0.z, c8.x", {0, 0, 0.585f, 0}},
    {Vs20, "expp r0.xy, c8.y; logp r0.zw, c8.x", {0.354f, 0.354f, 0.585f, 0.585f}},
    {Vs20, "mova a0, c8; mov r0.xy, c3[a0.z]; mov r0.zw, c0[a0.w]", {0.5f, 0.5f, 0.6f, 0.8f}},
    {Vs20, "mova a0.y, -c8.z; m4x4 r0, r1, c7[a0.y]", {0.6f, 0.6f, 0.3f, 0.2f}},
    {Vs20, "sgn r0, c12, r4, r5; mad r0, r0, r3.w, r2.x", {0.75f, 0.25f, 0.5f, 0.75f}},
    {Vs20, "rep i0; add r0, r0, r1.x; endrep; rep i2; mov r0, r2; endrep", {0.6f, 0.6f, 0.6f, 0.6f}},
    {Vs20, "loop aL, i1; mad r0, c0[aL], r2.x, r0; endloop", {0.75f, 0.25f, 0, 0.25f}},
    {Vs20, "if b0; mov r0.x, r1; else; mov r0.y, r1; endif; if b1; mov r0.z, r1; endif", {0.2f, 0, 0, 0}},
    {Vs20, "if b1; if b0; mov r0.x, r1; else; mov r0.y, r1; endif; else; mov r0.z, r1; endif", {0, 0, 0.6f, 0}},
    {Vs20, "if b1; rep i0; add r0.x, r0, r1; endrep; endif", {0.8f, 0, 0, 0}, "defb b1, 1; defi i0, 4, 0, 0, 0"},
    {Model2, "lrp r0, r1, r2, r3.w", {0.3f, 0.05f, 0.7f, 0.65f}},
    {Model2, "pow r0.x, r2.x, r3.w; pow r0.y, r2.y, r2.x", {0.841f, 0.5f, 0, 0}},
    {Model2, "crs r0.xyz, r1, r2; abs r0, r0", {0.55f, 0.1f, 0.25f, 0}},
    {Model2, "crs r0.xyz, r2, r1", {-0.55f, -0.1f, 0.25f, 0}},
    {Model2, "nrm r0, r2", {0.436f, -0.218f, 0.873f, 0.655f}},
    {Model2, "sincos r0.xy, r2.x, c10, c11", {0.878f, 0.479f, 0, 0}},
    {Ps20, "cmp r0, c12, r1, r2.x", {0.2f, 0.5f, 0.6f, 0.8f}},
    {Ps20, "dp2add r0, r1, r1, r3.w", {0.45f, 0.45f, 0.45f, 0.45f}},
    {Ps20, "mov r0, r3; add_sat r0.yzw, r1, r2; mul r0, r0, r1.x", {0.4f, 0.03f, 0.2f, 0.2f}},
};

// Clamps first, so that -0.3 becomes 0 and cannot spill into the other channels. (0.8, 0.6, 0.4,
// 0.2) becomes 204, 153, 102 and 51, packed as 0x33CC9966.
D3DCOLOR ToColor(const std::array<float, 4>& rgba) {
  const auto byte = [&](std::size_t i) {
    return static_cast<D3DCOLOR>(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255));
  };
  return byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
}

// The profile must be a single bit, since comparing it with Ps20 decides which stage gets the
// shader and the constants.
void RunPrograms(Canvas& canvas, Profiles profile, const std::string& opening, const std::string& closing) {
  const ShaderType type = profile == Ps20 ? ShaderType::PixelShader : ShaderType::VertexShader;
  // Constants belong to the device and not to a shader, so setting them once serves all the rows.
  // The count is in registers of four floats, 13 here.
  canvas.Device().SetShaderConstantF(type, 0, Constants[0], std::size(Constants));
  canvas.Device().SetShaderConstantI(type, 0, Integers[0], std::size(Integers));
  canvas.Device().SetShaderConstantB(type, 0, Booleans, std::size(Booleans));
  for (const auto& [profiles, code, r0, definitions] : Programs) {
    if ((profiles & profile) == 0) continue;
    canvas.NextCell(ToColor(r0), code);
    const std::string shader =
        opening + ";" + definitions + "; mov r0, c0; mov r1, c1; mov r2, c2; mov r3, c3;" + code + ";" + closing;
    canvas.SetShaders(profile == Ps20 ? "" : shader, profile == Ps20 ? shader : "");
    canvas.Fill({}, Space::Clip);
  }
}

}  // namespace

void FixedFunction(Canvas& canvas) {
  constexpr Vertex Colored{.diffuse = 0x80FF9933, .specular = 0x40003366};
  const auto fill = [&](const RenderStates& states, D3DCOLOR expected, Space space = Space::Clip) {
    canvas.NextCell(expected);
    canvas.Set(states);
    canvas.Fill(Colored, space);
  };
  fill({}, 0x80FF9933);
  fill({{D3DRS_SPECULARENABLE, true}}, 0x80FFCC99);
  canvas.SetTexture(D3DFMT_A8R8G8B8, 1, {BytesOf<D3DCOLOR>({0xCC55AAFF})});
  // The texture stage multiplies the colours, 0x99 * 0xAA / 0xFF = 0x66, but takes alpha from the
  // texture alone. Specular, still on, then adds 0x33 to green.
  fill({}, 0xCC559999);
  fill({{D3DRS_SPECULARENABLE, false}}, 0xCC556633);
  canvas.Device().SetTexture(0, nullptr);

  // No light is on and the default ambient material is black, so only the alpha of the diffuse
  // colour comes through.
  fill({{D3DRS_LIGHTING, true}, {D3DRS_AMBIENT, 0xFF55AAFF}}, 0x80000000);
  fill({}, 0x80FF9933, Space::Window);
  fill({{D3DRS_SPECULARENABLE, true}, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1}}, 0x80556633);
  // The second colour is now added as emission, 0x66 + 0x33 = 0x99 in green, and as the diffuse
  // source it also supplies the alpha of 0x40.
  fill({{D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR2}}, 0x40559999);
  fill({{D3DRS_COLORVERTEX, false}}, 0);

  canvas.NextCell(White);  // With no colour at all.
  canvas.SetVertices(canvas.Cell(Colored));
  // This must be the last format set before the draw. It declares only a position, so diffuse
  // falls back to white although the vertices hold a colour.
  canvas.Device().SetFVF(D3DFVF::XYZRHW);
  canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
}

void Fog(Canvas& canvas) {
  // Red at a depth of 0.5 in blue fog, so the red that is left is the fog factor.
  const auto fill = [&](const RenderStates& states, D3DCOLOR red, Space space = Space::Clip) {
    canvas.NextCell(Black | red << 16 | (255 - red));
    canvas.Set(states);
    canvas.Fill({.diffuse = Red, .specular = 0x33000000}, space);
  };
  canvas.Set({{D3DRS_FOGENABLE, true},
              {D3DRS_FOGCOLOR, 0xFF},
              {D3DRS_FOGSTART, 0.25f},
              {D3DRS_FOGEND, 1.5f},
              {D3DRS_FOGDENSITY, 1.5f}});
  fill({}, 0x33);
  for (const D3DRENDERSTATETYPE mode : {D3DRS_FOGTABLEMODE, D3DRS_FOGVERTEXMODE}) {
    // The three factors are exp(-0.75) = 0.472, exp(-0.5625) = 0.570 and (1.5 - 0.5) / (1.5 -
    // 0.25) = 0.8, each times 255.
    fill({{mode, D3DFOG_EXP}}, 120);
    fill({{mode, D3DFOG_EXP2}}, 145);
    fill({{mode, D3DFOG_LINEAR}}, 204);
    fill({}, mode == D3DRS_FOGTABLEMODE ? 204 : 0x33, Space::Window);
    // Table fog takes precedence, so it must be off before the vertex modes are tried. The vertex
    // mode stays linear after the loop, and the range fog at the end needs that.
    canvas.Set({{D3DRS_FOGTABLEMODE, D3DFOG_NONE}});
  }
  canvas.SetShaders(
      "vs_1_1; def c0, 0.4, 0, 0, 0; dcl_position v0; dcl_color v1; mov oPos, v0; mov oD0, v1; mov oFog, c0.x",
      "ps_2_0; dcl v0; mov oC0, v0");
  fill({}, 0x66);
  fill({{D3DRS_FOGTABLEMODE, D3DFOG_LINEAR}}, 204);

  // Each corner is 1 from the eye, although only 0.5 deep.
  canvas.SetShaders("");
  // Range counts for vertex fog only. At a distance of 1 the factor is 0.5 / 1.25 = 0.4, or 0x66,
  // where depth alone would give 0xCC.
  canvas.Set({{D3DRS_FOGTABLEMODE, D3DFOG_NONE}, {D3DRS_RANGEFOGENABLE, true}});
  canvas.SetVertices({{-0.866f, 0, 0.5f, 1, Red}, {0.866f, 0, 0.5f, 1, Red}, {0, -0.866f, 0.5f, 1, Red}}, Space::Clip);
  canvas.Draw(D3DPT_TRIANGLELIST, 1);
  canvas.Expect(32, 40, 0xFF660099);
}

void VertexShaders11(Canvas& canvas) {
  RunPrograms(canvas, Vs11, "vs_1_1; dcl_position v0", "mov oPos, v0; mov oD0, r0");
}

void VertexShaders20(Canvas& canvas) {
  RunPrograms(canvas, Vs20, "vs_2_0; dcl_position v0", "mov oPos, v0; mov oD0, r0");

  // Each vertex picks its own constant: c4 on the left, c5 on the right.
  canvas.NextCell(0x38700090);
  // The checked pixel has a texture coordinate of 0.5625, so it shows 0.4375 * (1, 0, 0, 0.5) +
  // 0.5625 * (0, 0, 1, 0). Both constants are those RunPrograms left on the device.
  canvas.SetShaders("vs_2_0; dcl_position v0; dcl_texcoord v1; mova a0.x, v1.x; mov oPos, v0; mov oD0, c4[a0.x]");
  canvas.Fill({}, Space::Clip);

  // Colours are clamped on their way to the pixels, and texture coordinates are not.
  canvas.NextCell(0x20804020);
  // oT7 is (4, 2, 0.25, 0.25), which the pixel shader's own c0 scales to (0.5, 0.25, 0.125,
  // 0.125). The 2 in oD1 must have become 1, or all of these would double.
  canvas.SetShaders(
      "vs_2_0; dcl_position v0; mov oPos, v0; mov oD1, c3.xxxx; mov oT7, c3.yxww",
      "ps_2_0; def c0, 0.125, 0.125, 0.5, 0.5; dcl v1; dcl t7; mul r0, t7, c0; mul r0, r0, v1; mov oC0, r0");
  canvas.Fill({}, Space::Clip);
}

void PixelShaders(Canvas& canvas) { RunPrograms(canvas, Ps20, "ps_2_0", "mov oC0, r0"); }

void TextureInstructions(Canvas& canvas) {
  canvas.SetTexture(D3DFMT_A8R8G8B8, 2,
                    {BytesOf<D3DCOLOR>({Red, Green, Blue, White}), BytesOf<D3DCOLOR>({0xFF4040C0})});
  canvas.SetSampler({{D3DSAMP_MIPFILTER, D3DTEXF_POINT}});
  canvas.SetTexture(D3DFMT_A8R8G8B8, 1, {BytesOf<D3DCOLOR>({0x80C04000})}, 15);
  // In the middle of a cell t0 is (0.5625, 0.5625, 0, 1), and a pixel is a quarter of a texel: level -2.
  const auto fill = [&](const std::string& code, D3DCOLOR expected) {
    canvas.NextCell(expected, code);
    canvas.SetShaders(
        "vs_2_0; dcl_position v0; dcl_texcoord v1; mov oPos, v0; mov oT0, v1",
        "ps_2_0; def c0, 2, 3, 0.3, 0.7; def c1, 8, -2.5, 0, 0; dcl t0; dcl_2d s0; dcl_2d s1; dcl_2d s15; mov r1, t0;" +
            code + "; mov oC0, r0");
    canvas.Fill({}, Space::Clip);
  };
  // t0.x * 8 - 2.5 is 2 at 0.5625 and 3 at 0.6875. Added to level -2, that selects levels 0 and 1.
  fill("mad r1.w, t0.x, c1.x, c1.y; texldb r0, r1, s0", White);  // A bias of 2, and of 3 in the next pixel.
  canvas.Expect(5, 4, 0xFF4040C0);
  fill("texld r0, t0, s0", White);
  fill("texld r0, t0, s1", Black);
  fill("texld r1, t0, s15; texld r0, r1, s0", Green);
  fill("mov r1.w, c0.x; texldp r0, r1, s0", Red);
  fill("sub r1.x, t0, c0.z; texkill r1; texld r0, t0, s0", White);
  fill("sub r1.y, t0, c0.w; texkill r1; texld r0, t0, s0", Background);

  // What was killed left no depth, and oDepth replaces the triangle's 0.5.
  const auto fillAt = [&](float depth) {
    // Draws over the cell of the fill before it, whose expected colour is therefore the one left
    // after both draws.
    canvas.SetShaders("");
    canvas.Fill({.z = depth});
  };
  fill("sub r1.y, t0, c0.w; texkill r1; texld r0, t0, s15", White);
  fillAt(0.6f);
  fill("texld r0, t0, s15; mov oDepth, c0.w", White);
  fillAt(0.6f);
  // Here 0.3 is stored, so the white at 0.4 fails. Had the triangle's own 0.5 been kept, it would
  // have passed.
  fill("texld r0, t0, s15; mov oDepth, c0.z", 0x80C04000);
  fillAt(0.4f);
}

}  // namespace Sarnel::Testing::Scenes
