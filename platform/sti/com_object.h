// What the service's COM-style objects share: the reference count behind
// AddRef and Release, QueryInterface, and the answer of unused slots.
#pragma once

#include <atomic>

#include "sti/sti.h"

namespace zefwin {

// An object of the service: derives from its interface face (the struct
// whose first word is the function table) and keeps its references. The
// last Release destroys the Object.
template <class Face, class Object>
struct ComObject : Face {
  std::atomic<ULONG> references{1};  // atomic: any thread may add or release

  static Object& Of(Face* face) { return *static_cast<Object*>(face); }

  static HRESULT WINAPI QueryInterface(Face*, const GUID*, void** object) {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  static ULONG WINAPI AddRef(Face* face) { return ++Of(face).references; }
  static ULONG WINAPI Release(Face* face) {
    Object& object = Of(face);
    const ULONG left = --object.references;
    if (left == 0) delete &object;
    return left;
  }
};

// A slot the module does not use.
template <class Face, class... Arguments>
HRESULT WINAPI Unsupported(Face*, Arguments...) {
  return STIERR_UNSUPPORTED;
}

}  // namespace zefwin
