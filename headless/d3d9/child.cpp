#include "headless/d3d9/child.h"

namespace Sarnel::Headless::D3D9 {

ULONG Child::AddReference() {
  if (_references == 0) {
    _family.device.AddRef();
    if (_blocksReset) ++_family.resetBlockers;
  }
  return ++_references;
}

ULONG Child::DropReference() {
  if (--_references != 0) return _references;
  if (_blocksReset) --_family.resetBlockers;
  // The device goes last: it may take its bindings, and so this, with it.
  IDirect3DDevice9& device = _family.device;
  if (_bindings == 0) delete this;
  device.Release();
  return 0;
}

void Child::DropBinding() {
  if (--_bindings == 0 && _references == 0) delete this;
}

}  // namespace Sarnel::Headless::D3D9
