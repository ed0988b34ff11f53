/*
 * Lists small HLSL programs with the colours they must produce. A case holds a name, the source,
 * one or more runs with the constants to set and the colour expected, and sometimes the profiles
 * it is meant for. The expected numbers take the input v to be (1, 2, 3, 4). They are on a scale
 * of 0 to 255, which Shade returns directly, while a case with its own main returns 0 to 1. Body
 * and Returns build the short cases, and four functions group them all by subject.
 */
#include "tests/system/shader_cases.h"

namespace Sarnel::Testing {
namespace {

using Color = std::array<double, 4>;

/// A case that is the body of `Shade`. It may also read the uniform u = (0.5, -1.75, 2, 0), which is exact.
ShaderCase Body(const std::string& body, Color color) {
  // The body is both the name of the case and part of its source, and it has to end in a return on
  // the path taken. Its single run sets no constants, so the case passes only if the default of u
  // reaches the shader. As u is a uniform, a compiler cannot work out expressions on it
  // beforehand, as it can for literals such as 7 / 2.
  return {body, "float4 u = {0.5, -1.75, 2, 0}; float4 Shade(float4 v) { " + body + " }", {{{}, color}}};
}

// Adds the return and the semicolon, so the argument must be one bare expression. For v * 20 +
// v.wzyx / v - -v.x, the first component is 20 + 4 / 1 + 1 = 25 and the second is 40 + 3 / 2 + 1 =
// 42.5.
ShaderCase Returns(const std::string& expression, Color color) { return Body("return " + expression + ";", color); }

// For cases that sample textures, which the vertex profiles used here have no instructions for.
// The case is taken by value, so a temporary can be passed in, changed and handed back.
ShaderCase PixelOnly(ShaderCase shader) {
  // This replaces the list and does not add to it, so any profiles the case had before are
  // dropped.
  shader.profiles = {"ps_2_0"};
  return shader;
}

}  // namespace

// clang-format off
std::vector<ShaderCase> LanguageCases() {
  // A run sets only the constants it names, and the rest are at their defaults: in "globals and
  // their defaults", the third run has a scale of 10 again, not the 5 of the second. The first run
  // gives (1 * 1 + 1 * 2) * 10 + 20 + 3 = 53, as calls must survive between the two calls of Add.
  // A uniform parameter of main is named with a $ in front. A structure can be set whole as a flat
  // list, so lights[1] gets a power of 3. Infinity in a branch not chosen must not leak out:
  // multiplied by 0 it would give NaN.
  return {
      Returns("v * 20 + v.wzyx / v - -v.x", {25, 42.5, 61.67, 81.25}),
      Returns("float4(v.yw, v.br) * 10 + 1.xxxx + float4(.5f, 2e1, 0x10, 010) * 2", {22, 81, 63, 27}),
      Returns("float4(u.x < u.z, u.y > u.w, u.z <= 2, u.w >= 1) * 100 + (u == 2) * 10 + (u != 0)",
              {101, 1, 111, 0}),
      Returns("(u > 0 && u < 1) * 100 + (u < 0 || u > 1) * 10 + !u", {100, 10, 10, 1}),
      Returns("u > 0 ? v * 10 : 200", {10, 200, 30, 200}),
      Returns("u.w != 0 ? v / u.w : v * 50", {50, 100, 150, 200}),
      Body("float4 huge = v * 1e30 * 1e30; return u.x > 1 ? huge : 50;", {50, 50, 50, 50}),
      Returns("(int4)(u * 3) * 10 + (bool4)u + 100", {111, 51, 161, 100}),
      Returns("100 + 10 * float4(7 / 2, -7 / 2, 7 % -4, 7.5 % 2)", {130, 70, 130, 115}),
      Body("float4 c = 0; c.zx = v.xy; c.a = 7; c[1] = c.x + 3; return c * 10;", {20, 50, 10, 70}),
      Body("half4 c = v; c += 5; c.xy *= c.zw; c.z -= 1; c.w /= 2; c.x %= 11; return c * 2;", {8, 126, 14, 9}),
      Body("float x = v.y, y = x++; float z = --x * 3; return float4(x, y, z, (y = 9, y + 1)) * 10;",
           {20, 20, 60, 100}),
      Body("float2x3 m = {v, 5, 6}; m._m01_m10 = m._11_23; m[1][1] *= 2; return float4(m[1], m._12 + m._13) * 10;",
           {60, 100, 60, 40}),
      Body("float3x3 m = {v, v * 2, 9}; return (float4)((float2x2)m * float2x2(10, 20, 30, 40));", {10, 40, 120, 80}),
      Body("const float a[] = {10, 20, 30}; return float4(a[u.z], a[u.x], v[u.z] * 10, a[1]);", {30, 10, 30, 20}),
      {"integers",
       "int4 a, b; float4 Shade(float4 v) { return 100 + a / b * 10 + a % b; }",
       {{{{L"a", {41, -7, 7, -9}}, {L"b", {41, 2, -2, -3}}}, {110, 69, 71, 130}}}},
      {"structures, arrays and typedefs", R"(
         typedef float2 Pair;
         static const int Count = 1 + 1;
         struct Inner { Pair pairs[Count]; int whole; };
         typedef struct { Inner inner; vector<float, 3> rest; } Outer;
         float4 Shade(float4 v) {
           Outer a = {v, 5.9, {6, 7, 8}}, zero = (Outer)0, grid[2][2];
           grid[1][0] = a;
           a.inner.pairs[1] = 0;
           return 10 * float4(grid[1][0].inner.pairs[1].y, a.inner.whole, a.rest.z + zero.rest.x, a.inner.pairs[1].x);
         })",
       {{{}, {40, 50, 80, 0}}}},
      {"globals and their defaults", R"(
         uniform float scale : register(c7) = 10;
         const float2 offset = {1, 2};
         bool doubled = true;
         int extra = 3;
         static float4 total;
         static float start = scale * 2;
         void Add(float4 x) { static int calls = 0; total += x * ++calls; }
         float4 Shade(float4 v) { Add(v); Add(offset.xyxy); return total * scale + start + doubled * extra; })",
       {{{}, {53, 83, 73, 103}},
        {{{L"scale", {5.}}, {L"offset", {0., 3.}}, {L"extra", {7}}}, {22, 57, 32, 67}},
        {{{L"doubled", {false}}}, {50, 80, 70, 100}}}},
      {"members and elements by name", R"(
         struct Light { float3 color; float power; };
         Light lights[3], sun;
         float4 Shade(float4 v) { return float4(lights[2].color * lights[1].power + sun.color, sun.power); })",
       {{{{L"lights[2].color", {10., 20., 30.}}, {L"lights[1]", {0., 0., 0., 3.}}, {L"sun", {1., 2., 3., 99.}}},
         {31, 62, 93, 99}}}},
      {"packing", R"(
         column_major float2x3 a = {1, 2, 3, 4, 5, 6};
         #pragma pack_matrix(row_major)
         float2x3 b = {1, 2, 3, 4, 5, 6};
         float4 Shade(float4 v) { return float4(mul(v.xy, a) + b[1] * 10, mul(b, v.xyz).y + a._12); })",
       {{{}, {49, 62, 75, 34}}}},
      {"functions", R"(
         float Pick(int x) { return 10; }
         float Pick(float x) { return 20; }
         float Pick(float2 x, float more = 30);
         void Split(float4 whole, out float2 low, inout int high) { low = whole.xy; high += whole.w; whole = 0; }
         float4 Shade(float4 v) {
           float4 c = 1.5;
           Split(v, c.yx, c.z);
           return c + float4(Pick(1), Pick(v.x), Pick(v.xy), v.w + 0.5);
         }
         float Pick(float2 x, float more) { return x.y + more; })",
       {{{}, {12, 21, 37, 6}}}},
      {"semantics in structures, and a uniform parameter", R"(
         struct Weights { float2 weights : BlendWeight0; bool moves : BLENDINDICES; };
         struct In { float3 position : POSITION; Weights inner; };
         struct Out { float4 position : POSITION; float4 color : COLOR; float size : PSIZE; };
         Out main(In input, float4 v : TEXCOORD, uniform float scale) {
           Out o = {input.position, 1, input.inner.weights * 2 * input.inner.moves, v.zw * scale, 1};
           return o;
         })",
       {{{{L"$scale", {0.2}}}, {51, 102, 153, 204}}}, {"vs_1_1", "vs_2_0"}},
      {"colour in, and depth out", R"(
         void main(float4 weights : COLOR0, out float4 color : COLOR0, out float depth : DEPTH, uniform float z) {
           color = float4(weights.yw, weights.wy);
           depth = z;
         })",
       {{{{L"$z", {0.7}}}, {51, 102, 102, 51}}, {{{L"$z", {0.8}}}, Undrawn}}, {"ps_2_0"}},
      {"arrays indexed at run time", R"(
         struct Item { float a; float2 b[2]; };
         Item items[3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
         int order[3] = {2, 0, 1};
         int i, j;
         float4 Shade(float4 v) {
           return 10 * float4(items[i].b[j], items[order[i]].a, items[j + 1].a + items[i].a);
         })",
       {{{{L"i", {2}}, {L"j", {0}}}, {120, 130, 60, 170}}, {{{L"i", {0}}, {L"j", {1}}}, {40, 50, 110, 120}}}},
  };
}

