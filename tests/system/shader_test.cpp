/*
 * Draws each shader case and compares one pixel of a small back buffer with the colour that the
 * case expects. The fixture's constructor binds what the cases share, a triangle and two textures.
 * CheckAll takes each case through its profiles: Check has Bind compile it for its stage and put a
 * plain shader in the other, then sets the constants of each run and calls Draw. Constants go
 * through the table that Bind returns, so Bind comes first.
 */
#include <gmock/gmock.h>

#include "tests/support/our_compiler.h"
#include "tests/support/rig.h"
#include "tests/support/status.h"
#include "tests/system/shader_cases.h"

namespace Sarnel::Testing {
namespace {

constexpr std::uint32_t Size = 4;

constexpr std::string_view VertexMain = R"(
  float4 main(float4 position : POSITION, float4 v : TEXCOORD0, out float4 color : COLOR0) : POSITION {
    color = Shade(v) / 255;
    return position;
  })";

constexpr std::string_view PixelMain = "float4 main(float4 v : TEXCOORD0) : COLOR { return Shade(v) / 255; }";

// The other stage, for a case that is a pixel shader and for one that is a vertex shader.
constexpr std::string_view PassVertex = R"(
  void main(inout float4 position : POSITION, inout float4 v : TEXCOORD0, float4 weights : BLENDWEIGHT,
            out float4 color : COLOR0, out float2 moving : TEXCOORD1) {
    color = weights;
    moving = position.xy;
  })";

constexpr std::string_view PassPixel = "float4 main(float4 color : COLOR0) : COLOR { return color; }";

class CompiledShaders : public testing::Test, public Rig {
protected:
  CompiledShaders() : Rig(Size, Size) {
    BindTriangle();
    // Texels are ARGB: 0x280A141E is alpha 40, red 10, green 20 and blue 30.
    BindTexture(0, {0x280A141E, 0x50323C46, 0x785A646E, 0xA0828C96}, 0xE6C8D2DC);
    BindTexture(3, std::vector<std::uint32_t>(4, 0xFF0000FF), 0xFF0000FF);
  }

  void BindTriangle() {
    struct Vertex {
      float position[4], v[4]{1, 2, 3, 4}, weights[4]{0.1f, 0.2f, 0.3f, 0.4f}, indices[4]{3, 0, 2, 1};
    };
    // Only positions are given, so the vertices share v, weights and indices, and interpolation
    // leaves these constant. The triangle covers the whole target: its long edge lies on x + y =
    // 4, and the furthest corner, (1, 1), sums to 2. Positions run from -1 to 1 over four pixels,
    // so PassVertex's `moving` steps by 0.5, one texel of a 2x2 texture.
    const Vertex vertices[] = {{{-2, -2, 0.5f, 1}}, {{-2, 6, 0.5f, 1}}, {{6, -2, 0.5f, 1}}};
    const D3DVertexElement elements[] = {{0, D3DDeclType::Float4, D3DDeclUsage::Position},
                                         {16, D3DDeclType::Float4, D3DDeclUsage::TextCoord},
                                         {32, D3DDeclType::Float4, D3DDeclUsage::BlendWeight},
                                         {48, D3DDeclType::Float4, D3DDeclUsage::BlendIndices},
                                         D3DVertexElement::End};
    std::unique_ptr<Direct3DVertexDeclaration9> declaration;
    Require(device->CreateVertexDeclaration(elements, declaration));
    Require(device->SetVertexDeclaration(declaration.get()));
    Require(device->SetStreamSource(0, MakeVertexBuffer(std::as_bytes(std::span(vertices))).get(), 0, sizeof(Vertex)));
  }

  void BindTexture(std::uint32_t sampler, const std::vector<std::uint32_t>& texels, std::uint32_t smallest) {
    constexpr std::uint32_t Nearest = 1;
    std::unique_ptr<Direct3DTexture9> texture;
    Require(device->CreateTexture(2, 2, 2, D3DUsage::None, D3DFormat::A8R8G8B8, D3DPool::Managed, texture));
    WritePixels(*LevelOf(*texture, 0), texels);
    WritePixels(*LevelOf(*texture, 1), {&smallest, 1});
    Require(device->SetTexture(sampler, texture.get()));
    // Direct3D starts with mip filtering off, which would keep sampling on level 0 and leave
    // `smallest` unread.
    Require(device->SetSamplerState(sampler, D3DSamplerState::MIPFILTER, Nearest));
  }

