/*
 * Decides whether a shader keeps to the rules of its profile and names the first rule that it
 * breaks. Validate feeds a Validator the declarations, then the definitions, then the instructions
 * in their order, and lastly calls Finish for what can only be judged at the end. Along the way
 * the Validator records which components have been filled, how many slots are used and how deep
 * texture reads depend on one another, while a FlowChecker inside it follows blocks, loops and
 * subroutines. A broken rule travels as an exception that does not leave Validate.
 */
#include "headless/bytecode/validate.h"

#include <algorithm>
#include <bitset>
#include <span>

namespace Sarnel::Headless::Bytecode {
namespace {

// Counts if, else, loop, rep, call and callnz; the closing instructions, ret and label are free.
// An if with an else thus takes two.
constexpr int MaxFlowInstructions = 16;
constexpr int MaxDependentReadOrder = 3;

/// Thrown at the first rule that is broken, and caught in `Validate`.
struct Violation {
  // Points to a string literal, so it outlives the throw without a copy.
  const char* rule;
};

void Require(bool condition, const char* rule) {
  if (!condition) throw Violation{rule};
}

template <class Value, class... Options>
constexpr bool IsOneOf(Value value, Options... options) {
  return ((value == options) || ...);
}

/// The instructions that a driver may expand into several, and what that asks of their destination.
struct Expansion {
  // One bit of distinctSources stands for one source, the first lowest. For lrp, s0 * (s1 - s2) +
  // s2, the difference can go into the destination first, after which s0 and s2 are still needed:
  // 0b101.
  Opcode opcode;
  bool needsTemporary;
  std::uint8_t distinctSources;  ///< A bit for each source that it must not overwrite.
  Mask widestMask;
};

constexpr Expansion Expansions[] = {
    {Opcode::Crs, true, 0b011, 0x7},    {Opcode::Nrm, true, 0b001, 0xF},  {Opcode::Pow, true, 0b010, 0xF},
    {Opcode::SinCos, true, 0b001, 0x3}, {Opcode::Lrp, false, 0b101, 0xF},
};

/// The file that an operand must come from, if it is no vector of floats.
constexpr std::pair<Operand, RegisterFile> FixedFiles[] = {
    {Operand::Scratch, RegisterFile::Temporary}, {Operand::Boolean, RegisterFile::Boolean},
    {Operand::Integer, RegisterFile::Integer},   {Operand::LoopCounter, RegisterFile::LoopCounter},
    {Operand::Label, RegisterFile::Label},       {Operand::Sampler, RegisterFile::Sampler},
};

/// Checks that blocks balance, and that loops and calls keep to one level.
class FlowChecker {
public:
  void Check(const Instruction& instruction) {
    // Means something only for call, callnz and label. The Validator has checked the operand by
    // then, so the index is below 16 and fits the bitsets, whose operator[] does not check it.
    const std::size_t label = instruction.sources[0].reg.index;
    // The equality works both ways: after ret nothing but a label may come, and a label may come
    // nowhere else, so a shader cannot begin with one.
    Require(_hasReturned == (instruction.opcode == Opcode::Label), "a label follows ret, and only a label does");
    _hasReturned = false;
    switch (instruction.opcode) {
      case Opcode::If: return Open(Opcode::If);
      // Else is put on the stack in place of If, so a second else finds no If on top and fails.
      case Opcode::Else: Close(Opcode::If); return Open(Opcode::Else);
      // Either block may be on top. With an empty stack If is passed, and Close reports the error.
      case Opcode::EndIf: return Close(!_open.empty() && _open.back() == Opcode::Else ? Opcode::Else : Opcode::If);
      case Opcode::Loop:
      case Opcode::Rep: return OpenLoop(instruction.opcode);
      case Opcode::EndLoop: return Close(Opcode::Loop);
      case Opcode::EndRep: return Close(Opcode::Rep);
      case Opcode::Call:
      case Opcode::CallNz: return Call(label);
      case Opcode::Ret: return Return();
      case Opcode::Label: return Enter(label);
      default: return;
    }
  }

  void Finish() const {
    Require(_open.empty(), "a block is not closed");
    // A main program without subroutines may end without ret. With them, the ret before the first
    // label has already been enforced by Check.
    Require(!_subroutine || _hasReturned, "a subroutine does not end in ret");
    Require((_called & ~_defined).none(), "a call has no label");
  }

