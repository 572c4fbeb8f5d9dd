// What every filter of the component shares: its name, its settings text
// and its copy, over the interface it answers.
#pragma once

#include <vector>
#include <utility>
#include <string>

#include "com/com_base.h"
#include "com/imaging_classes.h"
#include "com/settings_text.h"
#include "com/wide_text.h"

namespace zefwin {

// The base for filters whose adjustable state is one SettingsText. A concrete filter adds its
// interface's own methods and Apply, and names its extra interfaces in ids; Copy and the settings
// methods then work without further code.
template <class Face>
class FilterObject : public ComBase<Face>, public FilterWork {
 public:
  // ids: the interfaces beyond IUnknown and IImageFilter.
  FilterObject(const char* name, const CLSID& clsid, std::vector<IID> ids)
      : name_(name), clsid_(clsid), ids_(std::move(ids)) {}

  HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
    // FilterWork is a second base at its own place in the object, so the pointer has to be
    // converted before it goes out as void. The reference is counted on the filter, and the caller
    // gives it back through a COM interface.
    if (object && iid == IID_ZefFilterWork) {
      *object = static_cast<FilterWork*>(this);
      this->AddRef();
      return S_OK;
    }
    return ComBase<Face>::QueryInterface(iid, object);
  }
  HRESULT WINAPI GetName(BSTR* name) override { return Out(name, name_); }
  HRESULT WINAPI Copy(IImageFilter** filter) override {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    // The copy goes through the class registry, so it needs the component installed and the kit
    // runtime loaded at this moment, even though this filter already exists.
    IUnknown* made = CreateImagingObject(clsid_);
    if (!made) return REGDB_E_CLASSNOTREG;
    const HRESULT result = made->QueryInterface(IID_IImageFilter, reinterpret_cast<void**>(filter));
    // QueryInterface has added the caller's reference; the one from the factory is dropped here,
    // which leaves exactly one.
    made->Release();
    if (FAILED(result)) return result;
    BSTR text = WideBstr(settings_.Format());
    const HRESULT set = (*filter)->SetSettings(text);
    SysFreeString(text);
    return set;
  }
  HRESULT WINAPI GetSettings(BSTR* text) override { return Out(text, settings_.Format()); }
  HRESULT WINAPI SetSettings(BSTR text) override {
    return settings_.Parse(NarrowText(text)) ? S_OK : E_INVALIDARG;
  }

 protected:
  bool Answers(REFIID iid) const override {
    if (iid == IID_IUnknown || iid == IID_IImageFilter) return true;
    for (const IID& id : ids_)
      if (id == iid) return true;
    return false;
  }
  // Derived filters read and write their values here, so a value set by a method also shows in
  // GetSettings and is carried over by Copy.
  SettingsText& Settings() { return settings_; }
  const SettingsText& Settings() const { return settings_; }

  static HRESULT Out(BSTR* out, const std::string& text) {
    if (!out) return E_POINTER;
    *out = WideBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  template <class T>
  static HRESULT OutNumber(T* out, long value) {
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
  }

 private:
  // The name pointer and the class reference are kept, not copied, so what they refer to must
  // outlive the filter; a literal and a namespace constant do.
  const char* name_;
  const CLSID& clsid_;
  std::vector<IID> ids_;
  SettingsText settings_;
};

}  // namespace zefwin
