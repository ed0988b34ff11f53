#include "headless/hlsl/generate/emit.h"

#include <algorithm>
#include <span>

#include "headless/hlsl/generate/homes.h"

namespace Sarnel::Headless::Hlsl {
namespace {

using namespace Bytecode;

/// A copy is used again only while it is this recent, for it holds its register meanwhile.
constexpr std::size_t RememberedCopies = 4;

Lanes Masked(Lanes lanes, Mask mask) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (!Has(mask, i)) lanes[i] = {};
  }
  return lanes;
}

Operands Masked(Operands operands, Mask mask) {
  for (Lanes& operand : operands) operand = Masked(operand, mask);
  return operands;
}

/// Moves each lane to the component that its result is kept in.
Lanes Arranged(const Lanes& lanes, Swizzle components) {
  Lanes arranged{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!lanes[i].IsAbsent()) arranged[components[i]] = lanes[i];
  }
  return arranged;
}

/// A source, and what the address register must hold for it.
struct Reading {
  Source source{};
  Scalar address{};

  bool SharesRegister(const Reading& other) const { return source.reg == other.source.reg && address == other.address; }
};

/// An instruction reads one register of each file but the temporaries', and that one at most twice.
bool HasPort(const Reading& reading, std::span<const Reading> others) {
  if (reading.source.reg.file == RegisterFile::Temporary) return true;
  const auto sharesFile = [&](const Reading& other) { return other.source.reg.file == reading.source.reg.file; };
  const auto sharesRegister = [&](const Reading& other) { return other.SharesRegister(reading); };
  const auto reads = std::ranges::count_if(others, sharesFile);
  return reads < 2 && reads == std::ranges::count_if(others, sharesRegister);
}

class Emitter {
public:
  Emitter(Diagnostics& diagnostics, const Graph& graph, const std::vector<Usage>& usages, Constants& constants)
      : _diagnostics(diagnostics), _graph(graph), _usages(usages), _constants(constants), _homes(graph, usages) {}

  Shader Run() && {
    for (NodeId id = 0; id < _graph.Size(); ++id) {
      if (_usages[id].lanes != 0) _live.push_back(id);
    }
    for (const NodeId id : _live) {
      switch (_graph[id].kind) {
        case Node::Kind::Input: DeclareInput(id); break;
        case Node::Kind::Operation: EmitOperation(id); break;
        case Node::Kind::Output: EmitOutput(_graph[id]); break;
        case Node::Kind::Flow: EmitFlow(_graph[id]); break;
        default: break;
      }
    }
    return std::move(_shader);
  }

private:
  void DeclareInput(NodeId id) {
    const Node& node = _graph[id];
    Declaration declaration{{RegisterFile::Input, static_cast<std::uint16_t>(_inputs.size())}};
    if (_graph.IsPixel()) {
      const RegisterFile file = node.subject == D3DDECLUSAGE_COLOR ? RegisterFile::Input : RegisterFile::TexCoord;
      const bool exists = file == RegisterFile::Input || node.subject == D3DDECLUSAGE_TEXCOORD;
      if (!exists || node.offset >= RegisterCount(_graph.Profile(), file)) {
        _diagnostics.Fail(_graph.PositionOf(id), Code::BadSemantic,
                          "a pixel shader can read only COLOR0, COLOR1 and TEXCOORD0 to TEXCOORD7");
      }
      declaration = {{file, static_cast<std::uint16_t>(node.offset)},
                     static_cast<Mask>(std::bit_ceil(_usages[id].lanes + 1u) - 1)};
    } else {
      if (_inputs.size() == RegisterCount(_graph.Profile(), RegisterFile::Input)) {
        _diagnostics.Fail(_graph.PositionOf(id), Code::OutOfRegisters, "the shader has too many inputs");
      }
      declaration.usage = static_cast<D3DDECLUSAGE>(node.subject);
      declaration.usageIndex = static_cast<std::uint8_t>(node.offset);
    }
    _inputs.emplace(id, declaration.reg);
    _shader.declarations.push_back(declaration);
  }

  /// Where a result is, with a swizzle that replicates it.
  Reading Locate(Scalar scalar) const {
    const Node& node = _graph[scalar.id];
    Reading reading{{{}, Replicate(scalar.lane), scalar.negated}};
    if (node.kind == Node::Kind::Input) {
      reading.source.reg = _inputs.at(scalar.id);
    } else if (node.kind == Node::Kind::Uniform) {
      reading.source.reg = _constants.RegisterOf(node);
      reading.address = node.operands[0][0];
    } else {
      reading.source.reg = _homes[scalar.id].reg;
      reading.source.swizzle = Replicate(_homes[scalar.id].components[scalar.lane]);
    }
    return reading;
  }

