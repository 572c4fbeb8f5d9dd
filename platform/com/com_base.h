// What the stand-in's COM objects share: the reference count and the
// answer to QueryInterface for the identifiers each class lists.
#pragma once

#include <atomic>

#include "com/com.h"

namespace zefwin {

// Face is the interface the object implements (the end of one chain of
// single inheritance); every identifier the object answers names that same
// pointer.
// Its destructor is virtual; the interfaces' need not be (com.h).
ZEF_COM_INTERFACES_BEGIN
template <class Face>
class ComBase : public Face {
 public:
  HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!Answers(iid)) return E_NOINTERFACE;
    *object = static_cast<Face*>(this);
    AddRef();
    return S_OK;
  }
  ULONG WINAPI AddRef() override { return ++references_; }
  ULONG WINAPI Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComBase() = default;
  // Whether the object answers the identifier; IUnknown's it always does.
  virtual bool Answers(REFIID iid) const = 0;

 private:
  std::atomic<ULONG> references_{1};  // atomic: references may be dropped on any thread
};
ZEF_COM_INTERFACES_END

}  // namespace zefwin
