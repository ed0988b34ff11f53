// Through the platform's own compiler. The shaders are as plain as Wine's needs them to be.

#include <gmock/gmock.h>

#include "tests/support/compiling.h"
#include "tests/support/rig.h"
#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

TEST(Compiling, AConstantSetByNameReachesTheEngine) {
  IncludeFunction include;
  std::vector<std::pair<ShaderIncludeType, std::wstring>> requests;
  include.serve = [&](ShaderIncludeType type, const std::wstring& name) {
    requests.emplace_back(type, name);
    // The first header leads to the second, so the handler is asked once for each form of include.
    // The é puts a character beyond ASCII into the included text, which must compile all the same.
    return name == L"outer.h" ? L"#include <inner.h>\n" : L"float4 tint : register(c0); // café\n";
  };
  const Compilation shader(L"#include \"outer.h\"\nfloat4 main() : COLOR { return tint; }\n", L"ps_2_0", &include);
  ASSERT_OK(shader.status) << shader.errors;
  EXPECT_THAT(requests, testing::ElementsAre(testing::Pair(ShaderIncludeType::Local, L"outer.h"),
                                             testing::Pair(ShaderIncludeType::System, L"inner.h")));

  const Rig rig;
  std::unique_ptr<Direct3DPixelShader9> pixelShader;
  ASSERT_OK(rig.device->CreatePixelShader(shader.code->GetBufferPointer(), pixelShader));
  // Equal sizes show that the device took the code right up to its end.
  EXPECT_EQ(pixelShader->GetFunctionSize(), shader.code->GetBufferSize());

  D3DXConstantTable& table = *shader.table;
  void* const tint = table.FindConstantHandleByName(L"tint");
  const float value[] = {1, 0.5f, 0.25f, 2};
  // The 16 bytes of `value` fill one register of four floats, the c0 that the source asks for. The
  // 2 would show up any clamping to 1.
  EXPECT_EQ(Captured(table, [&] { EXPECT_OK(table.SetConstantData(tint, value, sizeof value)); }),
            "c0: 1 0.5 0.25 2; ");
  // Given a device, the table must set the constant without raising an update, so the captured
  // text is empty.
  EXPECT_EQ(Captured(table, [&] { EXPECT_OK(table.SetConstantData(rig.device.get(), tint, value, sizeof value)); }),
            "");
  EXPECT_EQ(table.FindConstantHandleByName(L"shade"), nullptr);
  // An unknown name gives a null handle, and setting through that must be refused without an
  // update.
  EXPECT_EQ(Captured(table, [&] { EXPECT_INVALID(table.SetConstantData(nullptr, value, sizeof value)); }), "");

  // The stored table begins with the size of its header, an offset, and the shader's version.
  ASSERT_GE(table.GetBufferSize(), 28u);
  const auto* words = static_cast<const std::uint32_t*>(table.GetBufferPointer());
  EXPECT_EQ(words[0], 28u);
  // The upper half, 0xFFFF, marks a pixel shader, and 0x0200 is version 2.0, as in the profile
  // `ps_2_0`. It is the third word, well within the 28 bytes checked above.
  EXPECT_EQ(words[2], 0xFFFF0200);
}

TEST(Compiling, AFailureGivesMessagesAndNothingElse) {
  IncludeFunction include;
  include.serve = [](auto, auto) -> std::wstring { throw std::runtime_error("The disc is on fire"); };
  // The first source fails by an undeclared name and includes nothing. The second fails in the
  // handler, whose exception must turn into a failed status instead of reaching the test. Both
  // contain the same word, so one search of the messages serves for both.
  for (const wchar_t* source : {L"float4 main() : COLOR { return culprit; }\n", L"#include \"culprit\"\n"}) {
    const Compilation shader(source, L"ps_2_0", &include);
    EXPECT_TRUE(shader.status.IsFailed() && !shader.code && !shader.table);
    EXPECT_NE(shader.errors.find(L"culprit"), std::wstring::npos) << shader.errors;
  }
}

}  // namespace
}  // namespace Sarnel::Testing
