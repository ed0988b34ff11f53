#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Sarnel::Headless::Bytecode {

enum class Profile : std::uint8_t { Vs11, Vs20, Ps20 };

/// Numbered as in the tokens.
enum class RegisterFile : std::uint8_t {
  Temporary = 0,     ///< r#
  Input = 1,         ///< v#
  Constant = 2,      ///< c#
  Address = 3,       ///< a0, in a vertex shader
  TexCoord = 3,      ///< t#, in a pixel shader
  RasterOut = 4,     ///< oPos, oFog, oPts
  ColorVarying = 5,  ///< oD#
  TexCoordOut = 6,   ///< oT#
  Integer = 7,       ///< i#
  ColorOut = 8,      ///< oC#
  DepthOut = 9,      ///< oDepth
  Sampler = 10,      ///< s#
  Boolean = 14,      ///< b#
  LoopCounter = 15,  ///< aL
  Label = 18,        ///< l#
};

struct ProfileInfo {
  std::string_view name;
  std::uint32_t versionToken;
  unsigned arithmeticSlots;
  unsigned textureSlots;
};

const ProfileInfo& Describe(Profile profile);
std::optional<Profile> ProfileNamed(std::string_view name);
std::optional<Profile> ProfileOfToken(std::uint32_t versionToken);

constexpr bool IsPixel(Profile profile) { return profile == Profile::Ps20; }

/// How many registers of a file a profile has; 0 if it lacks the file.
unsigned RegisterCount(Profile profile, RegisterFile file);

}  // namespace Sarnel::Headless::Bytecode
