/*
 * Holds the current scalar of each slot, with a journal of overwritten values that lets a path be
 * run, taken back and merged with another. A mark notes how far slots and journal had come;
 * changes are gathered or undone relative to it. Lists of changes are sorted by slot with no
 * repeats, and Merge depends on that.
 */
#include "headless/hlsl/lower/memory.h"

#include <algorithm>

namespace Sarnel::Headless::Hlsl {

// Each component notes the first slot of its row, which Merge uses to group lanes. Allocation is
// not journaled, so Undo leaves new slots in place.
Memory::Slot Memory::Allocate(const Type& type, const Value& value) {
  _graph.Spend(value.size());
  const Slot first = Now().end;
  _values.insert(_values.end(), value.begin(), value.end());
  ForEachRow(type, [&](std::size_t offset, std::size_t columns) {
    _rowStarts.insert(_rowStarts.end(), columns, first + static_cast<Slot>(offset));
  });
  return first;
}

void Memory::Write(Slot slot, Scalar value) {
  _journal.push_back({slot, _values[slot]});
  _values[slot] = value;
}

void Memory::Apply(const Changes& changes) {
  for (const auto& [slot, value] : changes) Write(slot, value);
}

Memory::Changes Memory::ChangesSince(Mark mark) const {
  _graph.Spend(_journal.size() - mark.writes);
  Changes changes;
  for (const Change& write : std::span(_journal).subspan(mark.writes)) {
    // Slots made after the mark are left out, as nothing from before it can refer to them. The
    // value is the current one, so repeated writes give equal entries, and one is enough.
    if (write.slot < mark.end) changes.push_back({write.slot, _values[write.slot]});
  }
  std::ranges::sort(changes, {}, &Change::slot);
  const auto isRepeated = [](const Change& a, const Change& b) { return a.slot == b.slot; };
  changes.erase(std::unique(changes.begin(), changes.end(), isRepeated), changes.end());
  return changes;
}

Memory::Changes Memory::Undo(Mark mark) {
  Changes changes = ChangesSince(mark);
  // Goes from the newest write to the oldest. If a slot went from 1 to 2 to 3, it gets back 2 and
  // then 1.
  for (; _journal.size() > mark.writes; _journal.pop_back()) _values[_journal.back().slot] = _journal.back().value;
  return changes;
}

// A slot that only one side changed takes its current value for the other, so both paths must have
// been undone first.
Memory::Changes Memory::Merge(const Changes& first, const Changes& second, const Join& join) const {
  _graph.Spend(first.size() + second.size());
  Changes merged;
  std::ranges::set_union(first, second, std::back_inserter(merged), {}, &Change::slot, &Change::slot);
  const auto valueIn = [&](const Changes& changes, Slot slot) {
    const auto found = std::ranges::lower_bound(changes, slot, {}, &Change::slot);
    return found != changes.end() && found->slot == slot ? found->value : _values[slot];
  };
  for (auto row = merged.begin(); row != merged.end();) {
    Lanes a, b;
    std::size_t size = 0;
    // Takes the changed slots of one row together, so that a join works on several lanes at once.
    for (auto next = row; next != merged.end() && _rowStarts[next->slot] == _rowStarts[row->slot]; ++next, ++size) {
      a[size] = valueIn(first, next->slot);
      b[size] = valueIn(second, next->slot);
    }
    const Vector joined = join({_graph, std::span(a).first(size)}, {_graph, std::span(b).first(size)});
    for (std::size_t i = 0; i < size; ++i) row++->value = joined[i];
  }
  return merged;
}

}  // namespace Sarnel::Headless::Hlsl
