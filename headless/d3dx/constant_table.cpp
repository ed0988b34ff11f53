/*
 * Finds shader constants by a path and writes their values to the right registers of a device.
 * GetConstantByName parses the path into placements, one for each matching constant, stores them
 * and returns a number as the handle. SetValue turns that number back into an index and sends the
 * caller's data through each placement. SetDefaults takes another route, straight from the
 * constants, and both end in Write, which picks the device's setter.
 */
#include "headless/d3dx/constant_table.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "headless/d3dx/buffer.h"
#include "headless/d3dx/placement.h"

namespace Sarnel::Headless::D3dx {
namespace {

using Bytecode::Constant;
using Bytecode::RegisterSet;

/// Takes the text up to the next '.' or '[' off the front of a path.
std::string_view TakeName(std::string_view& path) {
  // With no separator left, the whole rest of the path is the name. "lights[2].colour" gives
  // "lights" and leaves "[2].colour".
  const std::string_view name = path.substr(0, path.find_first_of(".["));
  path.remove_prefix(name.size());
  return name;
}

/// Takes "[number]" off the front of a path.
std::optional<std::size_t> TakeIndex(std::string_view& path) {
  // The path must start with '['. The digits have to fill the brackets, so "[]" and "[2x]" both
  // fail.
  const std::size_t close = path.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(path.data() + 1, path.data() + close, index);
  if (error != std::errc() || end != path.data() + close) return std::nullopt;
  path.remove_prefix(close + 1);
  return index;
}

/// Follows a path such as "lights[2].colour" into a constant.
std::optional<Placement> Locate(const Constant& constant, std::string_view path) {
  if (TakeName(path) != constant.name) return std::nullopt;
  const Bytecode::ConstantType* type = &constant.type;
  // From here on, `elements` is how many elements the path still stands for, and `offset` how many
  // registers lie before them.
  std::size_t elements = type->elements;
  std::size_t offset = 0;
  while (!path.empty()) {
    if (path.front() == '[') {
      const std::optional<std::size_t> index = TakeIndex(path);
      // A second index straight after the first, as in "a[1][2]", is refused.
      if (!index || *index >= elements || path.starts_with('[')) return std::nullopt;
      // If an element of `lights` takes two registers and `colour` follows a one-register member,
      // "lights[2].colour" is at 2 * 2 + 1 = 5.
      offset += *index * RegistersPerElement(*type, constant.set);
      elements = 1;
      continue;
    }
    // A member can be taken only from a single element, so "lights.colour" fails if `lights` is an
    // array of several.
    if (path.front() != '.' || elements != 1) return std::nullopt;
    path.remove_prefix(1);
    const std::string_view name = TakeName(path);
    auto member = type->members.begin();
    for (; member != type->members.end() && member->name != name; ++member) {
      // Members lie one after another, so the registers of each one passed over are added.
      offset += member->type.elements * RegistersPerElement(member->type, constant.set);
    }
    if (member == type->members.end()) return std::nullopt;
    type = &member->type;
    elements = type->elements;
  }
  return Placement(constant, *type, elements, offset);
}

class ConstantTable final : public Buffer<ID3DXConstantTable> {
public:
  // The base is built first, so Serialize reads the constants before they are moved away, and
  // Buffer copies the bytes while the serialized result still exists.
  ConstantTable(Bytecode::Profile profile, std::vector<Constant> constants)
      : Buffer(std::as_bytes(std::span<const std::uint32_t>(*Serialize(profile, constants)))),
        _isPixel(IsPixel(profile)),
        _constants(std::move(constants)) {}

  D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override {
    // Only whole paths from the top are looked up; a parent handle gives null.
    if (parent || !name) return nullptr;
    D3DXHANDLE handle = nullptr;
    Guarded([&] {
      if (const std::optional<std::size_t> index = Find(name))
        handle = reinterpret_cast<D3DXHANDLE>(_firstHandle + *index);
      return D3D_OK;
    });
    return handle;
  }