  /// The one source that reads all of some results, if there is one.
  std::optional<Reading> Locate(const Lanes& lanes) const {
    std::optional<Reading> all;
    Swizzle wanted = NoSwizzle;
    for (std::size_t i = 0; i < 4; ++i) {
      if (lanes[i].IsAbsent()) continue;
      if (lanes[i].IsLiteral()) return std::nullopt;
      const Reading one = Locate(lanes[i]);
      if (all && (!all->SharesRegister(one) || all->source.negate != one.source.negate)) return std::nullopt;
      all = one;
      wanted[i] = one.source.swizzle[0];
    }
    const std::optional<Swizzle> swizzle = all ? FitSwizzle(_graph.Profile(), wanted, MaskOf(lanes)) : std::nullopt;
    if (!swizzle) return std::nullopt;
    all->source.swizzle = *swizzle;
    return all;
  }

  bool IsOneSource(const Lanes& lanes) const { return MaskOf(lanes) == 0 || AreLiterals(lanes) || Locate(lanes); }

  /// A temporary that holds each of the lanes in its own component.
  Register Gather(const Lanes& lanes) {
    const auto copy = std::ranges::find(_copies, lanes, &std::pair<Lanes, Register>::first);
    if (copy != _copies.end()) return copy->second;
    const std::optional<Register> host = _homes.FindHost(lanes);
    const Register temporary = host ? *host : _homes.AddTemporary();
    _homes.Claim(temporary, MaskOf(lanes));
    Move(temporary, lanes);
    if (_copies.size() == RememberedCopies) _copies.erase(_copies.begin());
    return _copies.emplace_back(lanes, temporary).second;
  }

  /// Reads an operand from a temporary instead. A register is copied whole, so that the copy serves its other readers.
  Reading ReadCopy(const Lanes& lanes) {
    const std::optional<NodeId> id = CommonSource(lanes);
    if (!id) return {{Gather(lanes)}};
    Lanes whole;
    for (std::size_t i = 0; i < 4; ++i) whole[i] = Scalar::Result(*id, i);
    Source source = Locate(lanes)->source;
    source.reg = Gather(Masked(whole, _usages[*id].lanes));
    return {source};
  }

  /// Emits one instruction, after the moves that its operands and the read ports ask for. The first operand is the
  /// first to be copied: in a product it is the vector, which the next instructions read as well.
  void EmitInstruction(Opcode opcode, Destination destination, Operands operands) {
    Instruction instruction{opcode, destination};
    _constants.ReadLiterals(operands, instruction.sources);
    std::array<Reading, 3> readings;
    for (std::size_t i = Describe(opcode).SourceCount(); i-- > 0;) {
      const std::optional<Reading> direct =
          AreLiterals(operands[i]) ? Reading{instruction.sources[i]} : Locate(operands[i]);
      readings[i] = direct ? *direct : Reading{{Gather(operands[i])}};
      if (!HasPort(readings[i], std::span(readings).subspan(i + 1))) readings[i] = ReadCopy(operands[i]);
    }
    for (std::size_t i = 0; i < readings.size(); ++i) {
      instruction.sources[i] = readings[i].source;
      if (readings[i].address.IsAbsent()) continue;
      instruction.sources[i].relative = Relative::AddressX;
      LoadAddress(readings[i].address);
    }
    _shader.instructions.push_back(instruction);
  }

  /// An index is whole, so it makes no difference that mov rounds down and mova to the nearest.
  void LoadAddress(Scalar address) {
    if (address == _address) return;
    const Opcode opcode = _graph.Profile() == Profile::Vs11 ? Opcode::Mov : Opcode::Mova;
    EmitInstruction(opcode, {{RegisterFile::Address}, Bit(0)}, {Lanes{address}});
    _address = address;
  }

  /// Emits an instruction for each group of components whose operands can be read together.
  void EmitLanewise(Opcode opcode, Destination destination, const Operands& operands) {
    const bool isScalar = Describe(opcode).sources[0] == Operand::Scalar;
    for (Mask rest = destination.mask; rest != 0; rest &= static_cast<Mask>(~destination.mask)) {
      const auto first = static_cast<std::size_t>(std::countr_zero(rest));
      destination.mask = Bit(first);
      for (std::size_t i = first + 1; i < 4 && !isScalar; ++i) {
        const Operands wider = Masked(operands, destination.mask | Bit(i));
        const auto isOneSource = [&](const Lanes& lanes) { return IsOneSource(lanes); };
        if (Has(rest, i) && std::ranges::all_of(wider, isOneSource)) destination.mask |= Bit(i);
      }
      EmitInstruction(opcode, destination, Masked(operands, destination.mask));
    }
  }