// The cases held to one profile depend on it. A loop counted by a uniform needs the loop
// instructions of vs_2_0, which vs_1_1 and ps_2_0 lack, and clip and discard act on pixels, so
// they need ps_2_0. In the other cases the number of turns has a limit known beforehand, so the
// loops can be unrolled. Keep to that when adding a loop without naming profiles.
std::vector<ShaderCase> FlowCases() {
  // A variable declared in a for header stays visible after the loop, as in older HLSL. In the
  // second case i is 4 when the while begins, which adds 3 and 2 to c.y, and the loops counted by
  // a uniform end with rest + k = 40 + 4. In "early exits", turns is raised before leave is
  // tested, so leaving at 2 returns 200 after two turns. clip drops a pixel below 0 but not at 0,
  // so u = (0, 1, 0) is drawn. With u.z = 1 the discard is passed over, and clip(u.x - 5) decides.
  return {
      Body("float4 c = 5; if (u.x > 1) c.x = 10; else if (u.y < 0) c.yz = v.zw; else c = 0; return c * 10;",
           {50, 30, 40, 50}),
      Body(R"(float4 c = 0;
              for (int i = 0; i < 4; ++i) { if (i == 1) continue; c[i] = v[i] * 10; }
              while (i > 2) c.y += --i;
              do c.x += 100; while (false);
              return c;)",
           {110, 5, 30, 40}),
      {"early exits", R"(
         float stop, leave;
         float Sum(out float turns) {
           float sum = turns = 0;
           for (int i = 1; i <= 3; ++i) {
             if (i > stop) break;
             turns++;
             if (i >= leave) return 200;
             sum += i * 10;
           }
           return sum;
         }
         float4 Shade(float4 v) { float turns, sum = Sum(turns); return float4(sum, turns, 0, 0); })",
       {{{{L"stop", {9.}}, {L"leave", {9.}}}, {60, 3, 0, 0}},
        {{{L"stop", {2.}}, {L"leave", {3.}}}, {30, 2, 0, 0}},
        {{{L"stop", {9.}}, {L"leave", {2.}}}, {200, 2, 0, 0}}}},
      {"branches on uniform bools", R"(
         bool early, flags[2];
         float4 Shade(float4 v) {
           if (early) return v * v;
           if (!flags[1]) v.xy *= 10; else if (flags[0]) v = 50;
           return v + 1;
         })",
       {{{{L"early", {true}}, {L"flags", {true, true}}}, {1, 4, 9, 16}},
        {{{L"early", {false}}, {L"flags", {true, false}}}, {11, 21, 4, 5}},
        {{{L"flags", {true, true}}}, {51, 51, 51, 51}},
        {{{L"flags", {false, true}}}, {2, 3, 4, 5}}}},
      {"loops counted by a uniform", R"(
         int count = 3, last = 4;
         float terms[4] = {10, 20, 40, 80};
         float4 Shade(float4 v) {
           float sum = 0, a = v.x, b = v.y, rest = 0;
           for (int i = 0; i < count; i++) sum += terms[i];
           for (int j = count; j > 0; --j) { float old = a; a = b; b = old + b; }
           for (int k = 1; k < last; k += 1) { if (k == 2) continue; rest += k * 10; }
           return float4(sum, a, b, rest + k);
         })",
       {{{}, {70, 5, 8, 44}}, {{{L"count", {4}}}, {150, 8, 13, 44}}, {{{L"count", {0}}}, {0, 1, 2, 44}}}, {"vs_2_0"}},
      {"clip and discard", R"(
         float3 u;
         float4 Shade(float4 v) { clip(u.xy); if (u.z > 1) discard; else if (u.z > 0) clip(u.x - 5); return 100; })",
       {{{{L"u", {0., 1., 0.}}}, {100, 100, 100, 100}},
        {{{L"u", {6., 1., 1.}}}, {100, 100, 100, 100}},
        {{{L"u", {0., -1., 0.}}}, Undrawn},
        {{{L"u", {4., 1., 1.}}}, Undrawn},
        {{{L"u", {6., 1., 2.}}}, Undrawn}}, {"ps_2_0"}},
  };
}

