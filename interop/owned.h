#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "interop/hresult.h"

// How every wrapper holds its platform object. Nothing here is for engines to call.

namespace Sarnel::Interop::Detail {

/// The platform interface that a wrapper is made from.
template <class Wrapper>
struct InterfaceOf : std::remove_pointer<decltype(std::declval<Wrapper&>().NativeHandle())> {};

/// Owns one reference to a platform object, or nothing. The interface need only be declared, except where the
/// pointer is made, destroyed or called through; so wrappers define their constructors and destructors out of line.
template <class Interface>
class Owned {
public:
  Owned() = default;

  /// Takes over the caller's reference, and adds none.
  explicit Owned(Interface* object) noexcept : _object(object) {}

  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { Release(); }

  /// Lends the object.
  Interface* Get() const noexcept { return _object; }

  /// Gives the reference to the caller.
  [[nodiscard]] Interface* Detach() noexcept { return std::exchange(_object, nullptr); }

  void Release() noexcept {
    if (Interface* object = Detach()) object->Release();
  }

  /// Runs `create(Interface**)`, and takes over what it hands out with any status but a failure.
  template <class Create>
  HResult Fill(Create&& create) {
    Release();
    Interface* object = nullptr;
    const HResult status(create(&object));
    if (!status.IsFailed()) _object = object;
    return status;
  }

  /// The status of `call(Interface&)`; `D3DError_InvalidCall`, and no call, if nothing is held.
  template <class Function>
  HResult Call(Function&& call) const {
    if (!_object) [[unlikely]] {
      return HResult::D3DError_InvalidCall;
    }
    return HResult(call(*_object));
  }

  /// What `query(Interface&)` answers; zero, and no call, if nothing is held.
  template <class Function>
  auto Query(Function&& query) const {
    return _object ? query(*_object) : decltype(query(*_object)){};
  }

  /// Empties `result`, and runs `create(Interface&, New**)`. The new object is wrapped if the status is exactly 0.
  template <class Wrapper, class Create>
  HResult HandOut(std::unique_ptr<Wrapper>& result, Create&& create) const;

private:
  Interface* _object = nullptr;
};

/// Moves a reference into a new wrapper. It is released once, whichever step fails for want of memory.
template <class Wrapper, class Interface>
std::unique_ptr<Wrapper> Wrap(Owned<Interface>& object) {
  // Unlike make_unique, a new-expression has its memory before it evaluates the argument.
  return std::unique_ptr<Wrapper>(new Wrapper(object.Detach()));  // NOLINT(modernize-make-unique)
}

/// Empties `result`, and runs `create(New**)`. The new object is wrapped if the status is exactly 0, and is released
/// if the status is any other success.
template <class Wrapper, class Create>
HResult HandOut(std::unique_ptr<Wrapper>& result, Create&& create) {
  result.reset();
  Owned<typename InterfaceOf<Wrapper>::type> object;
  const HResult status = object.Fill(create);
  if (status.IsSuccess()) result = Wrap<Wrapper>(object);
  return status;
}

template <class Interface>
template <class Wrapper, class Create>
HResult Owned<Interface>::HandOut(std::unique_ptr<Wrapper>& result, Create&& create) const {
  return Detail::HandOut(result,
                         [&](auto** object) { return Call([&](Interface& self) { return create(self, object); }); });
}

}  // namespace Sarnel::Interop::Detail
