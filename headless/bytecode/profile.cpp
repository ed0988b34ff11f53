/*
 * Answers what a profile is called, which version token it has, how many instruction slots it
 * allows and how many registers of a file it offers. Two constant tables hold the answers; one is
 * searched both by name and by token, the other by register file.
 */
#include "headless/bytecode/profile.h"

#include <algorithm>
#include <array>

namespace Sarnel::Headless::Bytecode {
namespace {

// The rows follow the order of Profile: Describe uses the enumerator as an index, and ProfileWith
// turns a row's position back into one.
constexpr ProfileInfo Profiles[] = {
    {"vs_1_1", 0xFFFE0101, 128, 0},
    {"vs_2_0", 0xFFFE0200, 256, 0},
    {"ps_2_0", 0xFFFF0200, 64, 32},
};

struct FileSize {
  RegisterFile file;
  std::array<unsigned, 3> count;  ///< By profile.
};

constexpr FileSize FileSizes[] = {
    // clang-format off
    {RegisterFile::Temporary,    { 12,  12, 12}},
    {RegisterFile::Input,        { 16,  16,  2}},
    {RegisterFile::Constant,     {256, 256, 32}},
    {RegisterFile::Address,      {  1,   1,  8}},  // In a pixel shader, the texture coordinates.
    {RegisterFile::RasterOut,    {  3,   3,  0}},
    {RegisterFile::ColorVarying, {  2,   2,  0}},
    {RegisterFile::TexCoordOut,  {  8,   8,  0}},
    {RegisterFile::Integer,      {  0,  16,  0}},
    {RegisterFile::ColorOut,     {  0,   0,  4}},
    {RegisterFile::DepthOut,     {  0,   0,  1}},
    {RegisterFile::Sampler,      {  0,   0, 16}},
    {RegisterFile::Boolean,      {  0,  16,  0}},
    {RegisterFile::LoopCounter,  {  0,   1,  0}},
    {RegisterFile::Label,        {  0,  16,  0}},
    // clang-format on
};

// The member pointer serves as the projection of the search, so one function looks up names and
// version tokens alike.
template <class Field>
std::optional<Profile> ProfileWith(Field ProfileInfo::*field, Field value) {
  const ProfileInfo* found = std::ranges::find(Profiles, value, field);
  if (found == std::end(Profiles)) return std::nullopt;
  return static_cast<Profile>(found - Profiles);
}

}  // namespace

const ProfileInfo& Describe(Profile profile) { return Profiles[static_cast<std::size_t>(profile)]; }

std::optional<Profile> ProfileNamed(std::string_view name) { return ProfileWith(&ProfileInfo::name, name); }

std::optional<Profile> ProfileOfToken(std::uint32_t versionToken) {
  return ProfileWith(&ProfileInfo::versionToken, versionToken);
}

unsigned RegisterCount(Profile profile, RegisterFile file) {
  // A file that has no row, such as number 11 from a token, gives 0 just as an explicit zero does,
  // so a range check against the count refuses it.
  const FileSize* found = std::ranges::find(FileSizes, file, &FileSize::file);
  return found == std::end(FileSizes) ? 0 : found->count[static_cast<std::size_t>(profile)];
}

}  // namespace Sarnel::Headless::Bytecode
