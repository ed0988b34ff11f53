/*
 * Translates between Direct3D 9 shader tokens and the Shader structure, in both directions. Reader
 * walks the stream once, sorting statements into declarations, definitions and instructions, and
 * skips comments; Write emits the version, an optional constant table, the three lists and the end
 * token. Both take the number and kind of an instruction's operands from the opcode table, and
 * both let the profile decide on length fields and relative-address tokens. A change to one
 * direction therefore needs its counterpart in the other.
 */
#include "headless/bytecode/tokens.h"

#include <algorithm>

namespace Sarnel::Headless::Bytecode {
namespace {

/// A run of bits within a token.
struct Field {
  int shift;
  int bits;

  constexpr std::uint32_t Of(std::uint32_t token) const { return token >> shift & ((1u << bits) - 1); }

  // Bits that do not fit the field are cut off, so they cannot spill into its neighbours.
  // FileLow.With is given a whole file number and relies on this.
  template <class Value>
  constexpr std::uint32_t With(Value value) const {
    return Field{0, bits}.Of(static_cast<std::uint32_t>(value)) << shift;
  }
};

// The first token of an instruction.
constexpr Field Number{0, 16}, Control{16, 8}, Length{24, 4}, Reserved{28, 4}, CommentLength{16, 15};
// These have no row in the opcode table and are dealt with before it is asked. Comment is matched
// against the low 16 bits alone, since its length sits above them, but End against the whole
// token.
constexpr std::uint32_t Dcl = 31, DefB = 47, DefI = 48, Def = 81, Comment = 0xFFFE, End = 0xFFFF;

// The tokens that follow it.
constexpr std::uint32_t Parameter = 0x80000000;
// A file's number is split, its low three bits at bit 28 and its high two at bit 11. The sampler
// file, 10, is stored as 2 in FileLow and 1 in FileHigh, and comes back as 1 << 3 | 2.
constexpr Field Index{0, 11}, FileHigh{11, 2}, IsRelative{13, 1}, FileLow{28, 3};
// The fields here and in the next two lines overlap, as they belong to different tokens: a
// destination, a source and the first parameter of dcl. Bits 16 to 19 are a write mask in one and
// half a swizzle in another.
constexpr Field WriteMask{16, 4}, Saturate{20, 1}, ResultShift{24, 4};
constexpr Field SwizzleBits{16, 8}, Modifier{24, 4};
constexpr Field Usage{0, 5}, UsageIndex{16, 4}, TextureType{27, 4};
constexpr std::uint32_t Texture2D = 2;

/// The source modifier that `Source::negate` stands for: a minus sign, or a logical not.
constexpr std::uint32_t Negation(Register reg) { return reg.file == RegisterFile::Boolean ? 13 : 1; }

constexpr std::uint32_t DefinitionNumber(RegisterFile file) {
  return file == RegisterFile::Boolean ? DefB : file == RegisterFile::Integer ? DefI : Def;
}

constexpr std::size_t DefinitionWords(RegisterFile file) { return file == RegisterFile::Boolean ? 1 : 4; }

/// Shader model 2 gives each instruction's length, and spells out the register of a relative address.
constexpr bool IsModel2(Profile profile) { return profile != Profile::Vs11; }

// A failed Require does not leave the function; it clears _sound for good, after which Next yields
// 0 and the loop in ReadShader ends. Code behind a Require still runs with the bad value and has
// to cope with it.
class Reader {
public:
  Reader(const std::uint32_t* tokens, std::size_t limit) : _tokens(tokens), _limit(limit) {}

  std::optional<ParsedShader> ReadShader() {
    const std::optional<Profile> profile = ProfileOfToken(Next());
    if (!profile) return std::nullopt;
    _shader.profile = *profile;
    // _sound is tested before the token, because a failed Next returns 0, which would otherwise
    // pass for a nop. The end token has been consumed when the loop stops, so _position counts it.
    for (std::uint32_t token = Next(); _sound && token != End; token = Next()) ReadStatement(token);
    if (!_sound) return std::nullopt;
    return ParsedShader{std::move(_shader), _position};
  }

private:
  void Require(bool condition) { _sound = _sound && condition; }

  /// Touches no more memory once anything has been amiss.
  std::uint32_t Next() {
    Require(_position < _limit);
    return _sound ? _tokens[_position++] : 0;
  }

  std::uint32_t NextParameter() {
    const std::uint32_t token = Next();
    Require((token & Parameter) != 0);
    return token;
  }

