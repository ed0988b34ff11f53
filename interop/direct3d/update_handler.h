#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace Sarnel::Interop::Direct3D {

/// Receives register writes as (first register, data, register count). The data is valid only during the call.
///
/// It is assigned from any callable, or from `nullptr`. Unlike `std::function`, it may be assigned to or emptied from
/// inside its own call; to that end, copies share one callable. Calling it allocates nothing.
template <class Value>
class UpdateHandler {
public:
  UpdateHandler() = default;
  UpdateHandler(std::nullptr_t) noexcept {}

  template <class Callable>
  requires(!std::same_as<Callable, UpdateHandler> &&
           std::invocable<Callable&, std::uint32_t, const Value*, std::uint32_t>) UpdateHandler(Callable callable) {
    if constexpr (std::is_assignable_v<Callable&, std::nullptr_t>) {
      if (!callable) return;
    }
    _callable = std::make_shared<Callable>(std::move(callable));
    _invoke = [](void* target, std::uint32_t registerIndex, const Value* pData, std::uint32_t count) {
      (*static_cast<Callable*>(target))(registerIndex, pData, count);
    };
  }

  explicit operator bool() const noexcept { return _callable != nullptr; }

  /// An empty handler drops the update.
  void operator()(std::uint32_t registerIndex, const Value* pData, std::uint32_t count) const {
    if (const std::shared_ptr<void> running = _callable) _invoke(running.get(), registerIndex, pData, count);
  }

private:
  std::shared_ptr<void> _callable;
  void (*_invoke)(void*, std::uint32_t, const Value*, std::uint32_t) = nullptr;
};

/// The count is of registers of four floats.
using UpdateFloatConstantHandler = UpdateHandler<float>;

/// The count is of registers of four integers.
using UpdateIntConstantHandler = UpdateHandler<std::int32_t>;

/// The count is of registers of one value each: 0 for false, anything else for true.
using UpdateBoolConstantHandler = UpdateHandler<std::int32_t>;

}  // namespace Sarnel::Interop::Direct3D
