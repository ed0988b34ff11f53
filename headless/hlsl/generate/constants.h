#pragma once

#include <bitset>

#include "headless/bytecode/constant_table.h"
#include "headless/hlsl/generate/usage.h"

namespace Sarnel::Headless::Hlsl {

using Sources = std::array<Bytecode::Source, 3>;

/// Shares out the constant and sampler registers: first to the uniforms that are used, and then to literals.
class Constants {
public:
  Constants(Diagnostics& diagnostics, const Graph& graph, const std::vector<Usage>& usages);

  /// The register that a uniform, a texld, an if or a rep node names.
  Bytecode::Register RegisterOf(const Node& node) const;

  /// Sets the sources of those operands of an instruction that are literals: to one register, if they fit in one.
  void ReadLiterals(const Operands& operands, Sources& sources);

  std::vector<Bytecode::Definition> Definitions() const;

  /// The entries of the constant table, by name.
  std::vector<Bytecode::Constant> Table() const;

private:
  using Registers = std::bitset<256>;

  struct Range {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

  struct File {
    Registers taken;
    Registers named;  ///< By any register(), whether its uniform is used or not. These are the last to be given away.
  };

  /// A register of literals.
  struct Pool {
    Bytecode::Register reg;
    Lanes values{};
  };

  void PlaceNamed(const Uniform& uniform, std::size_t set, Range& range);
  std::uint32_t Take(std::size_t set, std::uint32_t count, Position position);
  std::optional<Bytecode::Swizzle> Fit(Lanes& pool, const Lanes& literals) const;
  bool ReadTogether(const Operands& operands, Sources& sources);

  Diagnostics& _diagnostics;
  const Graph& _graph;
  std::vector<std::array<Range, 4>> _ranges;  ///< By uniform and by register set.
  std::array<File, 4> _files{};
  std::vector<Pool> _pools;
};

/// A swizzle of the profile that agrees with `wanted` in the components of `mask`. It replicates if it can.
std::optional<Bytecode::Swizzle> FitSwizzle(Bytecode::Profile profile, Bytecode::Swizzle wanted, Mask mask);

}  // namespace Sarnel::Headless::Hlsl
