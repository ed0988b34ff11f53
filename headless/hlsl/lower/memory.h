#pragma once

#include <functional>

#include "headless/hlsl/graph/vector.h"

namespace Sarnel::Headless::Hlsl {

/// What every variable holds at one point of the program, a slot for each component. Writes are journalled, so that
/// a branch costs what it changes and not what there is.
class Memory {
public:
  using Slot = std::uint32_t;

  struct Change {
    Slot slot;
    Scalar value;
  };

  /// In the order of their slots.
  using Changes = std::vector<Change>;

  struct Mark {
    std::size_t writes = 0;
    Slot end = 0;
  };

  using Join = std::function<Vector(const Vector&, const Vector&)>;

  explicit Memory(Graph& graph) : _graph(graph) {}

  /// Gives the first slot. None is ever used for a second variable.
  Slot Allocate(const Type& type, const Value& value);

  Scalar operator[](Slot slot) const { return _values[slot]; }
  void Write(Slot slot, Scalar value);
  void Apply(const Changes& changes);

  Mark Now() const { return {_journal.size(), static_cast<Slot>(_values.size())}; }

  /// What has been written since a mark, to the slots that there were then.
  Changes ChangesSince(Mark mark) const;

  /// Goes back to a mark, and gives the changes that it undid.
  Changes Undo(Mark mark);

  /// Joins two ways that memory could go from here, a vector at a time.
  Changes Merge(const Changes& first, const Changes& second, const Join& join) const;

private:
  Graph& _graph;
  std::vector<Scalar> _values;
  std::vector<Slot> _rowStarts;  ///< For each slot, the first one of its vector or matrix row.
  std::vector<Change> _journal;  ///< The values that were overwritten.
};

}  // namespace Sarnel::Headless::Hlsl
