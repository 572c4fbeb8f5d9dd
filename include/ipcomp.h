// The module's side of the outside image-processing component: making its
// objects, checking its results and moving texts across its interfaces.
//
// A failed method (a negative HRESULT) or a null pointer where one is needed
// raises CIPComponentErrorC, which carries the HRESULT and the interface. It
// is no error code of the system: where a caller turns it into one it is
// -4433, as every foreign exception (SDKCaughtCode).
#pragma once

#include <string>

#include "com/com.h"
#include "com/com_ref.h"
#include "com/imaging.h"

struct CIPComponentErrorC {
  HRESULT result;
  IID iid;
};

template <class T>
using CIPRef = zefwin::ComRef<T>;

// Raises the component error of a failed result.
void IPCheck(HRESULT result, const IID& iid);
// Raises E_POINTER for a null pointer.
void IPCheckPointer(const void* pointer, const IID& iid);

// A new object of the class for every context (no aggregation), put into its
// running state and asked for the interface; any failed step raises.
IUnknown* IPCreateUnknown(const CLSID& clsid, const IID& iid);
template <class T>
CIPRef<T> IPCreate(const CLSID& clsid, const IID& iid) {
  return CIPRef<T>(reinterpret_cast<T*>(IPCreateUnknown(clsid, iid)));
}
// The interface of an object, or none.
template <class T>
CIPRef<T> IPQuery(IUnknown* object, const IID& iid) {
  CIPRef<T> out;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
  return out;
}

// A BSTR freed with its holder.
class CIPBstrC {
 public:
  CIPBstrC() = default;
  // The text in the system code page; null gives a null BSTR.
  explicit CIPBstrC(const char* text);
  ~CIPBstrC() { SysFreeString(bstr_); }
  CIPBstrC(const CIPBstrC&) = delete;
  CIPBstrC& operator=(const CIPBstrC&) = delete;

  BSTR Get() const { return bstr_; }
  BSTR* Put();
  bool IsNull() const { return bstr_ == nullptr; }
  // The text in the system code page; a null BSTR is "".
  std::string Text() const;

 private:
  BSTR bstr_ = nullptr;
};

// A VARIANT cleared with its holder.
class CIPVariantC {
 public:
  CIPVariantC() { VariantInit(&value_); }
  ~CIPVariantC() { VariantClear(&value_); }
  CIPVariantC(const CIPVariantC&) = delete;
  CIPVariantC& operator=(const CIPVariantC&) = delete;
  VARIANT* Put() {
    VariantClear(&value_);
    return &value_;
  }
  VARIANT& Get() { return value_; }

 private:
  VARIANT value_;
};

// COM initialised on the calling thread for the life of a scope.
class CIPComScopeC {
 public:
  CIPComScopeC() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~CIPComScopeC() {
    if (initialised_) CoUninitialize();
  }
  CIPComScopeC(const CIPComScopeC&) = delete;
  CIPComScopeC& operator=(const CIPComScopeC&) = delete;

 private:
  bool initialised_;
};
