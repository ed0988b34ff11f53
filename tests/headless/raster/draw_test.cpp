// What the table of scenes cannot hold: bad input, refusals, and documented behaviour that Wine lacks.

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "headless/desktop.h"
#include "headless/pixels/codec.h"
#include "tests/support/allocations.h"
#include "tests/support/canvas.h"
#include "tests/support/our_compiler.h"
#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

using testing::Each;

// Corners in strip order, in clip space: the two triangles share the diagonal and cover the
// target.
const Vertices WholeTarget{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

HResult DrawStrip(Canvas& canvas, unsigned start = 0, unsigned count = 2) {
  return canvas.Device().DrawPrimitive(D3DPrimitiveType::TriangleStrip, start, count);
}

// Two strip triangles read four indices from start on, and the call declares vertices 0 to 3, to
// which base is added.
HResult DrawIndexed(Canvas& canvas, const std::vector<std::uint32_t>& indices, int base = 0, unsigned start = 0) {
  canvas.SetIndices(D3DFMT_INDEX32, BytesOf(indices));
  return canvas.Device().DrawIndexedPrimitive(D3DPrimitiveType::TriangleStrip, base, 0, 4, start, 2);
}

// Each lambda spoils one thing, and the comma operator discards the setter's status so that only
// the draw's is judged. A strip of n triangles takes n + 2 vertices, so the four given here allow
// just start 0 with count 2. Count 3 needs a fifth vertex and start 1 reaches vertex 4. With
// 0xFFFFFFFF as start or count, a sum in 32 bits would wrap round to a small number that looks
// valid.
TEST(BadDraws, FailAndDrawNothing) {
  // Most begin with a good triangle.
  const std::function<HResult(Canvas&)> draws[] = {
      [](Canvas& canvas) { return canvas.Device().EndScene(), DrawStrip(canvas); },
      [](Canvas& canvas) { return canvas.Device().SetFVF(D3DFVF::None), DrawStrip(canvas); },
      [](Canvas& canvas) { return canvas.Device().SetFVF(D3DFVF::Diffuse), DrawStrip(canvas); },
      [](Canvas& canvas) { return canvas.Device().DrawPrimitive(D3DPrimitiveType(7), 0, 1); },
      [](Canvas& canvas) { return DrawStrip(canvas, 0, 3); },
      [](Canvas& canvas) { return DrawStrip(canvas, 1); },
      [](Canvas& canvas) { return DrawStrip(canvas, 0xFFFFFFFF); },
      [](Canvas& canvas) { return DrawStrip(canvas, 0, 0xFFFFFFFF); },
      [](Canvas& canvas) { return canvas.Device().DrawIndexedPrimitive(D3DPrimitiveType::PointList, 0, 0, 1, 0, 1); },
      [](Canvas& canvas) {
        // One index short of the four that two triangles read.
        return DrawIndexed(canvas, {0, 1, 2});
      },
      [](Canvas& canvas) {
        // Vertex 4 is just past the last one.
        return DrawIndexed(canvas, {0, 1, 2, 4});
      },
      [](Canvas& canvas) {
        // The final index becomes vertex -1, after three that give the valid vertices 0, 1 and 2.
        return DrawIndexed(canvas, {1, 2, 3, 0}, -1);
      },
      [](Canvas& canvas) {
        // In 32 bits the last index plus the base wraps to vertex 0, which exists, but the draw
        // must still fail.
        return DrawIndexed(canvas, {0, 1, 2, 0xFFFFFFFF}, 1);
      },
      [](Canvas& canvas) {
        // Four bytes for each index put this start at byte 2^32, which wraps to 0 in 32 bits and
        // would find the good indices.
        return DrawIndexed(canvas, {0, 1, 2, 3}, 0, 0x40000000);
      },
      [](Canvas& canvas) {  // The last vertex's colour is cut short.
        Bytes bytes = BytesOf(WholeTarget);
        // The data ends one byte before the fourth vertex's specular field. Checking only where
        // that vertex starts would not notice.
        bytes.resize(3 * sizeof(Vertex) + offsetof(Vertex, specular) - 1);
        canvas.SetStream(0, bytes, sizeof(Vertex));
        return DrawStrip(canvas);
      },
      [](Canvas& canvas) {
        // The position is looked for in stream 1, while the vertices are in stream 0.
        canvas.SetElements({{1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0}});
        return DrawStrip(canvas);
      },
      [](Canvas& canvas) {  // It leaves stream 0 unbound.
        // A depth test that never passes keeps DebugDraw's own output from reaching the picture,
        // which must still be all background.
        canvas.Set({{D3DRS_ZFUNC, D3DCMP_NEVER}});
        canvas.Device().DebugDraw();
        return DrawStrip(canvas);
      },
      [](Canvas& canvas) {
        std::unique_ptr<Direct3DSurface9> narrow;
        Require(canvas.Device().CreateDepthStencilSurface(63, 64, D3DFormat::D16, {}, 0, false, narrow));
        Require(canvas.Device().SetDepthStencilSurface(narrow.get()));
        return DrawStrip(canvas);
      },
  };
  for (const auto& draw : draws) {
    SCOPED_TRACE(&draw - draws);
    // A new canvas for each case keeps the state that one draw spoils from failing the next.
    Canvas canvas;
    canvas.SetVertices(WholeTarget, Space::Clip);
    EXPECT_INVALID(draw(canvas));
    // The status alone isn't enough: a draw that checked its vertices while drawing would leave
    // the good first triangle behind.
    EXPECT_THAT(canvas.Picture(), Each(Background));
  }
}

TEST(BadDraws, StatesAreRefusedOnlyWhereTheyWouldShow) {
  // A default HResult is what a successful draw returns.
  const HResult drawn, notImplemented(E_NOTIMPL), invalid = HResult::D3DError_InvalidCall;
  // The rows pair up. DESTBLEND 16 and STENCILPASS 9 are invalid only with blending or stencil
  // enabled, point sprites are refused only when points are drawn, and WRAP0 is refused where
  // WRAP1 isn't, since only stage 0 has a texture. Such a state must therefore be judged at the
  // draw, together with the others, and not when it is set.
  const struct {
    HResult status;
    RenderStates states;
    SamplerStates samplerStates{};
  } cases[] = {
      {notImplemented, {{D3DRS_ENABLEADAPTIVETESSELLATION, true}}},
      {notImplemented, {{D3DRS_VERTEXBLEND, 1}}},
      {notImplemented, {{D3DRS_POINTSPRITEENABLE, true}, {D3DRS_FILLMODE, D3DFILL_POINT}}},
      {notImplemented, {{D3DRS_WRAP0, 1}}},
      {notImplemented, {{D3DRS_ZENABLE, D3DZB_USEW}}},
      {notImplemented, {{D3DRS_SRGBWRITEENABLE, true}}},
      {notImplemented, {}, {{D3DSAMP_SRGBTEXTURE, true}}},
      {invalid, {{D3DRS_ZFUNC, 0}}},
      {invalid, {{D3DRS_ALPHABLENDENABLE, true}, {D3DRS_DESTBLEND, 16}}},
      {invalid, {{D3DRS_STENCILENABLE, true}, {D3DRS_STENCILPASS, 9}}},
      {drawn, {{D3DRS_POINTSPRITEENABLE, true}, {D3DRS_WRAP1, 1}, {D3DRS_DESTBLEND, 16}, {D3DRS_STENCILPASS, 9}}},
      {drawn, {{D3DRS_DITHERENABLE, true}, {D3DRS_CULLMODE, 0}}, {{D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    Canvas canvas;
    canvas.SetVertices(WholeTarget, Space::Clip);
    // The green texel makes sampler states matter and tells a finished draw from the background.
    canvas.SetTexture(D3DFMT_A8R8G8B8, 1, {BytesOf<D3DCOLOR>({Green})});
    canvas.Set(row.states);
    canvas.SetSampler(row.samplerStates);
    EXPECT_EQ(DrawStrip(canvas), row.status);
    EXPECT_THAT(canvas.Picture(), Each(row.status == drawn ? Green : Background));
  }
}

TEST(Draws, AConstantSetByNameShowsInThePresentedPicture) {
  Canvas canvas;
  Direct3DDevice9& device = canvas.Device();
  const auto [tokens, constants] =
      CompileWithOurCompiler("float4 tint : register(c3); float4 main() : COLOR { return tint; }", "ps_2_0");
  // Must be in place before SetConstantData, because this callback is what carries the value to
  // the device. The register comes from the constant table, so the test never passes it on itself.
  constants->OnFloatConstantChange = [&](std::uint32_t start, const float* data, std::uint32_t count) {
    EXPECT_OK(device.SetShaderConstantF(ShaderType::PixelShader, start, data, count));
  };
  const float tint[] = {1, 0.6f, 0.2f, 1};
  ASSERT_OK(constants->SetConstantData(constants->FindConstantHandleByName(L"tint"), tint, sizeof tint));

  std::unique_ptr<Direct3DPixelShader9> shader;
  ASSERT_OK(device.CreatePixelShader(tokens.data(), shader));
  ASSERT_OK(device.SetPixelShader(shader.get()));
  canvas.SetVertices(WholeTarget, Space::Clip);
  ASSERT_OK(DrawStrip(canvas));
  ASSERT_OK(device.EndScene());
  // Has the canvas's own size, so presenting needs no scaling that might alter the colours.
  const Headless::Window window(Canvas::Side, Canvas::Side);
  ASSERT_OK(device.Present(std::nullopt, std::nullopt, window.Handle()));
  // 0.6 * 255 is 153, or 0x99, and 0.2 * 255 is 51, or 0x33.
  EXPECT_THAT(window.Presented().pixels, Each(0xFFFF9933));
}

TEST(Draws, OnlyTheFirstNeedsMemory) {
  Canvas canvas;
  canvas.SetVertices(WholeTarget, Space::Clip);
  // The guard lasts for this one call, and allocation works again once the lambda returns.
  const auto drawWithoutMemory = [&] {
    const FailingAllocations failing(0);
    return DrawStrip(canvas);
  };
  // The failed first draw must leave the device fit for the next, which then allocates what the
  // third one reuses.
  EXPECT_EQ(drawWithoutMemory(), HResult(E_OUTOFMEMORY));
  EXPECT_OK(DrawStrip(canvas));
  EXPECT_OK(drawWithoutMemory());
}

TEST(HostileDraws, AnyCoordinatesAreSurvived) {
  using Limits = std::numeric_limits<float>;
  constexpr float Values[] = {0,
                              0.5f,
                              -1,
                              1,
                              40,
                              Limits::denorm_min(),
                              3e9f,
                              -1e20f,
                              Limits::max(),
                              Limits::lowest(),
                              Limits::infinity(),
                              Limits::quiet_NaN()};
  // The default seed makes every run draw the same vertices.
  std::minstd_rand random;
  Vertices vertices(3000);
  for (Vertex& vertex : vertices) {
    for (float* part : {&vertex.x, &vertex.y, &vertex.z, &vertex.w, &vertex.u, &vertex.v})
      *part = Values[random() % std::size(Values)];
  }
  Canvas canvas;
  // Two levels, of 2 by 2 and 1 by 1 texels at four bytes each, so that mip filtering has
  // something to choose between, whatever the coordinates yield.
  canvas.SetTexture(D3DFMT_A8R8G8B8, 2, {Bytes(16), Bytes(4)});
  canvas.SetSampler({{D3DSAMP_MINFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR}});
  canvas.Set({{D3DRS_POINTSIZE, Limits::infinity()}, {D3DRS_POINTSIZE_MAX, Limits::quiet_NaN()}});
  for (const Space space : {Space::Window, Space::Clip}) {
    canvas.SetVertices(vertices, space);
    for (const auto type :
         {D3DPrimitiveType::PointList, D3DPrimitiveType::LineStrip, D3DPrimitiveType::TriangleStrip}) {
      // A strip of 2998 triangles uses all 3000 vertices; points and lines need fewer. Only the
      // status is checked, as no picture is defined for such input.
      EXPECT_OK(canvas.Device().DrawPrimitive(type, 0, 2998));
    }
  }
}

TEST(HostileDraws, AHugeFanCoversEachPixelOnce) {
  for (const float reach : {3.0f, 1e3f, 1e9f, 1e30f}) {
    Canvas canvas;
    // Adding makes coverage countable: a pixel missed at a seam stays at Background, and one drawn
    // twice gains 0x20 instead of 0x10.
    canvas.Set({{D3DRS_ALPHABLENDENABLE, true}, {D3DRS_DESTBLEND, D3DBLEND_ONE}});
    Vertices fan{{.x = 0.1f, .y = -0.3f, .diffuse = 0x10}};
    for (int i = 0; i <= 21; ++i) {
      // The modulo makes the last rim point equal the first bit for bit, which closes the fan
      // without a seam. Twenty steps of 0.3 reach 6.0, and the last triangle spans the remaining
      // 0.28 of the circle. Even at a reach of 3 the rim lies outside the whole target.
      const float angle = float(i % 21) * 0.3f;
      fan.push_back({.x = reach * std::sin(angle), .y = reach * std::cos(angle), .diffuse = 0x10});
    }
    canvas.SetVertices(fan, Space::Clip);
    canvas.Draw(D3DPT_TRIANGLEFAN, 21);
    EXPECT_THAT(canvas.Picture(), Each(Background + 0x10)) << reach;
  }
}

TEST(Draws, VertexShadersGoByTheDocumentation) {
  // Builds a shader around a body that leaves its colour in r0, which starts at zero. Subroutines
  // come after the main part, so the text passed for them must begin with the ret that ends it.
  // Further definitions can follow the version, as one case does with c2.
  const auto withBody = [](const std::string& version, const std::string& body, const std::string& subroutines = "") {
    return version + "; def c0, 0.2, 0.4, 2.6, 0.25; def c1, 256, -1, 1e30, 0; dcl_position v0; dcl_texcoord v1;" +
           "mov oPos, v0; mov r0, c1.w;" + body + "; mov oD0, r0;" + subroutines;
  };
  // In the first case the loop adds 0.4 to green twice, giving 0xCC. The calls on b0 and on !b1
  // add 0.2 to red each, giving 0x66, while b1, never set, counts as false. In the third, offsets
  // 256, -1 and 1e30 from c0 must read as zero, and only offset 0 finds the 0.25. In the last, the
  // field 512 is -512 in ten signed bits and clamps to -1, which negated gives full blue.
  const struct {
    std::string shader;
    D3DCOLOR expected;
    D3DDECLTYPE type = D3DDECLTYPE_FLOAT1;
    std::uint32_t element = 0;
  } cases[] = {
      {withBody("vs_2_0; defb b0, 1; defi i0, 2, 0, 0, 0",
                "rep i0; call l1; endrep; callnz l0, b0; callnz l1, b1; callnz l0, !b1",
                "ret; label l0; add r0.x, r0, c0; ret; label l1; add r0.y, r0, c0; ret"),
       0x0066CC00},
      {withBody("vs_1_1", "logp r0, c0.z; mul r0, r0, c0.w"), 0x40405358},  // 2.6 is 2 to the 1, times 1.3.
      {withBody("vs_2_0",
                "mova a0, c1; mov r0.x, c0[a0.x]; mov r0.y, c0[a0.y]; mov r0.z, c0[a0.z]; mov r0.w, c0[a0.w]"),
       0x40000000},
      {withBody("vs_2_0; def c2, 0.001, 0, 0, 0", "mul r0, v1, c2.x"), 0x003366CC, D3DDECLTYPE_UDEC3,
       200 | 400 << 10 | 800 << 20},
      {withBody("vs_2_0", "mov r0, v1; mov r0.xz, -v1"), 0xFF3396FF, D3DDECLTYPE_DEC3N,
       (1024 - 102) | 300 << 10 | 512 << 20},
  };
  Canvas canvas;
  for (const auto& [shader, expected, type, element] : cases) {
    canvas.NextCell(expected, shader);
    canvas.SetShaders(shader);
    canvas.SetVertices(canvas.Cell({}, Space::Clip));
    // A stride of 0 gives every vertex the same element, so the colour is constant over the cell.
    canvas.SetStream(1, BytesOf<std::uint32_t>({element}), 0);
    canvas.SetElements(
        {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0}, {1, 0, BYTE(type), 0, D3DDECLUSAGE_TEXCOORD, 0}});
    canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
  }
  EXPECT_EQ(canvas.Surprises(), "");
}

TEST(Draws, ALineHasItsLastPixelUnlessToldOtherwise) {
  Canvas canvas;
  for (const int y : {0, 1}) {
    canvas.SetVertices({{9, float(y)}, {3, float(y)}});
    canvas.Draw(D3DPT_LINELIST, 1);
    // The line runs from right to left, so its last pixel is x = 3. The first row includes it, and
    // the second, drawn with D3DRS_LASTPIXEL off, starts at 4.
    for (int x = 0; x < 12; ++x) canvas.Expect(x, y, 3 + y <= x && x <= 9 ? White : Background);
    canvas.Set({{D3DRS_LASTPIXEL, false}});
  }

  // However short it is, and however far from the pixel's centre, its colour stays close to those of its ends.
  canvas.Set({{D3DRS_LASTPIXEL, true}});
  // Red rises by 4 over a hundredth of a pixel. Extended to the centre at x = 5, a quarter of a
  // pixel away, that slope would be off by 100 levels. The last pixel is enabled again above
  // because it may be the only one here.
  canvas.SetVertices({{5.25f, 9, 0, 1, 0xFF800000}, {5.26f, 9, 0, 1, 0xFF840000}});
  canvas.Draw(D3DPT_LINELIST, 1);
  canvas.Expect(5, 9, 0xFF800000);
  EXPECT_EQ(canvas.Surprises(), "");
}

TEST(Draws, ACompressedTextureMayBeRewrittenBetweenThem) {
  Canvas canvas;
  std::unique_ptr<Direct3DTexture9> texture;
  Require(canvas.Device().CreateTexture(4, 4, 1, D3DUsage::None, D3DFormat::DXT1, D3DPool::Managed, texture));
  Require(canvas.Device().SetTexture(0, texture.get()));
  // The low 16 bits are the first end colour, and zero indices select it for all 16 texels. The
  // second round must not show a decoded copy kept from the first.
  for (const auto& [block, color] : {std::pair<std::uint64_t, D3DCOLOR>{0xF800, Red}, {0x001F, Blue}}) {
    D3DLockedRect locked;
    Require(LevelOf(*texture)->LockRect({0, 0, 4, 4}, {}, locked));
    std::memcpy(locked.pBits, &block, sizeof block);
    Require(LevelOf(*texture)->UnlockRect());
    canvas.NextCell(color);
    canvas.Fill();
  }
  EXPECT_EQ(canvas.Surprises(), "");
}

TEST(Draws, EveryFormatIsSampledAsItIsDecoded) {
  using namespace Headless::Pixels;
  std::minstd_rand random;
  Canvas canvas;
  canvas.SetSampler({{D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MINFILTER, D3DTEXF_LINEAR}});
  for (const Format& format : AllFormats()) {
    if (format.IsDepth()) continue;
    // Small bytes keep floats finite. The middle of a cell shows texel (4, 4), the first of the fourth block.
    Bytes texels(format.RowBytes(8) * format.Blocks(8));
    // The float bytes run from 0x38 to 0x3E, below the exponents of infinity and NaN for both
    // halves and floats.
    for (std::uint8_t& byte : texels)
      byte = std::uint8_t(format.encoding == Encoding::Float ? 0x38 + random() % 7 : random());
    Rgba color{};
    if (format.IsCompressed()) {
      // Eight texels make two blocks in a row, so block 3 is the lower right one and its first
      // texel is (4, 4).
      Decode(*FindFormat(D3DFMT_A8B8G8R8), DecodeBlock(format, &texels[3u * format.blockBytes]).data(), {&color, 1});
    } else {
      // Texel (4, 4) in rows of eight is number 4 * 8 + 4 = 36.
      Decode(format, &texels[36u * format.blockBytes], {&color, 1});
    }
    D3DCOLOR expected = 0;
    Encode(*FindFormat(D3DFMT_A8R8G8B8), {&color, 1}, reinterpret_cast<std::uint8_t*>(&expected));
    canvas.NextCell(expected, std::to_string(format.id));
    canvas.SetTexture(format.id, 8, {texels});
    canvas.Fill();
  }
  EXPECT_EQ(canvas.Surprises(), "");
}

}  // namespace
}  // namespace Sarnel::Testing
