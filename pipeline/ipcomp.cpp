/*
 * Turns failed COM calls into CIPComponentErrorC exceptions and carries text between the ANSI code
 * page and BSTRs, so that callers work with char strings and catch one error type.
 */
#include "include/ipcomp.h"

#include <vector>

#include "win32/code_page.h"

void IPCheck(HRESULT result, const IID& iid) {
  if (FAILED(result)) throw CIPComponentErrorC{result, iid};
}

void IPCheckPointer(const void* pointer, const IID& iid) {
  if (!pointer) throw CIPComponentErrorC{E_POINTER, iid};
}

// OleRun puts the object in the running state before the wanted interface is asked for. The caller
// owns the returned reference.
IUnknown* IPCreateUnknown(const CLSID& clsid, const IID& iid) {
  CIPRef<IUnknown> unknown;
  IPCheck(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(unknown.put())),
          IID_IUnknown);
  IPCheck(OleRun(unknown.get()), IID_IUnknown);
  IUnknown* object = nullptr;
  IPCheck(unknown->QueryInterface(iid, reinterpret_cast<void**>(&object)), iid);
  IPCheckPointer(object, iid);
  return object;
}

CIPBstrC::CIPBstrC(const char* text) {
  if (!text) return;
  const int length = static_cast<int>(std::char_traits<char>::length(text));
  const int size = length ? MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0) : 0;
  // The extra element keeps the buffer non-empty for "", which so gives an allocated BSTR of
  // length 0; a null text allocates nothing.
  std::vector<WCHAR> wide(static_cast<size_t>(size) + 1);
  if (size) MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), size);
  bstr_ = SysAllocStringLen(wide.data(), static_cast<UINT>(size));
  if (!bstr_) throw CIPComponentErrorC{E_OUTOFMEMORY, IID_IUnknown};
}

// Frees the old string first, because the callee overwrites the pointer without freeing it.
BSTR* CIPBstrC::Put() {
  SysFreeString(bstr_);
  bstr_ = nullptr;
  return &bstr_;
}

std::string CIPBstrC::Text() const {
  const int length = static_cast<int>(SysStringLen(bstr_));
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, bstr_, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, bstr_, length, out.data(), size, nullptr, nullptr);
  return out;
}
