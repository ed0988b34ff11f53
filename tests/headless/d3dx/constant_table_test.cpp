/*
 * Compiles shaders from text and checks the register writes that follow when their constants are
 * set by name. Set looks a constant up, writes words to it and returns the writes as text such as
 * "c14: 1 2 3 0; ", which the tables of cases compare. The remaining tests cover names and handles
 * that must be refused, and then compiling itself: flags, messages, includes and calls from
 * several threads.
 */
#include <atomic>
#include <bit>
#include <thread>

#include "tests/support/compiling.h"
#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

// Registers are fixed so that the expected texts can name them. A Light takes four: one for
// colour, one for kind and two for cone. So lights[2] starts at c10 + 2 * 4 = c18, and its cone[1]
// is c21.
const std::wstring Source =
    LR"(
  struct Light { float3 colour; int kind; float2 cone[2]; };
  float4x4 world : register(c0);
  row_major float2x3 byRows : register(c4);
  float2x3 byColumns : register(c6) = {1, 2, 3, 4, 5, 6};
  Light lights[3] : register(c10);
  float4 table[4] : register(c30);
  bool lit : register(b2) = true;
  int steps : register(i3);
  bool scaled : register(c40);
  float unread;

  float4 main(float4 p : POSITION, uniform float bias) : POSITION {
    p = mul(p, world) + table[0] + table[1] + bias + scaled;
    p.xyz += mul(p.xy, byRows) + mul(p.xy, byColumns) + lights[2].colour * lights[2].kind + lights[2].cone[1].x;
    if (lit) p *= p;
    for (int i = 0; i < steps; ++i) p *= p.yzwx;
    return p;
  })";

template <class... Values>
std::vector<std::uint32_t> Words(Values... values) {
  // Keeps the bits of each value, so an int goes in as an int and the table has to convert it to
  // suit the register.
  return {std::bit_cast<std::uint32_t>(values)...};
}

/// The floats 1, 2, 3 and so on.
std::vector<std::uint32_t> Counting(std::size_t count) {
  std::vector<std::uint32_t> words;
  while (words.size() < count) words.push_back(Words(static_cast<float>(words.size() + 1))[0]);
  return words;
}

std::string Set(D3DXConstantTable& table, const wchar_t* name, const std::vector<std::uint32_t>& value) {
  const auto size = static_cast<std::uint32_t>(value.size() * 4);
  return Captured(table,
                  [&] { EXPECT_OK(table.SetConstantData(table.FindConstantHandleByName(name), value.data(), size)); });
}

TEST(ConstantTable, LaysValuesOutAsTheShaderPackedThem) {
  const Compilation shader(Source, L"vs_2_0");
  ASSERT_OK(shader.status) << shader.errors;
  // Callers give matrices row by row. With columns in registers, six floats put 1 and 5 in c0, 2
  // and 6 in c1, 3 in c2 and 4 in c3, and zeros fill the rest. Surplus words are ignored, and
  // members of a struct that the value does not reach are not written. A bool becomes 1 for any
  // nonzero word, and an integer register gets count, start and step.
  const struct {
    const wchar_t* name;
    std::vector<std::uint32_t> value;
    const char* updates;
  } cases[] = {
      {L"world", Counting(16), "c0: 1 5 9 13 2 6 10 14 3 7 11 15 4 8 12 16; "},
      {L"world", Counting(6), "c0: 1 5 0 0 2 6 0 0 3 0 0 0 4 0 0 0; "},
      {L"byRows", Counting(6), "c4: 1 2 3 0 4 5 6 0; "},
      {L"byColumns", Counting(99), "c6: 1 4 0 0 2 5 0 0 3 6 0 0; "},
      {L"lights[2]", Words(1.f, 2.f, 3.f, -4, 5.f, 6.f, 7.f, 8.f), "c18: 1 2 3 0 -4 0 0 0 5 6 0 0 7 8 0 0; "},
      {L"lights[1].colour", Counting(3), "c14: 1 2 3 0; "},
      {L"lights[2].cone[1]", Counting(2), "c21: 1 2 0 0; "},
      {L"lights", Counting(3), "c10: 1 2 3 0; "},
      {L"table", Counting(16), "c30: 1 2 3 4 5 6 7 8; "},  // The shader never reads the other two.
      {L"table[3]", Counting(4), ""},
      {L"lit", Words(-7), "b2: 1; "},
      {L"steps", Words(5), "i3: 5 0 1 0; "},
      {L"scaled", Words(-7), "c40: 1 0 0 0; "},
  };
  for (const auto& [name, value, updates] : cases) EXPECT_EQ(Set(*shader.table, name, value), updates) << name;

  const std::string defaults = Captured(*shader.table, [&] { shader.table->SetDefaults(); });
  const std::string matrix = "c6: 1 4 0 0 2 5 0 0 3 6 0 0; ", flag = "b2: 1; ";
  // Only constants with initialisers are written, and in no promised order.
  EXPECT_TRUE(defaults == matrix + flag || defaults == flag + matrix) << defaults;
}