  HRESULT SetDefaults(IDirect3DDevice9* device) override {
    if (!device) return D3DERR_INVALIDCALL;
    for (const Constant& constant : _constants) {
      if (constant.defaultValue.empty()) continue;
      // The first failure ends the loop, and the constants already written stay written.
      const HRESULT status =
          Write(*device, {constant.set, constant.firstRegister, constant.registerCount, constant.defaultValue.data()});
      if (FAILED(status)) return status;
    }
    return D3D_OK;
  }

  HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data, UINT size) override {
    // The subtraction is unsigned, so null or a handle below this table's range wraps to a huge
    // index and fails the bound. In the first table, handles start at 1048576, and 1048579 is
    // index 3.
    const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(constant) - _firstHandle;
    if (!device || index >= _found.size() || !data || size < sizeof(DWORD)) return D3DERR_INVALIDCALL;
    RegisterSpace space;
    for (const Placement& placement : std::span(_found[index])) {
      const HRESULT status = Write(*device, placement.Arrange({static_cast<const std::uint8_t*>(data), size}, space));
      if (FAILED(status)) return status;
    }
    return D3D_OK;
  }

private:
  static constexpr std::uintptr_t HandlesPerTable = 1 << 20;

  /// A handle is a number from a range that is this table's alone, so a stale or foreign one is known as such.
  static std::uintptr_t ReserveHandles() {
    static constinit std::atomic<std::uintptr_t> tablesMade = 0;
    // Counting starts at 1, so no handle is null.
    return ++tablesMade * HandlesPerTable;
  }

  std::optional<std::size_t> Find(std::string_view path) {
    // A path that was found before gets the same handle again. The spelling is the key, so "a[0]"
    // and "a[00]" get two handles for one place.
    if (const auto known = _indices.find(path); known != _indices.end()) return known->second;
    std::vector<Placement> placements;
    for (const Constant& constant : _constants) {
      if (std::optional<Placement> placement = Locate(constant, path)) placements.push_back(std::move(*placement));
    }
    // The limit keeps indices inside this table's range; one more would be the next table's first
    // handle.
    if (placements.empty() || _found.size() == HandlesPerTable) return std::nullopt;
    _found.push_back(std::move(placements));
    return _indices.emplace(path, _found.size() - 1).first->second;
  }

  HRESULT Write(IDirect3DDevice9& device, const RegisterWrite& write) const {
    // The value type is deduced from the setter, which decides how the untyped data is cast. A
    // write of no registers succeeds without calling the device.
    const auto send = [&]<class Value>(HRESULT (IDirect3DDevice9::*set)(UINT, const Value*, UINT)) {
      return write.count == 0 ? D3D_OK : (device.*set)(write.start, static_cast<const Value*>(write.data), write.count);
    };
    using Device = IDirect3DDevice9;
    switch (write.set) {
      case RegisterSet::Float4:
        return _isPixel ? send(&Device::SetPixelShaderConstantF) : send(&Device::SetVertexShaderConstantF);
      case RegisterSet::Int4:
        return _isPixel ? send(&Device::SetPixelShaderConstantI) : send(&Device::SetVertexShaderConstantI);
      case RegisterSet::Bool:
        return _isPixel ? send(&Device::SetPixelShaderConstantB) : send(&Device::SetVertexShaderConstantB);
      default: return D3DERR_INVALIDCALL;  // A sampler has no value.
    }
  }

  bool _isPixel;
  std::vector<Constant> _constants;
  std::uintptr_t _firstHandle = ReserveHandles();

  /// For each handle given out, a placement in each register set that its constant lives in. A setter may look up more
  /// names, and so move the inner vectors, but not what is in them.
  std::vector<std::vector<Placement>> _found;
  std::map<std::string, std::size_t, std::less<>> _indices;
};

}  // namespace

Reference<ID3DXConstantTable> MakeConstantTable(Bytecode::Profile profile, std::vector<Constant> constants) {
  return Reference<ID3DXConstantTable>::Adopt(new ConstantTable(profile, std::move(constants)));
}

}  // namespace Sarnel::Headless::D3dx
