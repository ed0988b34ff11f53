/*
 * Turns a graph into byte code in a fixed order: prune, assign constants, emit, allocate
 * temporaries, validate, then serialize the constant table. The usages from Prune index the nodes
 * of this same graph, which it also rewrites, so later steps must not use a graph from before it.
 */
#include "headless/hlsl/generate/generate.h"

#include "headless/bytecode/tokens.h"
#include "headless/bytecode/validate.h"
#include "headless/hlsl/generate/allocate.h"
#include "headless/hlsl/generate/emit.h"

namespace Sarnel::Headless::Hlsl {
namespace {

std::size_t CountComputed(const Graph& graph, const std::vector<Usage>& usages) {
  std::size_t count = 0;
  for (NodeId id = 0; id < graph.Size(); ++id) count += usages[id].lanes != 0 && graph[id].IsComputed();
  return count;
}

}  // namespace

Program Generate(Diagnostics& diagnostics, Graph graph) {
  const Bytecode::Profile profile = graph.Profile();
  // Code after a call relies on what was checked, as the reading of *comment does, so Fail must
  // not return.
  const auto require = [&](bool holds, std::string_view otherwise) {
    if (holds) return;
    diagnostics.Fail({}, Code::DoesNotFit,
                     "the shader does not fit " + std::string(Describe(profile).name).append(": ").append(otherwise));
  };

  const std::vector<Usage> usages = Prune(diagnostics, graph);
  // This stops an oversized graph before any registers are assigned. Moves and flow instructions
  // come on top, so the size is checked again after Emit.
  require(CountComputed(graph, usages) <= MaxInstructions, "too many instructions");
  Constants constants(diagnostics, graph, usages);
  Bytecode::Shader shader = Emit(diagnostics, graph, usages, constants);
  require(shader.instructions.size() <= MaxInstructions, "too many instructions");
  require(AllocateTemporaries(shader), "too many temporary registers");
  const std::optional<std::string> violation = Validate(shader);
  require(!violation, violation.value_or(""));

  std::vector<Bytecode::Constant> table = constants.Table();
  const std::optional<std::vector<std::uint32_t>> comment = Serialize(profile, table);
  require(comment.has_value(), "too many names and default values for the constant table");
  return {profile, Write(shader, *comment), std::move(table)};
}

}  // namespace Sarnel::Headless::Hlsl
