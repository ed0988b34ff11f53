#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

// Shaders, and the colours that they must draw. Most define only
//
//     float4 Shade(float4 v)
//
// which is given v = (1, 2, 3, 4) and returns a colour from 0 to 255, and so run in every profile. The others have a
// `main`. A vertex has that same v as TEXCOORD0, (0.1, 0.2, 0.3, 0.4) as BLENDWEIGHT and (3, 0, 2, 1) as BLENDINDICES.
// A pixel has v as TEXCOORD0, those weights as COLOR0, and a TEXCOORD1 that moves by a texel for each pixel.
//
// Samplers 0 and 3 take the nearest texel of the nearest level. Sampler 0 has (10, 20, 30, 40) and (50, 60, 70, 80) in
// its upper row, (90, 100, 110, 120) and (130, 140, 150, 160) in its lower, and (200, 210, 220, 230) as its second
// level. Sampler 3 is (0, 0, 255, 255) throughout.

namespace Sarnel::Testing {

/// A component of a constant, as `SetConstantData` takes it. The type of the literal must be the constant's.
struct Word {
  Word(double value) : bits(std::bit_cast<std::uint32_t>(static_cast<float>(value))) {}
  Word(int value) : bits(static_cast<std::uint32_t>(value)) {}

  std::uint32_t bits;
};

struct ShaderCase {
  struct Constant {
    const wchar_t* name;
    std::vector<Word> value;
  };

  /// The default values are set first.
  struct Run {
    std::vector<Constant> constants;
    std::array<double, 4> color;
  };

  std::string name;
  std::string source;
  std::vector<Run> runs;
  std::vector<const char*> profiles{"vs_1_1", "vs_2_0", "ps_2_0"};
};

/// What a pixel holds if it is not drawn.
inline constexpr std::array<double, 4> Undrawn{1, 2, 3, 4};

std::vector<ShaderCase> LanguageCases();
std::vector<ShaderCase> FlowCases();
std::vector<ShaderCase> IntrinsicCases();
std::vector<ShaderCase> EverydayCases();

}  // namespace Sarnel::Testing