  void ReadStatement(std::uint32_t token) {
    const std::uint32_t number = Number.Of(token);
    if (number == Comment) {
      Require((token & Parameter) == 0);
      // The length may point beyond the limit. Nothing is read here, and the following Next
      // compares the new position with the limit before it touches memory.
      _position += CommentLength.Of(token);
      return;
    }
    // Covers bits 28 to 31, so a parameter token where an instruction should begin is refused too.
    Require(Reserved.Of(token) == 0);
    const std::size_t start = _position;
    if (number == Dcl) {
      ReadDeclaration();
    } else if (number == Def || number == DefI || number == DefB) {
      ReadDefinition(number);
    } else {
      ReadInstruction(token);
    }
    // The length counts the tokens after the first. In vs_2_0, a mov from c[a0.x] has 3:
    // destination, source and address register.
    if (IsModel2(_shader.profile)) Require(Length.Of(token) == _position - start);
  }

  void ReadDeclaration() {
    const std::uint32_t token = NextParameter();
    const Destination target = ReadDestination();
    const bool isSampler = target.reg.file == RegisterFile::Sampler;
    // A sampler's token is compared whole, so only a 2D texture with no other bit set passes.
    Require(isSampler ? token == (Parameter | TextureType.With(Texture2D)) : TextureType.Of(token) == 0);
    _shader.declarations.push_back({target.reg, target.mask, static_cast<D3DDECLUSAGE>(Usage.Of(token)),
                                    static_cast<std::uint8_t>(UsageIndex.Of(token))});
  }

  void ReadDefinition(std::uint32_t number) {
    Definition definition{ReadDestination().reg};
    Require(DefinitionNumber(definition.reg.file) == number);
    // The values are raw words, hence Next and not NextParameter: 1.0f is 0x3F800000, without the
    // parameter bit. A bool fills the first word and leaves the others zero.
    std::generate_n(definition.bits.begin(), DefinitionWords(definition.reg.file), [this] { return Next(); });
    _shader.definitions.push_back(definition);
  }

  void ReadInstruction(std::uint32_t token) {
    const OpcodeInfo* info = FindOpcode(Number.Of(token));
    Require(info != nullptr);
    // Needed despite the Require above, which only records the failure.
    if (!info) return;
    const Lookup lastLookup = info->opcode == Opcode::TexLd ? Lookup::Biased : Lookup::Plain;
    Instruction instruction{.opcode = info->opcode, .lookup = static_cast<Lookup>(Control.Of(token))};
    // Bounds the cast just made from the control bits: up to 2 for texld, and 0 for the other
    // opcodes.
    Require(instruction.lookup <= lastLookup);
    if (info->hasDestination) instruction.destination = ReadDestination();
    for (std::size_t i = 0; i < info->SourceCount(); ++i) {
      Source& source = instruction.sources[i] = ReadSource();
      // vs_1_1 lets a scalar operand go without a swizzle, and then means its w.
      const bool meansW = !IsModel2(_shader.profile) && info->sources[i] == Operand::Scalar;
      // Settled on reading, so that the validator finds the replicating swizzle it demands of
      // scalars, and Write spells it out.
      if (meansW && source.swizzle == NoSwizzle) source.swizzle = Replicate(3);
    }
    _shader.instructions.push_back(instruction);
  }

  Destination ReadDestination() {
    const std::uint32_t token = NextParameter();
    Require(IsRelative.Of(token) == 0 && ResultShift.Of(token) == 0);
    return {RegisterOf(token), static_cast<Mask>(WriteMask.Of(token)), Saturate.Of(token) != 0};
  }

  Source ReadSource() {
    const std::uint32_t token = NextParameter();
    Source source{RegisterOf(token), SwizzleOf(token), Modifier.Of(token) != 0};
    // Any nonzero modifier has set negate; this refuses those that are not the one negation that
    // fits the file.
    Require(!source.negate || Modifier.Of(token) == Negation(source.reg));
    // In vs_1_1 the flag alone means a0.x and no further token follows; consuming one would put
    // the reader out of step.
    if (IsRelative.Of(token) != 0) source.relative = IsModel2(_shader.profile) ? ReadRelative() : Relative::AddressX;
    return source;
  }

  Relative ReadRelative() {
    const std::uint32_t token = NextParameter();
    if (RegisterOf(token) == Register{RegisterFile::LoopCounter}) return Relative::LoopCounter;
    Require(RegisterOf(token) == Register{RegisterFile::Address});
    // The first four enumerators of Relative are numbered as the components, so a swizzle that
    // starts with z, 2, becomes AddressZ.
    return static_cast<Relative>(SwizzleOf(token)[0]);
  }

  static Register RegisterOf(std::uint32_t token) {
    return {static_cast<RegisterFile>(FileHigh.Of(token) << FileLow.bits | FileLow.Of(token)),
            static_cast<std::uint16_t>(Index.Of(token))};
  }