// Results are scaled and shifted to fall between 0 and 255, since a colour can hold nothing
// outside that. A new case has to do the same: a bare sign(u) would show -1 as 0, and a wrong
// negative result could not be told from a right one. The scaling also spreads small values out,
// so that sin(v * u.y) * 100 + 100 keeps its sign and about two digits.
std::vector<ShaderCase> IntrinsicCases() {
  // Signs matter where u.y = -1.75 is used. frac counts up from the floor and gives 0.25, but
  // fmod(-17.5, 4) keeps its sign and gives -1.5, so the sum is 25 - 15 + 50 = 60. The second
  // refract has 1 - 4 * 1 = -3 under its root and must return zero, which leaves 100. Matrix
  // constants are listed row by row whatever their layout in registers: mul(v, a).x is 1 * 1 + 4 *
  // 5 = 21. tex2Dproj divides by w, so v.xzyw reads the texture at (0.25, 0.75).
  return {
      Returns("abs(u) * 100 + sign(u) * 10", {60, 165, 210, 0}),
      Returns("floor(u) * 10 + ceil(u) + 100", {101, 79, 122, 100}),
      Returns("round(u * 1.4) * 10 + trunc(u) + 100", {110, 79, 132, 100}),
      Returns("frac(u) * 100 + fmod(u * 10, 4) * 10 + 50", {110, 60, 50, 50}),
      Body("float4 whole, part = modf(u, whole); return 100 + part * 40 + whole;", {120, 69, 102, 100}),
      Returns("lerp(v, v * 41, u.x)", {21, 42, 63, 84}),
      Returns("D3DCOLORtoUBYTE4(float4(u.x, 0.2, u.z / 2, u.w))", {255, 51, 127, 0}),

      Returns("min(v, 2) * 100 + max(v, 3)", {103, 203, 203, 204}),
      Returns("clamp(v * 10, 15, 35) + saturate(u) * 100", {65, 20, 130, 35}),
      Returns("step(0.5, u) * 10 + smoothstep(1, 5, v) * 128", {10, 20, 74, 108}),
      Returns("float4(any(u), all(u), all(u.xyz), any(u.ww)) * 100 + all(float2x2(u)) + any(float2x2(0, 0, 0, u.x))",
              {101, 1, 101, 1}),

      Returns("exp(v) + exp2(v)", {4.72, 11.39, 28.09, 70.6}),
      Returns("float4(log(v.z), log2(v.z), log10(v.z), ldexp(v.z, -v.y)) * 100", {109.86, 158.5, 47.71, 75}),
      Returns("pow(v, u) * 20 + pow(u.y, 2) * 16", {69, 54.95, 229, 69}),
      Returns("sqrt(v * u.zzzw) * 50 + rsqrt(v) * 100", {170.71, 170.71, 180.21, 50}),
      Body("float2 e, m = frexp(v.z * u.zw, e); return float4(m * 100, e * 10);", {75, 0, 30, 0}),

      Returns("sin(v * u.y) * 100 + 100", {1.6, 135.08, 185.89, 34.3}),
      Returns("cos(v) * 100 + 100", {154.03, 58.39, 1, 34.64}),
      Body("float2 s, c; sincos(u.xw, s, c); return float4(s, c) * 200;", {95.89, 0, 175.52, 200}),
      Returns("tan(v) * 40 + 100", {162.3, 12.6, 94.3, 146.31}),
      Returns("asin(u / 2) * 50 + 100", {112.63, 46.73, 178.54, 100}),
      Returns("acos(u / 2) * 50", {65.91, 131.81, 0, 78.54}),
      Returns("atan(u) * 50 + 100", {123.18, 47.42, 155.36, 100}),
      Returns("atan2(u.xyyz, u.yyzw) * 30 + 100", {185.9, 29.31, 78.44, 147.12}),
      Returns("float4(sinh(u.z), cosh(u.y), tanh(u.x), tanh(u.z * 100)) * 50", {181.34, 148.21, 23.11, 50}),
      Returns("float4(degrees(v.xy), radians(v.zw * 1000))", {57.3, 114.59, 52.36, 69.81}),

      Returns("float4(dot(v, v), dot(v.xyz, v.wzy), dot(v.zw, u.zx), dot(v.y, 8))", {30, 16, 8, 16}),
      Returns("float4(cross(v.xyz, v.wxy) * 10 + 100, length(v.zw) * 10 + distance(v.xyz, float3(3, 5, 9)))",
              {110, 200, 30, 57}),
      Returns("float4(normalize(v.xyy) * 90, normalize(v).w * 100)", {30, 60, 60, 73.03}),
      Returns("100 + 10 * float4(reflect(v.xy, float2(0, u.x * 2)), faceforward(v.zw, v.xy, u.xy))",
              {110, 80, 130, 140}),
      Returns("100 + 100 * float4(refract(v.zw * float2(0.2, -0.2), u.wx * 2, u.x), refract(u.xw * 2, u.wx * 2, 2))",
              {130, 4.61, 100, 100}),
      Returns("lit(u.x, u.x, v.z) * 80 + lit(u.y, u.x, v.z) * 10", {90, 40, 10, 90}),
      Returns("dst(v, v * 10)", {1, 40, 3, 40}),

      Returns("100 + float4(determinant(float2x2(v)), determinant(float3x3(v.xyz, v.wxy, v.zwx)), 0, 0)",
              {98, 136, 100, 100}),
      Returns("-determinant(float4x4(v, v.yzwx, v.wxyz, v.zwxy))", {160, 160, 160, 160}),
      Returns("float4(mul(transpose(float2x2(v)), v.xy), mul(v, v), mul(v.y, v.zw).y)", {7, 10, 30, 8}),
      {"products of matrices", R"(
         float4x4 a;
         row_major float4x4 b;
         float4 Shade(float4 v) { return mul(v, a) + mul(b, v) + mul(a, b)[1] + mul(a, a)._14_24_34_44; })",
       {{{{L"a", {1., 2., 0., 0., 0., 1., 3., 0., 0., 0., 1., 4., 5., 0., 0., 1.}},
          {L"b", {0., 1., 0., 0., 2., 0., 0., 0., 0., 0., 0., 3., 1., 1., 1., 1.}}},
         {25, 18, 29, 36}}}},

      PixelOnly({"tex2D", R"(
         sampler2D maps[2];
         sampler blue : register(s3);
         float4 Read(sampler2D map, float2 at) { return tex2D(map, at) * 255; }
         float4 Shade(float4 v) {
           return Read(maps[0], v.zx / 4) + Read(blue, v.xy).brrr / 5 + Read(maps[0], 0.25).a;
         })",
                 {{{}, {141, 100, 110, 120}}}}),
      PixelOnly({"tex2Dproj", "sampler map; float4 Shade(float4 v) { return tex2Dproj(map, v.xzyw) * 255; }",
                 {{{}, {90, 100, 110, 120}}}}),
      PixelOnly({"tex2Dbias", R"(
         float4 main(float2 moving : TEXCOORD1, uniform sampler map, uniform float bias) : COLOR {
           return tex2Dbias(map, float4(moving + 0.25, 0, bias));
         })",
                 {{{{L"$bias", {0.}}}, {130, 140, 150, 160}}, {{{L"$bias", {1.}}}, {200, 210, 220, 230}}}}),
  };
}

