// The module reaches the component's methods by position in the method
// table: calls through the bare table, as a caller built elsewhere makes
// them, must land on the methods the positions name.
#include <gtest/gtest.h>

#include "com_fixture.h"

namespace {

using zefwin::ComRef;
using zeftest::Bstr;
using zeftest::ComTest;

// Calls the method at `position` of an object's table.
template <class... Args>
HRESULT CallAt(void* object, int position, Args... args) {
  // The object's first word points to its method table. Positions count from 0, and the first
  // three belong to IUnknown.
  auto** table = *static_cast<void***>(object);
  // The object goes in as the hidden first argument. The parameter types are deduced from the
  // arguments, so each caller must pass exactly the type the method takes; hence 1L and SHORT{0}
  // instead of plain integers.
  return reinterpret_cast<HRESULT (*)(void*, Args...)>(table[position])(object, args...);
}

// Takes ownership of the string and frees it, so the caller must not use it afterwards. Characters
// are narrowed to 8 bits, which suits the plain names used here.
std::string Text(BSTR text) {
  std::string out;
  for (UINT i = 0; i < SysStringLen(text); ++i) out += char(text[i]);
  SysFreeString(text);
  return out;
}

TEST_F(ComTest, ChainMethodsSitAtTheirPositions) {
  ComRef<IImageFilterChain> chain = Make<IImageFilterChain>(CLSID_ImageFilterChain, IID_IImageFilterChain);
  ComRef<IImageFilter> invert = Make<IImageFilter>(CLSID_InvertFilter, IID_IImageFilter);
  ComRef<IImageFilter> despeckle = Make<IImageFilter>(CLSID_DespeckleFilter, IID_IImageFilter);
  EXPECT_EQ(CallAt(chain.get(), 11, static_cast<void*>(invert.get()), 1L), S_OK);
  // Inserted at 1 as well, so it goes in front of the first filter and the text reads Despeckle,
  // then Invert.
  EXPECT_EQ(CallAt(chain.get(), 11, static_cast<void*>(despeckle.get()), 1L), S_OK);
  LONG count = 0;
  EXPECT_EQ(CallAt(chain.get(), 10, &count), S_OK);
  EXPECT_EQ(count, 2);
  BSTR text = nullptr;
  EXPECT_EQ(CallAt(chain.get(), 16, &text), S_OK);
  EXPECT_EQ(Text(text), "Despeckle()|Invert()");

  void* second = nullptr;
  // Items count from 1, so 2 is the inverting filter that was pushed back.
  EXPECT_EQ(CallAt(chain.get(), 8, 2L, &second), S_OK);
  BSTR name = nullptr;
  EXPECT_EQ(CallAt(second, 7, &name), S_OK);
  EXPECT_EQ(Text(name), "Invert");
  // The filter came out through a bare pointer with a reference of its own, which no holder would
  // release.
  static_cast<IUnknown*>(second)->Release();

  VARIANT first;
  VariantInit(&first);
  first.vt = VT_I4;
  first.lVal = 1;
  // The index travels in a VARIANT passed by value. Removing item 1 leaves one filter, and
  // position 13 then empties the chain.
  EXPECT_EQ(CallAt(chain.get(), 12, first), S_OK);
  EXPECT_EQ(CallAt(chain.get(), 10, &count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(CallAt(chain.get(), 13), S_OK);
  EXPECT_EQ(CallAt(chain.get(), 10, &count), S_OK);
  EXPECT_EQ(count, 0);
  const Bstr settings("Invert()");
  EXPECT_EQ(CallAt(chain.get(), 17, settings.get()), S_OK);
  EXPECT_EQ(CallAt(chain.get(), 10, &count), S_OK);
  EXPECT_EQ(count, 1);
}

TEST_F(ComTest, FilterSettersAndGettersSitAtTheirPositions) {
  ComRef<IDeskewFilter> deskew = Make<IDeskewFilter>(CLSID_DeskewFilter, IID_IDeskewFilter);
  EXPECT_EQ(CallAt(deskew.get(), 22, 1L), S_OK);
  EXPECT_EQ(CallAt(deskew.get(), 27, 0L), S_OK);
  EXPECT_EQ(CallAt(deskew.get(), 29, 3L), S_OK);
  LONG fill = -1, direction = -1;
  EXPECT_EQ(CallAt(deskew.get(), 28, &fill), S_OK);
  EXPECT_EQ(CallAt(deskew.get(), 30, &direction), S_OK);
  EXPECT_EQ(fill, 0);
  EXPECT_EQ(direction, 3);
  BSTR text = nullptr;
  EXPECT_EQ(CallAt(deskew.get(), 9, &text), S_OK);
  // Position 22 has no getter called here, so only the mode in this text shows where its value
  // went.
  EXPECT_EQ(Text(text), "mode=1;fill=0;direction=3");

  ComRef<IOverscanRemoval> overscan = Make<IOverscanRemoval>(CLSID_OverscanRemoval, IID_IOverscanRemoval);
  const struct {
    int set, get;
    // The four values differ, so a setter that lands on another's field is noticed; the negative
    // one also checks that the sign survives.
    SHORT value;
  } pairs[] = {{25, 26, 11}, {27, 28, -12}, {29, 30, 13}, {31, 32, 14}};
  for (const auto& p : pairs) EXPECT_EQ(CallAt(overscan.get(), p.set, p.value), S_OK);
  // Read back only after all four are set, so a later setter that overwrites an earlier value is
  // caught.
  for (const auto& p : pairs) {
    SHORT value = 0;
    EXPECT_EQ(CallAt(overscan.get(), p.get, &value), S_OK);
    EXPECT_EQ(value, p.value) << "position " << p.get;
  }
  EXPECT_EQ(CallAt(overscan.get(), 23, SHORT{0}), S_OK);

  ComRef<IBarcodeDetection> barcode = Make<IBarcodeDetection>(CLSID_BarcodeDetection, IID_IBarcodeDetection);
  EXPECT_EQ(CallAt(barcode.get(), 20, 0x820L), S_OK);
  LONG mask = 0;
  EXPECT_EQ(CallAt(barcode.get(), 21, &mask), S_OK);
  EXPECT_EQ(mask, 0x820);
  const Bstr settings("types=1");
  EXPECT_EQ(CallAt(barcode.get(), 10, settings.get()), S_OK);
  EXPECT_EQ(CallAt(barcode.get(), 21, &mask), S_OK);
  // The settings text replaces the mask: 0x820 becomes 1, not 0x821.
  EXPECT_EQ(mask, 1);
}

}  // namespace
