/*
 * Reads shader tokens into a structure, validates that structure and writes it back. Three good
 * shaders serve as the base: they must survive the round trip unchanged, and the other tests patch
 * or lengthen copies of them to reach one particular objection. Objection joins reading and
 * validating into one string, so tests compare text.
 */
#include "headless/bytecode/tokens.h"

#include <gmock/gmock.h>

#include "headless/bytecode/validate.h"

namespace Sarnel::Headless::Bytecode {
namespace {

using Tokens = std::vector<std::uint32_t>;

// clang-format off
const Tokens Vertex11{
    0xFFFE0101,
    0x00000051, 0xA00F0003, 0x3F800000, 0, 0, 0,     // def c3, 1, 0, 0, 0
    0x0000001F, 0x80010005, 0x900F0000,              // dcl_texcoord1 v0
    0x00000001, 0xB0010000, 0x90000000,              // mov a0.x, v0.x
    0x00000002, 0xC00F0000, 0x911B0000, 0xA0E42004,  // add oPos, -v0.wzyx, c4[a0.x]
    0x0000FFFF};

// The top byte of an instruction here counts the tokens after it. The mov from c0[aL] has 3,
// because the index register takes a token of its own; in Vertex11 there is no count and c4[a0.x]
// fits in one token.
const Tokens Vertex20{
    0xFFFE0200,
    0x0200002F, 0xE00F0801, 1,                       // defb b1, true
    0x0200001B, 0xF0E40800, 0xF0E40000,              // loop aL, i0
    0x03000001, 0x800F0000, 0xA0E42000, 0xF0E40800,  // mov r0, c0[aL]
    0x0000001D,                                      // endloop
    0x02000001, 0xC00F0000, 0x80E40000,              // mov oPos, r0
    0x0000FFFF};

// By index, the version is at 0, dcl t0 at 1, dcl_2d s0 at 4, texldp at 7, mad_sat at 11, mov at
// 16 and the end token at 19. The tests below patch and insert at these positions, so a change of
// length here moves their targets.
const Tokens Pixel20{
    0xFFFF0200,
    0x0200001F, 0x80000000, 0xB00F0000,              // dcl t0
    0x0200001F, 0x90000000, 0xA00F0800,              // dcl_2d s0
    0x03010042, 0x800F0000, 0xB0E40000, 0xA0E40800,  // texldp r0, t0, s0
    0x04000004, 0x801F0001, 0x80E40000, 0xA0E40000, 0xA0C90000,  // mad_sat r1, r0, c0, c0.yzxw
    0x02000001, 0x800F0800, 0x80E40001,              // mov oC0, r1
    0x0000FFFF};
// clang-format on

/// Empty for tokens that a device would accept.
std::string Objection(const Tokens& tokens) {
  // Read gives nothing for tokens it can't parse, and only parsed shaders reach Validate, whose
  // empty result means no objection.
  const std::optional<ParsedShader> parsed = Read(tokens.data(), tokens.size());
  return parsed ? Validate(parsed->shader).value_or("") : "malformed";
}

TEST(ShaderTokens, AreWrittenAsTheyWereRead) {
  for (const Tokens& tokens : {Vertex11, Vertex20, Pixel20}) {
    ASSERT_EQ(Objection(tokens), "");
    // SIZE_MAX sets no useful limit, so reading has to stop at the end token by itself.
    const Shader shader = Read(tokens.data(), SIZE_MAX)->shader;
    EXPECT_EQ(Write(shader), tokens);
    const Tokens commented = Write(shader, Tokens{0x0000FFFF});
    // The one token passed to Write comes back inside a comment that has two more tokens in front,
    // hence 3. The count that Read reports includes comments.
    EXPECT_EQ(Read(commented.data(), SIZE_MAX)->tokenCount, tokens.size() + 3);
    // Cuts the shader at every length from empty to one token short.
    for (auto end = tokens.begin(); end != tokens.end(); ++end)
      EXPECT_EQ(Objection({tokens.begin(), end}), "malformed");
  }
}

TEST(ShaderTokens, OneWrongTokenIsRefused) {
  // Index 10 of Pixel20, for example, is the sampler s0 of texldp; 0xA0E40801 turns it into s1,
  // which has no declaration.
  const struct {
    const Tokens& good;
    std::size_t at;
    std::uint32_t token;
    const char* objection;
  } cases[] = {
      {Pixel20, 0, 0xFFFF0300, "malformed"},   // ps_3_0
      {Pixel20, 5, 0x98000000, "malformed"},   // A cube sampler.
      {Pixel20, 5, 0x90000010, "malformed"},   // A sampler with a usage.
      {Pixel20, 7, 0x02010042, "malformed"},   // The wrong length.
      {Pixel20, 11, 0x04000047, "malformed"},  // An opcode of ps_1_x.
      {Pixel20, 3, 0xB0030000, "before it is declared"},
      {Pixel20, 10, 0xA0E40801, "sampler is not declared"},
      {Pixel20, 12, 0x801F000C, "lacks this register"},
      {Pixel20, 12, 0x80170001, "before it is declared or written"},
      {Pixel20, 13, 0xA0E40002, "too many constants"},
      {Pixel20, 15, 0xA0E10000, "lacks this swizzle"},
      {Pixel20, 17, 0x80070800, "written whole"},
      {Pixel20, 17, 0x800F0002, "oC0 is not written"},
      {Vertex11, 11, 0x800F0000, "before it is declared or written"},
      {Vertex11, 13, 0x00000021, "lacks this instruction"},
      {Vertex11, 14, 0xC0070000, "not all of oPos"},
      {Vertex11, 14, 0xC01F0000, "cannot be saturated"},
      {Vertex11, 15, 0xA0E40004, "too many constants"},
      {Vertex20, 11, 0x00000000, "not closed"},
      {Vertex20, 11, 0x0000002B, "no such block"},
      {Vertex20, 6, 0xA0E40000, "wrong kind"},
  };
  for (const auto& [good, at, token, objection] : cases) {
    // A copy, because several rows share the same good shader.
    Tokens tokens = good;
    tokens.at(at) = token;
    EXPECT_THAT(Objection(tokens), testing::HasSubstr(objection)) << std::hex << token;
  }
}

TEST(ShaderTokens, LimitsAreExact) {
  const auto repeating = [](const Tokens& instruction, int count) {
    Tokens tokens = Pixel20;
    // Index 11 is just behind texldp, so r0 is already written when the inserted instructions run.
    for (int i = 0; i < count; ++i) tokens.insert(tokens.begin() + 11, instruction.begin(), instruction.end());
    return Objection(tokens);
  };
  // The dependent read samples s0 at the coordinates in r0 and writes r0 again, so each copy
  // depends on the one before it.
  const Tokens nop{0}, dependentRead{0x03000042, 0x800F0000, 0x80E40000, 0xA0E40800};
  // The mad and the mov count too: 62 + 2 = 64 instructions pass, and with 63 the final mov is the
  // 65th.
  EXPECT_EQ(repeating(nop, 62), "");
  EXPECT_EQ(repeating(nop, 63), "mov: too many instructions");
  // The texldp is the first level of reading. Three more make four levels, and the fourth inserted
  // texld would be the fifth.
  EXPECT_EQ(repeating(dependentRead, 3), "");
  EXPECT_EQ(repeating(dependentRead, 4), "texld: dependent texture reads go too deep");
}

}  // namespace
}  // namespace Sarnel::Headless::Bytecode
