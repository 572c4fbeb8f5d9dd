// COM as the module uses it: identifiers, apartments, object creation by
// class identifier, wide texts (BSTR) and tagged values (VARIANT).
//
// Apartments are counted per thread: the first CoInitialize of a thread
// answers S_OK, each further one S_FALSE, and every call is matched by one
// CoUninitialize. CoCreateInstance needs an initialised thread
// (CO_E_NOTINITIALIZED otherwise) and finds the classes that the stand-in
// registers: the image-processing component of imaging.h, while it is
// installed (see ZefComSetImagingInstalled). Everything else is
// REGDB_E_CLASSNOTREG.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/shell.h"  // the HRESULT codes
#include "win32/types.h"

// The Windows layout of a GUID: 16 bytes, the first three fields in the
// machine's byte order.
struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef struct _GUID GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
static_assert(sizeof(GUID) == 16 && offsetof(GUID, Data4) == 8);

inline bool operator==(const GUID& a, const GUID& b) {
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3;
}

namespace zefwin {
constexpr uint32_t HexDigit(char c) {
  return c >= '0' && c <= '9' ? uint32_t(c - '0') : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10) : uint32_t(c - 'A' + 10);
}
constexpr uint32_t HexField(const char* text, int from, int digits) {
  uint32_t value = 0;
  for (int i = 0; i < digits; ++i) value = value << 4 | HexDigit(text[from + i]);
  return value;
}
}  // namespace zefwin

// A GUID from its registry form without braces,
// "04E3B08F-82C0-4240-9320-13A789E8AA71".
constexpr GUID ZefGuid(const char* text) {
  using zefwin::HexField;
  GUID guid{HexField(text, 0, 8), uint16_t(HexField(text, 9, 4)), uint16_t(HexField(text, 14, 4)), {}};
  const int bytes[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) guid.Data4[i] = uint8_t(HexField(text, bytes[i], 2));
  return guid;
}

#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_BADINDEX ((HRESULT)0x8002000BL)

#define CLSCTX_INPROC_SERVER 0x1ul
#define CLSCTX_ALL 0x17ul
#define COINIT_APARTMENTTHREADED 0x2ul

// Interfaces are tables of slots: an object is released, never deleted
// through one, and a destructor would take a slot. Hence no virtual
// destructor in any of them (here and in the component's interfaces).
#define ZEF_COM_INTERFACES_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wnon-virtual-dtor\"")
#define ZEF_COM_INTERFACES_END _Pragma("GCC diagnostic pop")

ZEF_COM_INTERFACES_BEGIN
// The first three slots of every interface.
struct IUnknown {
  virtual HRESULT WINAPI QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG WINAPI AddRef() = 0;
  virtual ULONG WINAPI Release() = 0;
};
ZEF_COM_INTERFACES_END

ZEFWIN_API HRESULT WINAPI CoInitialize(LPVOID reserved);
ZEFWIN_API HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD flags);
ZEFWIN_API void WINAPI CoUninitialize(void);
// outer must be null (no aggregation); context must include
// CLSCTX_INPROC_SERVER.
ZEFWIN_API HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);
// Every object of the stand-in runs once made: S_OK, E_POINTER for null.
ZEFWIN_API HRESULT WINAPI OleRun(IUnknown* object);

// BSTR: a wide text preceded by its byte count (u32), ending in a 0 that
// the count leaves out. Null is the empty text.
typedef WCHAR* BSTR;
ZEFWIN_API BSTR WINAPI SysAllocString(const WCHAR* text);
ZEFWIN_API BSTR WINAPI SysAllocStringLen(const WCHAR* text, UINT length);
ZEFWIN_API void WINAPI SysFreeString(BSTR text);
ZEFWIN_API UINT WINAPI SysStringLen(BSTR text);

// VARIANT: a type word, three reserved words and an 8-byte value: 16 bytes.
typedef uint16_t VARTYPE;
#define VT_EMPTY 0
#define VT_I4 3
#define VT_BSTR 8
#define VT_UNKNOWN 13

struct VARIANT {
  VARTYPE vt;
  uint16_t reserved1, reserved2, reserved3;
  union {
    LONG lVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    LONGLONG llVal;
  };
};
static_assert(sizeof(VARIANT) == 16 && offsetof(VARIANT, lVal) == 8);

ZEFWIN_API void WINAPI VariantInit(VARIANT* value);
// Frees a text, releases an object; leaves VT_EMPTY.
ZEFWIN_API HRESULT WINAPI VariantClear(VARIANT* value);
// Into VT_I4, VT_BSTR (an I4 as its decimal text) or VT_UNKNOWN (an
// object, with a reference of its own); a text to VT_I4 must be a whole
// decimal number. Anything else is DISP_E_TYPEMISMATCH. destination may be
// source.
ZEFWIN_API HRESULT WINAPI VariantChangeType(VARIANT* destination, const VARIANT* source, uint16_t flags,
                                            VARTYPE type);

// A control of the stand-in (no Windows name): whether the image-processing
// component is installed; it is until a test says otherwise.
ZEFWIN_API void ZefComSetImagingInstalled(BOOL installed);
