// VARIANT: the three value types the module and the component exchange.
#include <charconv>
#include <string>

#include "com/com.h"
#include "com/wide_text.h"

// Overwrites without releasing, so a VARIANT that already owns a string or a reference must go
// through VariantClear.
ZEFWIN_API void WINAPI VariantInit(VARIANT* value) {
  if (!value) return;
  *value = VARIANT{};
  value->vt = VT_EMPTY;
}

ZEFWIN_API HRESULT WINAPI VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  if (value->vt == VT_UNKNOWN && value->punkVal) value->punkVal->Release();
  VariantInit(value);
  return S_OK;
}

namespace {

// Gives out a string or reference of its own. On failure out stays VT_EMPTY and owns nothing, so
// the caller can drop it.
HRESULT Convert(const VARIANT& source, VARTYPE type, VARIANT& out) {
  VariantInit(&out);
  if (type == VT_I4 && source.vt == VT_I4) {
    out.vt = VT_I4;
    out.lVal = source.lVal;
  } else if (type == VT_I4 && source.vt == VT_BSTR) {
    const std::string text = zefwin::NarrowText(source.bstrVal);
    long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must fill the text: "", "12a" and " 12" are all mismatches, as from_chars skips
    // no leading blanks.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return DISP_E_TYPEMISMATCH;
    out.vt = VT_I4;
    out.lVal = number;
  } else if (type == VT_BSTR && (source.vt == VT_BSTR || source.vt == VT_I4)) {
    const std::string text = source.vt == VT_I4 ? std::to_string(source.lVal) : zefwin::NarrowText(source.bstrVal);
    out.bstrVal = zefwin::WideBstr(text);
    if (!out.bstrVal && !text.empty()) return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
  } else if (type == VT_UNKNOWN && source.vt == VT_UNKNOWN) {
    out.vt = VT_UNKNOWN;
    out.punkVal = source.punkVal;
    // Both variants now hold the pointer, and each will release it once.
    if (out.punkVal) out.punkVal->AddRef();
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

}  // namespace

ZEFWIN_API HRESULT WINAPI VariantChangeType(VARIANT* destination, const VARIANT* source, uint16_t, VARTYPE type) {
  if (!destination || !source) return E_INVALIDARG;
  // Converting into a separate value first leaves the destination untouched on failure, and lets
  // it be the source too: the new string or reference exists before VariantClear gives up the old
  // one.
  VARIANT converted;
  const HRESULT result = Convert(*source, type, converted);
  if (FAILED(result)) return result;
  VariantClear(destination);
  *destination = converted;
  return S_OK;
}
