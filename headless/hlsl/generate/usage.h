#pragma once

#include "headless/hlsl/graph/graph.h"

namespace Sarnel::Headless::Hlsl {

/// What the rest of the shader needs of a node.
struct Usage {
  Mask lanes = 0;             ///< None if the node is dead. A live flow node or texkill has x.
  std::uint32_t readers = 0;  ///< How many operands take something from it.
};

/// The lanes that are not absent.
Mask MaskOf(const Lanes& lanes);

/// Whether there are such lanes, and all are literals.
bool AreLiterals(const Lanes& lanes);

/// The node that all of those come from, if there is one.
std::optional<NodeId> CommonSource(const Lanes& lanes);

/// Finds what each node is needed for, and leaves absent the lanes of operands that nothing needs. A product that only
/// one sum reads becomes part of a mad, and a saturation joins the instruction before it. It is an error if what is
/// needed reads an unset scalar or an infinite literal.
std::vector<Usage> Prune(Diagnostics& diagnostics, Graph& graph);

}  // namespace Sarnel::Headless::Hlsl
