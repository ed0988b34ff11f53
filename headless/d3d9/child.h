#pragma once

#include <d3d9.h>

#include <utility>

#include "headless/d3d9/memory.h"

namespace Sarnel::Headless::D3D9 {

/// What a device shares with everything that it makes.
struct Family {
  IDirect3DDevice9& device;
  Budget budget{};
  unsigned resetBlockers = 0;  ///< How many of the objects that cannot outlast a reset have references.
};

/// The life of something that a device made.
///
/// It ends when there is neither a caller's reference nor a binding. References keep the device alive and bindings do
/// not, for they are the device's own; so there is no cycle, and things may be released in any order.
class Child {
public:
  Child(Family& family, bool blocksReset) : _family(family), _blocksReset(blocksReset) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  virtual ~Child() = default;

  ULONG AddReference();
  ULONG DropReference();
  void AddBinding() { ++_bindings; }
  void DropBinding();

  Child& Owner() { return *this; }
  Family& GetFamily() const { return _family; }

private:
  Family& _family;
  bool _blocksReset;
  ULONG _references = 0;
  ULONG _bindings = 0;
};

/// A child that is itself behind an interface.
template <class Interface>
class ChildObject : public Interface, public Child {
public:
  using Child::Child;

  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return DropReference(); }
};

/// The device's hold on a child, or on a surface within one.
template <class T>
class Binding {
public:
  Binding() = default;
  Binding(T* object) : _object(object) {
    if (object) object->Owner().AddBinding();
  }
  Binding(const Binding& other) : Binding(other._object) {}
  Binding& operator=(Binding other) noexcept {
    std::swap(_object, other._object);
    return *this;
  }
  ~Binding() {
    if (_object) _object->Owner().DropBinding();
  }

  T* Get() const { return _object; }
  T* operator->() const { return _object; }
  T& operator*() const { return *_object; }
  explicit operator bool() const { return _object != nullptr; }

private:
  T* _object = nullptr;
};

/// Gives an entry point's caller a reference to an object.
template <class Interface, class T>
HRESULT HandOut(Interface** result, T& object) {
  if (!result) return D3DERR_INVALIDCALL;
  object.AddRef();
  *result = &object;
  return D3D_OK;
}

/// Makes a child, and gives an entry point's caller its first reference.
template <class T, class Interface, class... Arguments>
HRESULT CreateChild(Interface** result, Arguments&&... arguments) {
  return Budgeted([&] { return HandOut(result, *Binding<T>(new T(std::forward<Arguments>(arguments)...))); });
}

}  // namespace Sarnel::Headless::D3D9