  // Calls are refused inside subroutines, so they all come before the first label, and
  // _calledInLoop is complete once a subroutine's body is checked.
  bool HasLoopCounter() const { return IsOpen(Opcode::Loop) || (_subroutine && _calledInLoop[*_subroutine]); }
  bool HasCalled() const { return _called.any() || _subroutine; }

private:
  bool IsOpen(Opcode opcode) const { return std::ranges::count(_open, opcode) != 0; }
  // A subroutine that is called from a loop counts as inside it, so it may not open a loop of its
  // own.
  bool IsInLoop() const { return HasLoopCounter() || IsOpen(Opcode::Rep); }

  // Counts first and compares afterwards: the sixteenth passes, the seventeenth throws.
  void Count() { Require(++_flowInstructions <= MaxFlowInstructions, "too many flow-control instructions"); }

  void Open(Opcode opcode) {
    Count();
    _open.push_back(opcode);
  }

  void OpenLoop(Opcode opcode) {
    Require(!IsInLoop(), "loops do not nest");
    Open(opcode);
  }

  void Close(Opcode opcode) {
    // Only the innermost block may be closed, so loop, if, endloop fails: If is on top.
    Require(!_open.empty() && _open.back() == opcode, "no such block is open");
    _open.pop_back();
  }

  void Call(std::size_t label) {
    Require(!_subroutine, "calls do not nest");
    Count();
    _called[label] = true;
    if (IsInLoop()) _calledInLoop[label] = true;
  }

  void Return() {
    Require(_open.empty(), "ret stands inside a block");
    _hasReturned = true;
  }

  void Enter(std::size_t label) {
    Require(!_defined[label], "a label is defined twice");
    _defined[label] = true;
    _subroutine = label;
  }

  std::vector<Opcode> _open;
  std::optional<std::size_t> _subroutine;
  std::bitset<16> _called, _calledInLoop, _defined;
  int _flowInstructions = 0;
  bool _hasReturned = false;
};

class Validator {
public:
  // Describe returns a row of a static table, so the reference kept in _limits stays valid.
  explicit Validator(Profile profile) : _profile(profile), _limits(Describe(profile)) {}

  void Check(const Declaration& declaration) {
    const Register reg = declaration.reg;
    // Has to come before Filled, which indexes a fixed array by file and register. Files that the
    // profile lacks have a count of 0 and stop here.
    CheckRange(reg);
    Require(IsInput(reg.file) || reg.file == RegisterFile::Sampler, "only inputs and samplers are declared");
    Require(Filled(reg) == 0 && declaration.mask != 0, "a register is declared twice, or without components");
    Require(declaration.usage <= D3DDECLUSAGE_SAMPLE, "a declaration has an unknown usage");
    // In a vertex shader a declared input can be read in all four components, however few the
    // declaration names; in a pixel shader only the named ones. For a sampler, the mask merely
    // marks it as declared.
    Filled(reg) = IsPixel(_profile) ? declaration.mask : AllComponents;
  }

  void Check(const Definition& definition) const {
    CheckRange(definition.reg);
    Require(IsOneOf(definition.reg.file, RegisterFile::Constant, RegisterFile::Integer, RegisterFile::Boolean),
            "only constants are defined");
  }

  void Check(const Instruction& instruction) {
    const OpcodeInfo& info = Describe(instruction.opcode);
    // Must precede CountSlots, where the -1 of a missing instruction would turn into a huge
    // unsigned number.
    Require(info.IsIn(_profile), "the profile lacks this instruction");
    CountSlots(info);
    // Sources are checked before the destination is marked as filled, so that add r0, r0, c0 needs
    // an earlier write to r0.
    for (std::size_t i = 0; i < info.SourceCount(); ++i) CheckSource(instruction, info, i);
    CheckPorts(instruction, info);
    _flow.Check(instruction);
    // The operand of texkill sits in the destination but is read. Going further would treat it as
    // written.
    if (instruction.opcode == Opcode::TexKill) return CheckKill(instruction.destination);
    if (!info.hasDestination) return;
    CheckDestination(instruction);
    CheckShape(instruction, info);
    // Has to run before the next line, as it needs to know what the destination held before this
    // instruction.
    if (IsPixel(_profile)) TrackDependentReads(instruction, info);
    Filled(instruction.destination.reg) |= instruction.destination.mask;
  }

  void Finish() {
    _flow.Finish();
    if (IsPixel(_profile)) {
      Require(Filled({RegisterFile::ColorOut}) == AllComponents, "oC0 is not written");
    } else {
      // The mask gathers over several writes, so oPos may be written piece by piece.
      Require(Filled(OutPosition) == AllComponents, "not all of oPos is written");
    }
  }

private:
  // File 3 is a0 in a vertex shader and a texture coordinate in a pixel shader, so the number
  // alone does not tell.
  bool IsInput(RegisterFile file) const {
    return file == RegisterFile::Input || (IsPixel(_profile) && file == RegisterFile::TexCoord);
  }

