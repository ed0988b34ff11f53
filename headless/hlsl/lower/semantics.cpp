/*
 * Spreads a variable with semantics over shader registers, and builds the graph's input and output
 * nodes for them. `AddPorts` cuts the variable into ports, one for each register, that say which
 * components of the flat value go in which lane. `ReadInput` scatters registers into a value by
 * these ports, and `WriteOutput` gathers a value into registers after checking each port against
 * `Outputs`. The registers written are remembered from one call to the next, so that a second
 * write to one is caught. `Finish` looks at that same list, and so must come after the last
 * output.
 */
#include "headless/hlsl/lower/semantics.h"

#include <algorithm>

#include "headless/hlsl/preprocess/lexer.h"

namespace Sarnel::Headless::Hlsl {
namespace {

using Bytecode::Register;
using Bytecode::RegisterFile;

/// In the order of `D3DDECLUSAGE`.
constexpr std::string_view Usages[] = {"position", "blendweight", "blendindices", "normal",     "psize",
                                       "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                                       "color",    "fog",         "depth",        "sample"};

// One row stands for `count` usage indices in succession, each with its own register counted from
// `first`.
struct OutputKind {
  bool isPixel;
  D3DDECLUSAGE usage;
  Register first;
  std::uint32_t count;
  std::size_t size;  ///< How many components it must be given; 0 for any number.
};

// A usage and index with no row for the shader's stage is refused: COLOR2 is found for a pixel
// shader, whose row has four, but not for a vertex shader, whose row has two.
constexpr OutputKind Outputs[] = {
    {false, D3DDECLUSAGE_POSITION, Bytecode::OutPosition, 1, 4},
    {false, D3DDECLUSAGE_FOG, Bytecode::OutFog, 1, 1},
    {false, D3DDECLUSAGE_PSIZE, Bytecode::OutPointSize, 1, 1},
    {false, D3DDECLUSAGE_COLOR, {RegisterFile::ColorVarying}, 2, 0},
    {false, D3DDECLUSAGE_TEXCOORD, {RegisterFile::TexCoordOut}, 8, 0},
    {true, D3DDECLUSAGE_COLOR, {RegisterFile::ColorOut}, 4, 4},
    {true, D3DDECLUSAGE_DEPTH, {RegisterFile::DepthOut}, 1, 1},
};

// Setting bit 0x20 makes an ASCII letter lower case, so `lowerCase` must be so already. The
// lengths must agree too, and a mere prefix does not match.
bool Spells(std::string_view word, std::string_view lowerCase) {
  return std::ranges::equal(word, lowerCase, {}, [](char letter) { return letter | 0x20; });
}

}  // namespace

/// A semantic on an aggregate or a matrix counts on through its registers.
void Semantics::AddPorts(const Member& part, Position position, std::vector<Port>& ports) const {
  // A struct with a semantic of its own does not come in here: it is laid out as a whole, and the
  // semantics of its members are not looked at.
  if (part.semantic.empty()) {
    if (part.type.shape != Shape::Struct) {
      _diagnostics.Fail(position, Code::BadSemantic, Quoted(part.name) + " has no semantic");
    }
    // Each member is a copy, so its offset can be made relative to the whole variable without
    // changing the type.
    for (Member member : part.type.aggregate->members) {
      member.offset += part.offset;
      AddPorts(member, position, ports);
    }
    return;
  }
  // `TEXCOORD12` splits into `TEXCOORD` and 12. If there are only digits, nothing is found, the
  // position wraps to 0 and the empty word matches no usage.
  const std::string_view word = part.semantic.substr(0, part.semantic.find_last_not_of("0123456789") + 1);
  const auto* usage = std::ranges::find_if(Usages, [&](std::string_view name) { return Spells(word, name); });
  const auto index = word == part.semantic ? 0 : ReadDecimal(part.semantic.substr(word.size()));
  const std::vector<Cell> cells = LayOut(part.type);
  // The sum is taken in 64 bits so that a huge index cannot wrap into range. The last register
  // counts, not the first: a variable over four registers from TEXCOORD13 would end at 16, above
  // the limit of 15.
  if (usage == std::end(Usages) || !index || std::uint64_t{*index} + cells.back().offset > MAXD3DDECLUSAGEINDEX) {
    _diagnostics.Fail(position, Code::BadSemantic, "invalid semantic " + Quoted(part.semantic));
  }
  _diagnostics.Spend(position, cells.size() * 4);
  const std::size_t first = ports.size();
  for (std::uint32_t offset = 0; offset <= cells.back().offset; ++offset) {
    ports.push_back({part.semantic, static_cast<D3DDECLUSAGE>(usage - Usages), *index + offset});
  }
  // Cells come in the order of the components, so a component's lane is its place among those that
  // share its register. If two `float2` elements lie in registers 0 and 1, components 0 and 1 go
  // to the first port, 2 and 3 to the second.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    Port& port = ports[first + cells[i].offset];
    port.base = cells[i].base;
    port.components.push_back(part.offset + i);
  }
}

std::vector<Semantics::Port> Semantics::PortsOf(const Variable& variable) const {
  std::vector<Port> ports;
  AddPorts({variable.name, variable.type, variable.semantic, 0}, variable.position, ports);
  return ports;
}

Value Semantics::ReadInput(const Variable& variable) {
  _graph.MoveTo(variable.position);
  Value value(variable.type.Size());
  for (const Port& port : PortsOf(variable)) {
    // The whole register is read, even if the variable uses fewer lanes. A bool becomes the result
    // of a comparison, so any number but zero counts as true.
    Vector input = ResultOf(_graph, {.kind = Node::Kind::Input, .subject = port.usage, .offset = port.index});
    // An int is taken to be whole as it comes, for indices are the ints that vertices have.
    if (port.base == Base::Bool) input = Unequal(input, 0);
    for (std::size_t lane = 0; lane < port.components.size(); ++lane) value[port.components[lane]] = input[lane];
  }
  return value;
}

void Semantics::WriteOutput(const Variable& variable, std::span<const Scalar> value) {
  _graph.MoveTo(variable.position);
  for (const Port& port : PortsOf(variable)) WritePort(port, value, variable.position);
}

void Semantics::WritePort(const Port& port, std::span<const Scalar> value, Position position) {
  const auto about = [&](std::string_view text) { return "the output " + Quoted(port.semantic).append(text); };
  const OutputKind* kind = std::ranges::find_if(Outputs, [&](const OutputKind& other) {
    return other.isPixel == _graph.IsPixel() && other.usage == port.usage && port.index < other.count;
  });
  if (kind == std::end(Outputs)) _diagnostics.Fail(position, Code::BadSemantic, about(" is not in this profile"));
  if (kind->size != 0 && kind->size != port.components.size()) {
    _diagnostics.Fail(position, Code::BadSemantic,
                      about(kind->size == 1 ? " must be a scalar" : " must have four components"));
  }
  // COLOR1 of a pixel shader, for instance, becomes the colour output whose number is one above
  // the row's first.
  Node node{.kind = Node::Kind::Output, .target = {kind->first.file, std::uint16_t(kind->first.index + port.index)}};
  if (std::ranges::count(_written, node.target) != 0) {
    _diagnostics.Fail(position, Code::BadSemantic, about(" is given twice"));
  }
  _written.push_back(node.target);

  Lanes& lanes = node.operands[0];
  std::ranges::transform(port.components, lanes.begin(), [&](std::size_t component) { return value[component]; });
  // A position or a pixel's colour must be complete. Other outputs get a warning and a default
  // scalar in the gaps, put in before the lanes are spread below, so that no unset scalar reaches
  // the node.
  if (std::ranges::count(lanes, Scalar::Unset()) != 0) {
    if (kind->size == 4) _diagnostics.Fail(position, Code::Uninitialized, about(" is not completely written"));
    _diagnostics.Warn(position, Code::IncompleteOutput, about(" is not completely written"));
    std::ranges::replace(lanes, Scalar::Unset(), Scalar());
  }
  // A register that holds one number is written with a full mask.
  if (kind->size == 1) lanes = {lanes[0], lanes[0], lanes[0], lanes[0]};
  _graph.Append(node);
}

// Register 0 is what counts: a pixel shader that writes just COLOR1 or a depth still fails.
void Semantics::Finish(Position position) const {
  const bool isPixel = _graph.IsPixel();
  if (std::ranges::count(_written, isPixel ? Register{RegisterFile::ColorOut} : Bytecode::OutPosition) != 0) return;
  _diagnostics.Fail(position, Code::BadSemantic,
                    isPixel ? "a pixel shader must write COLOR0" : "a vertex shader must write POSITION");
}

}  // namespace Sarnel::Headless::Hlsl