  /// Moves the lanes that are not there already.
  void Move(Register reg, const Lanes& lanes) {
    Mask mask = MaskOf(lanes);
    for (std::size_t i = 0; i < 4; ++i) {
      if (_homes.IsIn(lanes[i], reg, i)) mask &= static_cast<Mask>(~Bit(i));
    }
    EmitLanewise(Opcode::Mov, {reg, mask}, {lanes});
  }

  /// A temporary or a texture coordinate that holds the lanes with no swizzle or sign.
  Register ReadPlainly(const Lanes& lanes, bool acceptsAnyFile) {
    const std::optional<Reading> direct = Locate(lanes);
    const bool isPlain = direct && direct->source.swizzle == NoSwizzle && !direct->source.negate;
    return isPlain && (acceptsAnyFile || direct->source.reg.file == RegisterFile::TexCoord) ? direct->source.reg
                                                                                            : Gather(lanes);
  }

  void EmitOperation(NodeId id) {
    const Node& node = _graph[id];
    const Home& home = _homes[id];
    if (node.Is(Opcode::TexLd)) return EmitSample(node, home.reg);
    if (node.Is(Opcode::TexKill)) {
      return _shader.instructions.push_back({node.opcode, {ReadPlainly(node.operands[0], false)}});
    }
    if (!node.IsLanewise()) {
      const std::size_t component = home.components[static_cast<std::size_t>(std::countr_zero(_usages[id].lanes))];
      return EmitInstruction(node.opcode, {home.reg, Bit(component), node.saturates}, node.operands);
    }
    Operands operands = node.operands;
    for (Lanes& operand : operands) operand = Arranged(operand, home.components);
    EmitLanewise(node.opcode, {home.reg, MaskOf(operands[0]), node.saturates}, operands);
  }

  void EmitSample(const Node& node, Register result) {
    const Register sampler = _constants.RegisterOf(node);
    if (std::ranges::count(_shader.declarations, sampler, &Declaration::reg) == 0) {
      _shader.declarations.push_back({sampler});
    }
    const Register coordinate = ReadPlainly(node.operands[0], false);
    _shader.instructions.push_back({Opcode::TexLd, {result}, {Source{coordinate}, Source{sampler}}, node.lookup});
  }

  void EmitOutput(const Node& node) {
    if (node.target.file != RegisterFile::ColorOut) return Move(node.target, node.operands[0]);
    const Register color = ReadPlainly(node.operands[0], true);
    _shader.instructions.push_back({Opcode::Mov, {node.target}, {Source{color}}});
  }

  /// Control passes to a block's phis at the end of each arm, before a loop and at the end of each turn.
  void EmitFlow(const Node& node) {
    const bool isFirst = node.opcode == Opcode::Else || node.opcode == Opcode::Rep;
    for (const NodeId id : _live) {
      const Node& phi = _graph[id];
      if (node.opcode == Opcode::If || phi.kind != Node::Kind::Phi || phi.block != node.block) continue;
      Move(_homes[id].reg, Arranged(phi.operands[isFirst ? 0 : 1], _homes[id].components));
    }
    Instruction instruction{node.opcode};
    if (Describe(node.opcode).SourceCount() != 0) instruction.sources[0].reg = _constants.RegisterOf(node);
    _shader.instructions.push_back(instruction);
    _copies.clear();
    _address = {};
  }

  Diagnostics& _diagnostics;
  const Graph& _graph;
  const std::vector<Usage>& _usages;
  Constants& _constants;
  Homes _homes;
  Shader _shader{_graph.Profile()};
  std::vector<NodeId> _live;
  std::unordered_map<NodeId, Register> _inputs;
  std::vector<std::pair<Lanes, Register>> _copies;  ///< The oldest first.
  Scalar _address;                                  ///< What a0.x is known to hold.
};

}  // namespace

Shader Emit(Diagnostics& diagnostics, const Graph& graph, const std::vector<Usage>& usages, Constants& constants) {
  Shader shader = Emitter(diagnostics, graph, usages, constants).Run();
  shader.definitions = constants.Definitions();
  return shader;
}

}  // namespace Sarnel::Headless::Hlsl