  /// The components of a register, other than a constant, that have been declared or written so far.
  Mask& Filled(Register reg) { return _filled[static_cast<std::size_t>(reg.file)][reg.index]; }

  void CheckRange(Register reg, unsigned count = 1) const {
    // A matrix passes its number of rows: m4x4 from c252 ends at c255 and fits 256 registers, from
    // c253 it does not.
    Require(reg.index + count <= RegisterCount(_profile, reg.file), "the profile lacks this register");
  }

  void CheckFilled(Register reg, Mask components) {
    // What a subroutine writes is not known where it is called.
    if (reg.file == RegisterFile::Constant || (!IsInput(reg.file) && _flow.HasCalled())) return;
    Require((components & ~Filled(reg)) == 0, "a register is read before it is declared or written");
  }

  void CountSlots(const OpcodeInfo& info) {
    const auto slots = static_cast<unsigned>(info.Slots(_profile));
    // Texture instructions have a budget apart from the arithmetic ones, in ps_2_0 32 beside 64.
    if (IsOneOf(info.opcode, Opcode::TexLd, Opcode::TexKill)) {
      Require((_textureSlots += slots) <= _limits.textureSlots, "too many texture instructions");
    } else {
      Require((_arithmeticSlots += slots) <= _limits.arithmeticSlots, "too many instructions");
    }
  }

  void CheckSource(const Instruction& instruction, const OpcodeInfo& info, std::size_t index) {
    const Source& source = instruction.sources[index];
    const Operand operand = info.sources[index];
    // Only the second source of a matrix instruction spans several registers: m3x2 with c10 reads
    // c10 and c11.
    const unsigned rows = index == 1 ? std::max<unsigned>(info.matrixRows, 1) : 1;
    CheckRange(source.reg, rows);
    if (source.relative != Relative::None) CheckRelative(source);

    const auto* fixed = std::ranges::find(FixedFiles, operand, &std::pair<Operand, RegisterFile>::first);
    if (fixed != std::end(FixedFiles)) {
      Require(source.reg.file == fixed->second, "an operand is of the wrong kind");
      // The other fixed kinds need no check for earlier writes; a scratch register, for one, is
      // there to be overwritten.
      if (operand != Operand::Sampler) return;
      Require(Filled(source.reg) != 0, "a sampler is not declared");
      return Require(IsPlain(source), "a sampler takes no swizzle or sign");
    }

    Require(IsInput(source.reg.file) || IsOneOf(source.reg.file, RegisterFile::Temporary, RegisterFile::Constant),
            "this register cannot be read");
    Require(IsSwizzleAllowed(_profile, source.swizzle), "the profile lacks this swizzle");
    Require(operand != Operand::Scalar || source.swizzle == Replicate(source.swizzle[0]),
            "a scalar operand needs a replicating swizzle");
    // The components are the same for each row of a matrix, so one mask is checked against
    // successive registers.
    for (unsigned row = 0; row < rows; ++row) {
      const Register reg{source.reg.file, static_cast<std::uint16_t>(source.reg.index + row)};
      CheckFilled(reg, ComponentsRead(instruction, index));
    }
  }

  void CheckRelative(const Source& source) {
    Require(!IsPixel(_profile) && source.reg.file == RegisterFile::Constant,
            "only a vertex shader's float constants can be indexed");
    if (source.relative == Relative::LoopCounter) return Require(_flow.HasLoopCounter(), "aL is read outside a loop");
    // The enumerators for a0 are numbered 0 to 3 like its components. LoopCounter has returned
    // above, and the caller leaves out None.
    CheckFilled({RegisterFile::Address}, Bit(static_cast<std::size_t>(source.relative)));
  }

  /// Each file but the temporaries' has one read port.
  static void CheckPorts(const Instruction& instruction, const OpcodeInfo& info) {
    // The two constants that sincos takes after its angle go through none.
    const auto sources = std::span(instruction.sources).first(info.opcode == Opcode::SinCos ? 1 : info.SourceCount());
    // Compares the sources pairwise. Using one register twice is fine, so mul r0, c1, c1 passes,
    // while c1 with c2 fails, as does c1 with c1[a0.x], which may be another register at run time.
    for (const Source& one : sources) {
      for (const Source& other : sources) {
        if (one.reg.file != other.reg.file || one.reg.file == RegisterFile::Temporary) continue;
        Require(one.reg == other.reg && one.relative == other.relative,
                "too many constants or inputs in one instruction");
      }
    }
  }