  /// Binds a case for one stage and a plain shader for the other, and gives the case's constants.
  std::unique_ptr<D3DXConstantTable> Bind(std::string source, std::string_view profile) {
    const bool isPixel = profile.starts_with("ps");
    // A case with only Shade gets the `main` of its stage. `source` is a copy, so the next profile
    // starts from the case's own text.
    if (source.find(" main(") == std::string::npos) source += isPixel ? PixelMain : VertexMain;
    CompiledShader tested = CompileWithOurCompiler(source, profile);
    const CompiledShader other =
        CompileWithOurCompiler(isPixel ? PassVertex : PassPixel, isPixel ? "vs_2_0" : "ps_2_0");
    std::unique_ptr<Direct3DVertexShader9> vertexShader;
    std::unique_ptr<Direct3DPixelShader9> pixelShader;
    Require(device->CreateVertexShader((isPixel ? other : tested).tokens.data(), vertexShader));
    Require(device->CreatePixelShader((isPixel ? tested : other).tokens.data(), pixelShader));
    Require(device->SetVertexShader(vertexShader.get()));
    Require(device->SetPixelShader(pixelShader.get()));
    return std::move(tested.constants);
  }

  /// Gives red, green, blue and alpha.
  std::array<double, 4> Draw() {
    // The clear colour is ARGB for (1, 2, 3, 4), the value of Undrawn, so a discarded pixel can be
    // told from a black one. The triangle's depth of 0.5 lies in front of the cleared 0.75.
    Require(device->Clear(std::nullopt, D3DClearFlags::Target | D3DClearFlags::ZBuffer, 0x04010203, 0.75f, 0));
    Require(device->BeginScene());
    Require(device->DrawPrimitive(D3DPrimitiveType::TriangleList, 0, 1));
    Require(device->EndScene());
    const std::uint32_t pixel = ReadBackBuffer()[Size + 1];
    const auto channel = [&](int shift) { return static_cast<double>(pixel >> shift & 0xFF); };
    return {channel(16), channel(8), channel(0), channel(24)};
  }

  void Check(const ShaderCase& shader, const char* profile) {
    const std::unique_ptr<D3DXConstantTable> table = Bind(shader.source, profile);
    for (const auto& [constants, color] : shader.runs) {
      // Each run starts from the defaults again, so a constant that has one does not keep the
      // value of the run before.
      table->SetDefaults(device.get());
      for (const auto& [name, value] : constants) {
        const auto size = static_cast<std::uint32_t>(std::span(value).size_bytes());
        EXPECT_OK(table->SetConstantData(device.get(), table->FindConstantHandleByName(name), value.data(), size))
            << name;
      }
      // Eight-bit channels round a colour by up to half a step, so 0.6 lets 10.5 come back as 10
      // or 11 but not as 12.
      EXPECT_THAT(Draw(), testing::Pointwise(testing::DoubleNear(0.6), color));
    }
  }

  void CheckAll(const std::vector<ShaderCase>& shaders) {
    for (const ShaderCase& shader : shaders) {
      for (const char* profile : shader.profiles) {
        SCOPED_TRACE(shader.name + ", " + profile);
        // An exception ends only this case in this profile; the loops go on to the rest.
        EXPECT_NO_THROW(Check(shader, profile));
      }
    }
  }
};

TEST_F(CompiledShaders, KeepToTheLanguage) { CheckAll(LanguageCases()); }
TEST_F(CompiledShaders, BranchAndLoop) { CheckAll(FlowCases()); }
TEST_F(CompiledShaders, ComputeTheIntrinsics) { CheckAll(IntrinsicCases()); }
TEST_F(CompiledShaders, LightAndSkin) { CheckAll(EverydayCases()); }

}  // namespace
}  // namespace Sarnel::Testing