// Whole shaders that combine features the other lists try one at a time. Each has its own main, so
// its colours leave it as 0 to 1: the skinning case divides by 255 itself, and its alpha, the
// normal's z of 3 / sqrt(14) = 0.8018, is expected as 204.46. The profiles must be named, because
// one case samples textures and the other writes a position.
std::vector<ShaderCase> EverydayCases() {
  // The half vector is (0.6, 0, 1.8) before it is normalized, so its squared cosine is 3.24 / 3.6
  // = 0.9 and the fourth power is 0.81. That adds 41.31 to red, green and blue: red is 130 * 0.9 +
  // 41.31 = 158.31, and green, at half the light, is 140 * 0.5 + 41.31 = 111.31. toLight and toEye
  // are not of unit length, so leaving out a normalize shows. In the skinning case x is (1 * 2.3 +
  // 13) * 10 = 153. The normal uses only the upper 3x3 part, so the movement must not reach it.
  return {
      // The texel is (130, 140, 150, 160) and the normal (0, 0, 1). The light is at 0.8 to it and the half vector at
      // the root of 0.9, so the colour is the texel times (0.1 + 0.8 * light), plus 255 * 0.2 * 0.81.
      {"Blinn-Phong", R"(
         sampler2D diffuseMap : register(s0), normalMap : register(s3);
         float3 toLight, toEye, lightColor, ambient = 0.1, specularColor = 0.2;
         float shininess;
         float4 main(float4 v : TEXCOORD0) : COLOR {
           float4 albedo = tex2D(diffuseMap, v.zz / 4);
           float3 n = normalize(tex2D(normalMap, v.xy).xyz * 2 - float3(0, 0, 1));
           float3 l = normalize(toLight * v.x), h = normalize(l + normalize(toEye * v.y));
           float diffuse = saturate(dot(n, l));
           float specular = diffuse > 0 ? pow(saturate(dot(n, h)), shininess) : 0;
           return float4(albedo.rgb * (ambient + lightColor * diffuse) + specularColor * specular, albedo.a);
         })",
       {{{{L"toLight", {3., 0., 4.}}, {L"toEye", {0., 0., 7.}}, {L"lightColor", {1., 0.5, 0.}}, {L"shininess", {4.}}},
         {158.31, 111.31, 56.31, 160}}}, {"ps_2_0"}},
      // Bone n scales by n + 1 and moves x by 10 n. Weighted, they scale by 2.3 and move by 13.
      {"four-bone skinning", R"(
         #define BONE(n) n + 1, 0, 0, 0, n + 1, 0, 0, 0, n + 1, 10 * n, 0, 0
         float4x3 bones[4] = {BONE(0), BONE(1), BONE(2), BONE(3)};
         float4x4 viewProjection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
         float4 main(float4 position : POSITION, float3 v : TEXCOORD0, float4 weights : BLENDWEIGHT,
                     float4 indices : BLENDINDICES, out float4 color : COLOR0) : POSITION {
           float3 moved = 0, normal = 0;
           for (int i = 0; i < 4; ++i) {
             moved += mul(float4(v, 1), bones[indices[i]]) * weights[i];
             normal += mul(v, (float3x3)bones[indices[i]]) * weights[i];
           }
           color = float4(moved * 10 / 255, normalize(normal).z);
           return mul(position, viewProjection);
         })",
       {{{}, {153, 46, 69, 204.46}}}, {"vs_1_1", "vs_2_0"}},
  };
}
// clang-format on

}  // namespace Sarnel::Testing