  void CheckKill(const Destination& operand) {
    CheckRange(operand.reg);
    Require(IsOneOf(operand.reg.file, RegisterFile::Temporary, RegisterFile::TexCoord) &&
                operand.mask == AllComponents && !operand.saturate,
            "texkill takes a whole temporary or texture coordinate");
    // A texture coordinate that was declared with fewer than four components fails here.
    CheckFilled(operand.reg, AllComponents);
  }

  void CheckDestination(const Instruction& instruction) {
    const auto& [reg, mask, saturate] = instruction.destination;
    CheckRange(reg);
    Require(mask != 0, "nothing is written");
    Require(
        !saturate || (IsPixel(_profile) && !IsOneOf(instruction.opcode, Opcode::Frc, Opcode::SinCos, Opcode::TexLd)),
        "this result cannot be saturated");
    const bool isAddress = !IsPixel(_profile) && reg.file == RegisterFile::Address;
    // vs_1_1 has no mova, so mov takes its place; returning keeps the mova rule below from
    // refusing it.
    if (isAddress && _profile == Profile::Vs11) {
      return Require(instruction.opcode == Opcode::Mov && mask == 1, "only mov writes a0, and only its x");
    }
    // Both directions at once: mov to a0 fails in vs_2_0, and so does mova to a temporary. In a
    // pixel shader both sides are false.
    Require(isAddress == (instruction.opcode == Opcode::Mova), "mova writes a0, and only mova does");
    if (IsOneOf(reg.file, RegisterFile::ColorOut, RegisterFile::DepthOut)) return CheckPixelOutput(instruction);
    Require(isAddress || IsOneOf(reg.file, RegisterFile::Temporary, RegisterFile::RasterOut, RegisterFile::ColorVarying,
                                 RegisterFile::TexCoordOut),
            "this register cannot be written");
  }

  void CheckPixelOutput(const Instruction& instruction) {
    const Destination& output = instruction.destination;
    const Source& source = instruction.sources[0];
    // Filled still shows the state before this instruction, so 0 means that the output has not
    // been written yet.
    Require(instruction.opcode == Opcode::Mov && !output.saturate && Filled(output.reg) == 0,
            "an output is written once, by a plain mov");
    if (output.reg.file == RegisterFile::ColorOut) {
      Require(output.mask == AllComponents && IsPlain(source), "a colour is written whole, with no swizzle or sign");
    } else {
      // Even an unswizzled source fails: the component has to be spelled out, as in r0.xxxx.
      Require(source.swizzle == Replicate(source.swizzle[0]), "depth is written from one component");
    }
  }

  /// The rules that particular instructions add.
  void CheckShape(const Instruction& instruction, const OpcodeInfo& info) const {
    const auto& [reg, mask, saturate] = instruction.destination;
    const auto& [first, second, third] = instruction.sources;
    if (const Expansion* rule = std::ranges::find(Expansions, info.opcode, &Expansion::opcode);
        rule != std::end(Expansions)) {
      Require(!rule->needsTemporary || reg.file == RegisterFile::Temporary, "the destination must be a temporary");
      Require((mask & ~rule->widestMask) == 0, "the write mask is too wide");
      for (std::size_t i = 0; i < info.SourceCount(); ++i) {
        // Compares whole registers, so writing a component that the source does not use is still
        // refused.
        Require((rule->distinctSources >> i & 1) == 0 || instruction.sources[i].reg != reg,
                "the destination must differ from this source");
      }
    }
    if (info.matrixRows != 0) {
      // The matrix is read row by row, and a result written early would spoil a later row. With
      // the matrix at r1 and four rows, r1 to r4 are barred as the destination.
      const bool overlaps = reg.file == second.reg.file && reg.index >= second.reg.index &&
                            reg.index < second.reg.index + info.matrixRows;
      // One component for each row: three rows give 8 - 1 = 7, which is xyz.
      Require(mask == (1 << info.matrixRows) - 1, "the write mask does not fit the matrix");
      Require(IsPlain(second), "a matrix takes no swizzle or sign");
      Require(reg != first.reg && !overlaps, "the destination must differ from the sources");
    } else if (info.opcode == Opcode::Crs) {
      Require(first.swizzle == NoSwizzle && second.swizzle == NoSwizzle, "crs takes no swizzle");
    } else if (info.opcode == Opcode::Frc && _profile == Profile::Vs11) {
      Require(IsOneOf(mask, 0b10, 0b11), "frc writes y, or x and y");
    } else if (info.opcode == Opcode::Sgn) {
      Require(second.reg != third.reg, "sgn needs two different temporaries");
    } else if (info.opcode == Opcode::SinCos) {
      Require(second.reg.file == RegisterFile::Constant && third.reg.file == RegisterFile::Constant &&
                  second.reg != third.reg,
              "sincos needs two different constants");
    } else if (info.opcode == Opcode::TexLd) {
      Require(reg.file == RegisterFile::Temporary && mask == AllComponents, "texld writes a whole temporary");
      Require(IsOneOf(first.reg.file, RegisterFile::Temporary, RegisterFile::TexCoord) && IsPlain(first),
              "texld reads a temporary or a texture coordinate, with no swizzle or sign");
    }
  }

