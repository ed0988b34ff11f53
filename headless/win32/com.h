#pragma once

#include <windows.h>

#include <atomic>
#include <new>
#include <utility>

// What every object that the layer hands out has in common.

namespace Sarnel::Headless {

/// Implements an interface's reference count. A new object holds one reference, its maker's.
template <class Interface>
class Object : public Interface {
public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  ULONG AddRef() override { return ++_references; }

  ULONG Release() override {
    const ULONG remaining = --_references;
    if (remaining == 0) delete this;
    return remaining;
  }

private:
  std::atomic<ULONG> _references = 1;
};

/// Holds one reference to a counted object, or nothing.
template <class T>
class Reference {
public:
  Reference() = default;
  Reference(Reference&& other) noexcept : _object(other.Detach()) {}
  Reference& operator=(Reference other) noexcept {
    std::swap(_object, other._object);
    return *this;
  }
  ~Reference() {
    if (T* object = Detach()) object->Release();
  }

  /// Takes over the caller's reference.
  static Reference Adopt(T* object) noexcept { return Reference(object); }

  /// Adds a reference of its own.
  static Reference Share(T* object) {
    if (object) object->AddRef();
    return Reference(object);
  }

  T* Get() const noexcept { return _object; }
  T* operator->() const noexcept { return _object; }
  T& operator*() const noexcept { return *_object; }
  explicit operator bool() const noexcept { return _object != nullptr; }

  /// Lets go of the object, and gives the place for a call to put a new one.
  T** Put() {
    *this = {};
    return &_object;
  }

  /// Gives the reference to the caller.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(_object, nullptr); }

private:
  explicit Reference(T* object) noexcept : _object(object) {}

  T* _object = nullptr;
};

/// Runs the body of an entry point, so that a failed allocation leaves it as a status.
template <class Body>
HRESULT Guarded(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

/// Makes an object, and gives its one reference to an entry point's caller.
template <class T, class Interface, class... Arguments>
HRESULT Create(Interface** result, Arguments&&... arguments) {
  return Guarded([&] {
    *result = new T(std::forward<Arguments>(arguments)...);
    return S_OK;
  });
}

}  // namespace Sarnel::Headless