  static Swizzle SwizzleOf(std::uint32_t token) {
    // Two bits for each component, x lowest: 0xE4 is 11 10 01 00 in binary and gives 0, 1, 2, 3,
    // the identity.
    const auto component = [&](int i) { return static_cast<std::uint8_t>(SwizzleBits.Of(token) >> 2 * i & 3); };
    return {component(0), component(1), component(2), component(3)};
  }

  const std::uint32_t* _tokens;
  std::size_t _limit;
  std::size_t _position = 0;
  bool _sound = true;
  Shader _shader;
};

std::uint32_t TokenOf(Register reg) {
  const auto file = static_cast<std::uint32_t>(reg.file);
  return Parameter | FileHigh.With(file >> FileLow.bits) | FileLow.With(file) | Index.With(reg.index);
}

std::uint32_t TokenOf(const Destination& destination) {
  return TokenOf(destination.reg) | WriteMask.With(destination.mask) | Saturate.With(destination.saturate);
}

std::uint32_t TokenOf(const Source& source) {
  const auto [x, y, z, w] = source.swizzle;
  return TokenOf(source.reg) | SwizzleBits.With(x | y << 2 | z << 4 | w << 6) |
         Modifier.With(source.negate ? Negation(source.reg) : 0) | IsRelative.With(source.relative != Relative::None);
}

std::uint32_t TokenOf(Relative relative) {
  if (relative == Relative::LoopCounter) return TokenOf(Source{{RegisterFile::LoopCounter}});
  // The inverse of ReadRelative. The enumerator is used as a component number, which holds because
  // LoopCounter was handled above and None is not passed in.
  return TokenOf(Source{{RegisterFile::Address}, Replicate(static_cast<std::uint8_t>(relative))});
}

void Append(std::vector<std::uint32_t>& tokens, Profile, const Declaration& declaration) {
  const std::uint32_t meaning = declaration.reg.file == RegisterFile::Sampler
                                    ? TextureType.With(Texture2D)
                                    : Usage.With(declaration.usage) | UsageIndex.With(declaration.usageIndex);
  tokens.insert(tokens.end(), {Dcl, Parameter | meaning, TokenOf(Destination{declaration.reg, declaration.mask})});
}

void Append(std::vector<std::uint32_t>& tokens, Profile, const Definition& definition) {
  tokens.insert(tokens.end(), {DefinitionNumber(definition.reg.file), TokenOf(Destination{definition.reg})});
  tokens.insert(tokens.end(), definition.bits.data(), definition.bits.data() + DefinitionWords(definition.reg.file));
}

void Append(std::vector<std::uint32_t>& tokens, Profile profile, const Instruction& instruction) {
  const OpcodeInfo& info = Describe(instruction.opcode);
  tokens.push_back(Number.With(instruction.opcode) | Control.With(instruction.lookup));
  if (info.hasDestination) tokens.push_back(TokenOf(instruction.destination));
  for (const Source& source : std::span(instruction.sources).first(info.SourceCount())) {
    tokens.push_back(TokenOf(source));
    // The address token must come right after its own source, where ReadSource looks for it, and
    // not after the last operand.
    if (source.relative != Relative::None && IsModel2(profile)) tokens.push_back(TokenOf(source.relative));
  }
}

}  // namespace

std::optional<ParsedShader> Read(const std::uint32_t* tokens, std::size_t limit) {
  return Reader(tokens, limit).ReadShader();
}

std::vector<std::uint32_t> Write(const Shader& shader, std::span<const std::uint32_t> constantTable) {
  std::vector<std::uint32_t> tokens{Describe(shader.profile).versionToken};
  if (!constantTable.empty()) {
    // The extra word is the CTAB tag, which counts towards the comment's length: a table of 10
    // words gives 11.
    tokens.push_back(Comment | CommentLength.With(constantTable.size() + 1));
    tokens.push_back(MAKEFOURCC('C', 'T', 'A', 'B'));
    tokens.insert(tokens.end(), constantTable.begin(), constantTable.end());
  }
  const auto appendAll = [&](const auto& statements) {
    for (const auto& statement : statements) {
      const std::size_t start = tokens.size();
      Append(tokens, shader.profile, statement);
      // Filled in afterwards, since relative addresses make the length vary. The opcode token
      // itself is not counted: a plain mov adds three tokens and gets 2.
      if (IsModel2(shader.profile)) tokens[start] |= Length.With(tokens.size() - start - 1);
    }
  };
  appendAll(shader.definitions);
  appendAll(shader.declarations);
  appendAll(shader.instructions);
  tokens.push_back(End);
  return tokens;
}

}  // namespace Sarnel::Headless::Bytecode