  /// A texture read that takes its coordinate from a temporary, or overwrites one, is dependent: its order is one
  /// more than that of the reads behind that temporary.
  void TrackDependentReads(const Instruction& instruction, const OpcodeInfo& info) {
    const Destination& destination = instruction.destination;
    // Only temporaries can carry a result on to a later read, so other destinations need no order.
    if (destination.reg.file != RegisterFile::Temporary) return;
    // Stays -1 if no temporary is involved, so that a texld from a texture coordinate into a fresh
    // register gets order 0.
    int order = -1;
    const auto dependOn = [&](Register reg, Mask components) {
      if (reg.file != RegisterFile::Temporary) return;
      for (std::size_t i = 0; i < 4; ++i) {
        if (Has(components, i)) order = std::max(order, _readOrder[reg.index][i]);
      }
    };
    for (std::size_t i = 0; i < info.SourceCount(); ++i) {
      dependOn(instruction.sources[i].reg, ComponentsRead(instruction, i));
    }
    if (instruction.opcode == Opcode::TexLd) {
      // Registers the old contents as a dependency, but only in components that were filled; an
      // untouched register adds none.
      dependOn(destination.reg, Filled(destination.reg));
      // A texld from t0 has order 0, one that uses its result 1, and so on; order 3 passes and a
      // fifth read in such a chain fails.
      Require(++order <= MaxDependentReadOrder, "dependent texture reads go too deep");
    }
    for (std::size_t i = 0; i < 4; ++i) {
      // Arithmetic passes on the highest order among its sources, and at least 0. After mov r0,
      // t0, a texld from r0 therefore has order 1: its coordinate came from a temporary. Orders
      // are kept by component, so parts of a register may differ.
      if (Has(destination.mask, i)) _readOrder[destination.reg.index][i] = std::max(order, 0);
    }
  }

  static bool IsPlain(const Source& source) { return source.swizzle == NoSwizzle && !source.negate; }

  Profile _profile;
  const ProfileInfo& _limits;
  FlowChecker _flow;
  unsigned _arithmeticSlots = 0;
  unsigned _textureSlots = 0;
  // Sixteen registers suffice for the files that are tracked. Float constants have more, so they
  // must not reach Filled; CheckFilled returns early for them, and the other callers refuse them
  // first.
  std::array<std::array<Mask, 16>, static_cast<std::size_t>(RegisterFile::Label) + 1> _filled{};
  std::array<std::array<int, 4>, 16> _readOrder{};
};

}  // namespace

std::optional<std::string> Validate(const Shader& shader) {
  const Instruction* current = nullptr;
  try {
    Validator validator(shader.profile);
    for (const Declaration& declaration : shader.declarations) validator.Check(declaration);
    for (const Definition& definition : shader.definitions) validator.Check(definition);
    // current is set before the check runs, so that the handler can name the instruction, as in
    // "texld: a sampler is not declared".
    for (const Instruction& instruction : shader.instructions) validator.Check(*(current = &instruction));
    // Without this, a rule broken in Finish would be blamed on the last instruction.
    current = nullptr;
    validator.Finish();
    return std::nullopt;
  } catch (const Violation& violation) {
    return current ? std::string(Describe(current->opcode).name) + ": " + violation.rule : violation.rule;
  }
}

bool IsSwizzleAllowed(Profile profile, Swizzle swizzle) {
  // Vertex shaders may use any swizzle. A pixel shader has the identity, the four replicating
  // ones, yzxw, zxyw and wzyx; the comparison with Replicate holds just when all components equal
  // the first.
  return !IsPixel(profile) || IsOneOf(swizzle, NoSwizzle, Replicate(swizzle[0]), Swizzle{1, 2, 0, 3},
                                      Swizzle{2, 0, 1, 3}, Swizzle{3, 2, 1, 0});
}

}  // namespace Sarnel::Headless::Bytecode