TEST(ConstantTable, ThePackingFlagTurnsMatricesRound) {
  const Compilation shader(Source, L"vs_2_0", nullptr, D3DXCompileShaderFlags::PackMatrix_RowMajor);
  ASSERT_OK(shader.status) << shader.errors;
  // The same words now go to the registers in the order given.
  EXPECT_EQ(Set(*shader.table, L"world", Counting(16)), "c0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; ");
}

TEST(ConstantTable, RefusesWhatItDoesNotHave) {
  Compilation shader(Source, L"vs_2_0");
  ASSERT_OK(shader.status) << shader.errors;
  // A uniform parameter of main is listed with a dollar sign before its name.
  EXPECT_NE(shader.table->FindConstantHandleByName(L"$bias"), nullptr);
  // The long index is 2 to the power of 64, which would wrap round to the valid index 0. A
  // constant that the shader never reads has no handle either.
  for (const wchar_t* name :
       {L"", L"unread", L"worl", L"lights[3]", L"lights[-1]", L"lights[]", L"lights[1", L"lights[0][0]",
        L"lights[18446744073709551616]", L"lights.colour", L"lights[0].", L"lights[0]kind", L"world.x"}) {
    EXPECT_EQ(shader.table->FindConstantHandleByName(name), nullptr) << name;
  }

  void* const stale = shader.table->FindConstantHandleByName(L"world");
  shader = Compilation(Source, L"vs_2_0");
  void* const fresh = shader.table->FindConstantHandleByName(L"world");
  const float value[16]{};
  // A handle belongs to the table that gave it. The new table refuses the old one although source
  // and name are the same.
  EXPECT_INVALID(shader.table->SetConstantData(stale, value, sizeof value));
  EXPECT_INVALID(shader.table->SetConstantData(fresh, nullptr, sizeof value));
  // Three bytes are less than one word.
  EXPECT_INVALID(shader.table->SetConstantData(fresh, value, 3));
}

const std::wstring Plain = L"float4 main() : COLOR { return 1; }";

TEST(CompileShader, TakesTheFlagsBelow0x40AndDropsWarnings) {
  EXPECT_OK(Compilation(Plain, L"ps_2_0", nullptr, D3DXCompileShaderFlags{0x3F}).status);
  // The text would not compile, so the empty message shows that the flag is refused before
  // compiling starts.
  const Compilation refused(L"nonsense", L"ps_2_0", nullptr, D3DXCompileShaderFlags{0x40});
  EXPECT_INVALID(refused.status);
  EXPECT_EQ(refused.errors, L"");

  // Narrowing float4 to float3 draws a warning from the compiler, which must not reach the caller
  // when compiling succeeds.
  const Compilation truncating(L"float4 c; float4 main() : COLOR { float3 v = c; return v.xyzz; }", L"ps_2_0");
  EXPECT_OK(truncating.status);
  EXPECT_EQ(truncating.errors, L"");

  const Compilation unserved(L"\n#include <a.h>", L"ps_2_0");
  EXPECT_EQ(unserved.status, HResult(static_cast<std::int32_t>(0x88760B59)));
  EXPECT_EQ(unserved.errors,
            L"(2): error X1505: include interface required to support #include from resource or memory\n");
}

TEST(CompileShader, RunsOneAtATimeButNestsOnOneThread) {
  std::atomic<int> inside = 0;
  const auto compile = [&] {
    IncludeFunction include;
    include.serve = [&](auto, auto) {
      // A second thread inside an include callback would raise this to 2.
      EXPECT_EQ(++inside, 1);
      // Compiles again while the outer call is still running on this thread; a lock that its owner
      // can't take twice would hang here.
      EXPECT_OK(Compilation(Plain, L"ps_2_0").status);
      // Stays inside long enough for the other threads to collide if they could.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      --inside;
      return Plain;
    };
    EXPECT_OK(Compilation(L"#include <all>", L"ps_2_0", &include).status);
  };
  // The threads are joined when the array goes out of scope, before the lambda and the counter
  // they refer to.
  const std::jthread threads[] = {std::jthread(compile), std::jthread(compile), std::jthread(compile)};
}

}  // namespace
}  // namespace Sarnel::Testing
