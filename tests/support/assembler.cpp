/*
 * Turns shader assembly text into Direct3D 9 shader tokens. Assemble cuts the source at semicolons
 * and hands each piece to AddStatement, which appends to one token vector. The version has to come
 * first, since later statements read it back from token 0 to choose between the encodings.
 * Operands become tokens through Destination and AddSource, which look registers up in the name
 * tables.
 */
#include "tests/support/assembler.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <map>
#include <sstream>

namespace Sarnel::Testing {
namespace {

using Tokens = std::vector<std::uint32_t>;
using Names = std::map<std::string, std::uint32_t>;

constexpr std::uint32_t Parameter = 0x80000000;

const Names Versions{{"vs_1_1", 0xFFFE0101}, {"vs_2_0", 0xFFFE0200}, {"ps_2_0", 0xFFFF0200}};

// clang-format off
const Names WithDestination{
    {"mov", 1}, {"add", 2}, {"sub", 3}, {"mad", 4}, {"mul", 5}, {"rcp", 6}, {"rsq", 7}, {"dp3", 8}, {"dp4", 9},
    {"min", 10}, {"max", 11}, {"slt", 12}, {"sge", 13}, {"exp", 14}, {"log", 15}, {"lit", 16}, {"dst", 17},
    {"lrp", 18}, {"frc", 19}, {"m4x4", 20}, {"m4x3", 21}, {"m3x4", 22}, {"m3x3", 23}, {"m3x2", 24}, {"dcl", 31},
    {"pow", 32}, {"crs", 33}, {"sgn", 34}, {"abs", 35}, {"nrm", 36}, {"sincos", 37}, {"mova", 46}, {"defb", 47},
    {"defi", 48}, {"texkill", 65}, {"texld", 66}, {"texldp", 0x10042}, {"texldb", 0x20042}, {"expp", 78},
    {"logp", 79}, {"def", 81}, {"cmp", 88}, {"dp2add", 90}};
const Names WithoutDestination{
    {"nop", 0}, {"call", 25}, {"callnz", 26}, {"loop", 27}, {"ret", 28}, {"endloop", 29}, {"label", 30}, {"rep", 38},
    {"endrep", 39}, {"if", 40}, {"else", 42}, {"endif", 43}};

/// A register's file and first index, as they lie in a token.
const Names Files{
    {"r", 0}, {"v", 0x10000000}, {"c", 0x20000000}, {"a", 0x30000000}, {"t", 0x30000000}, {"oPos", 0x40000000},
    {"oFog", 0x40000001}, {"oPts", 0x40000002}, {"oD", 0x50000000}, {"oT", 0x60000000}, {"i", 0x70000000},
    {"oC", 0x800}, {"oDepth", 0x10000800}, {"s", 0x20000800}, {"b", 0x60000800}, {"aL", 0x70000800},
    {"l", 0x20001000}};
const Names Usages{{"", 0}, {"position", 0}, {"normal", 3}, {"psize", 4}, {"texcoord", 5}, {"color", 10}};
// clang-format on

/// A name with a number after it, such as "oT3" or "texcoord1".
std::uint32_t Numbered(const Names& names, const std::string& text, int numberShift = 0) {
  // A name with no digits, such as "oPos", is taken whole and gets the number 0. "texcoord1" with
  // a shift of 16 gives 0x80010005.
  const std::size_t digits = std::min(text.find_first_of("0123456789"), text.size());
  return Parameter | names.at(text.substr(0, digits)) | std::uint32_t(std::atoi(text.c_str() + digits)) << numberShift;
}

/// What stands before the first `mark`, and what stands after it.
std::pair<std::string, std::string> Split(const std::string& text, char mark) {
  const std::size_t at = text.find(mark);
  return {text.substr(0, at), at == std::string::npos ? "" : text.substr(at + 1)};
}

std::uint32_t Component(char letter) { return static_cast<std::uint32_t>(std::string_view("xyzw").find(letter)); }

std::uint32_t Destination(const std::string& text) {
  const auto [name, letters] = Split(text, '.');
  std::uint32_t token = Numbered(Files, name);
  // The write mask has one bit per component from bit 16, so "r0.xz" gives 0x80050000. No letters
  // means all four.
  for (const char letter : letters.empty() ? "xyzw" : letters) token |= 0x10000u << Component(letter);
  return token;
}

/// Such as "-r0.yx", "!b0" or "c4[a0.x].w".
void AddSource(Tokens& tokens, const std::string& text, bool namesItsIndex) {
  const std::uint32_t modifier = text[0] == '-' ? 1 : text[0] == '!' ? 13 : 0;
  const auto [outside, bracketed] = Split(text.substr(modifier != 0 ? 1 : 0), '[');
  const auto [index, afterwards] = Split(bracketed, ']');
  // What follows the bracket belongs to the outer register: "c4[a0.x].w" is read as "c4.w" with
  // the index "a0.x".
  const auto [name, given] = Split(outside + afterwards, '.');
  const std::string letters = given.empty() ? "xyzw" : given;
  std::uint32_t token = Numbered(Files, name) | modifier << 24 | (index.empty() ? 0 : 0x2000);
  // Two bits per component, with the last letter repeated to fill four: "-r0.yx" selects y, x, x,
  // x and gives 0x81010000.
  for (std::size_t i = 0; i < 4; ++i) token |= Component(letters[std::min(i, letters.size() - 1)]) << (16 + 2 * i);
  tokens.push_back(token);
  // Model 2 spells out the index register in a token of its own, while vs_1_1 has only the 0x2000
  // bit to show for it.
  if (!index.empty() && namesItsIndex) AddSource(tokens, index, false);
}

void AddStatement(Tokens& tokens, std::string statement) {
  std::ranges::replace(statement, ',', ' ');
  std::istringstream words(statement);
  std::string word;
  if (!(words >> word)) return;
  if (tokens.empty()) return tokens.push_back(Versions.at(word));

  const bool isModel2 = tokens[0] != Versions.at("vs_1_1");
  const auto [name, suffix] = Split(word, '_');
  const std::size_t start = tokens.size();
  const bool hasDestination = WithDestination.contains(name);
  tokens.push_back((hasDestination ? WithDestination : WithoutDestination).at(name));
  // A declaration carries an extra token ahead of its register: the texture type for a sampler, or
  // the usage with its index from bit 16.
  if (name == "dcl") tokens.push_back(suffix == "2d" ? Parameter | 2 << 27 : Numbered(Usages, suffix, 16));
  if (hasDestination && words >> word) tokens.push_back(Destination(word) | (suffix == "sat" ? 0x100000 : 0));
  while (words >> word) {
    if (name == "def") {
      // Constants are stored as raw bits, without the parameter bit, so 1.0 becomes 0x3F800000.
      tokens.push_back(std::bit_cast<std::uint32_t>(std::stof(word)));
    } else if (name == "defi" || name == "defb") {
      tokens.push_back(static_cast<std::uint32_t>(std::stoi(word)));
    } else {
      AddSource(tokens, word, isModel2);
    }
  }
  // The length leaves out the instruction token and is known only once the operands are in: "mov
  // r0, c0" has two, giving 0x02000001. In vs_1_1 the field stays zero.
  if (isModel2) tokens[start] |= static_cast<std::uint32_t>(tokens.size() - start - 1) << 24;
}

}  // namespace

std::vector<std::uint32_t> Assemble(const std::string& source) {
  Tokens tokens;
  std::istringstream statements(source);
  // Whitespace after the last semicolon makes one more statement, which AddStatement drops for
  // having no words.
  for (std::string statement; std::getline(statements, statement, ';');) AddStatement(tokens, statement);
  tokens.push_back(0xFFFF);
  return tokens;
}

}  // namespace Sarnel::Testing
