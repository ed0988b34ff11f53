#pragma once

#include <vector>

#include "headless/raster/arithmetic.h"
#include "headless/raster/sampler.h"
#include "headless/raster/state.h"

namespace Sarnel::Headless::Raster {

/// Runs a shader, one instruction at a time over a whole batch. These profiles branch on constants alone, so all lanes
/// take the same path.
class Machine {
public:
  /// Has the registers of a profile.
  explicit Machine(Bytecode::Profile profile);

  /// An input, output or temporary register.
  Batch& operator[](Bytecode::Register reg) {
    return _registers[_firstOfFile[static_cast<std::size_t>(reg.file)] + reg.index];
  }

  /// The program has a shader. The samplers, which only a pixel shader needs, must outlast its runs.
  void Load(const Program& program, const Samplers* samplers = nullptr);

  void Run(std::size_t groupCount);

  /// The lanes of a group that the last run's texkill instructions discarded.
  Int4 Killed(std::size_t group) const { return _killed[group]; }

private:
  using Place = std::vector<Bytecode::Instruction>::const_iterator;

  Place RunBlock(Place place);
  Place SkipBlock(Place place) const;
  Place RunLoop(Place loop);
  void Call(Bytecode::Register label);
  bool IsTrue(const Bytecode::Source& condition) const;

  void Execute(const Bytecode::Instruction& instruction);
  void MultiplyByMatrix(const Bytecode::Instruction& instruction);
  Input Sample(const Bytecode::Instruction& instruction);
  void Kill(const Bytecode::Destination& operand);
  Input Fetch(const Bytecode::Source& source, Batch& scratch);
  void FetchConstant(const Bytecode::Source& source, Batch& values);

  std::span<Vector> Active(Batch& batch) const { return {batch.data(), _groupCount}; }

  std::vector<Batch> _registers;
  std::array<std::size_t, static_cast<std::size_t>(Bytecode::RegisterFile::DepthOut) + 1> _firstOfFile{};
  std::array<Batch, 3> _scratch{};  ///< For each source, its value where no register holds it.
  Batch _discarded{};               ///< Takes the components that a write mask leaves out.
  std::array<Int4, BatchGroups> _killed{};

  const Bytecode::Shader* _shader = nullptr;
  const Samplers* _samplers = nullptr;
  Constants _constants;
  std::size_t _groupCount = 0;
  std::int64_t _loopCounter = 0;
};

}  // namespace Sarnel::Headless::Raster
