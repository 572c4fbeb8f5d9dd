// Object creation: apartments, the class registry and what refuses.
#include <gtest/gtest.h>

#include <thread>

#include "com_fixture.h"

namespace {

using zefwin::ComRef;
using zeftest::ComTest;

TEST(ComApartment, CountsInitialisationsPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // S_FALSE still counts as an initialisation, so this thread needs two CoUninitialize calls
  // before creation is refused.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  HRESULT other = E_FAIL;
  std::thread([&] {
    other = CoInitialize(nullptr);
    CoUninitialize();
  }).join();
  EXPECT_EQ(other, S_OK);
  CoUninitialize();
  CoUninitialize();
  // Starts as a non-null value, so the check below proves that the failing call cleared it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_ImageFilterChain, nullptr, CLSCTX_ALL, IID_IImageFilterChain, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ComTest, RefusesWhatItCannotMake) {
  struct Case {
    const char* what;
    CLSID clsid;
    IID iid;
    bool aggregate;
    bool installed;
    HRESULT expected;
  };
  // "unknown class" passes an interface id where a class id belongs. In "not installed" the class
  // is a known one and only the switch makes it unavailable.
  const Case cases[] = {
      {"chain", CLSID_ImageFilterChain, IID_IImageFilterChain, false, true, S_OK},
      {"unknown class", IID_IImageFilterChain, IID_IUnknown, false, true, REGDB_E_CLASSNOTREG},
      {"not installed", CLSID_DeskewFilter, IID_IDeskewFilter, false, false, REGDB_E_CLASSNOTREG},
      {"wrong interface", CLSID_DeskewFilter, IID_IOverscanRemoval, false, true, E_NOINTERFACE},
      {"aggregation", CLSID_ImageSource, IID_IUnknown, true, true, CLASS_E_NOAGGREGATION},
  };
  for (const Case& c : cases) {
    // Set anew for each row, since the switch keeps its value between rows; TearDown turns it on
    // again after the last.
    ZefComSetImagingInstalled(c.installed ? TRUE : FALSE);
    ComRef<IUnknown> outer;
    // The outer object has to be created itself, so an aggregating row needs the component
    // installed.
    if (c.aggregate) outer = Make<IUnknown>(CLSID_ImageFilterChain, IID_IUnknown);
    ComRef<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(c.clsid, outer.get(), CLSCTX_ALL, c.iid, reinterpret_cast<void**>(object.put())),
              c.expected)
        << c.what;
    // A refusal must also leave the holder empty.
    EXPECT_EQ(bool(object), c.expected == S_OK) << c.what;
  }
}

TEST_F(ComTest, FilterAnswersItsOwnInterfaceAndTheFilterOne) {
  ComRef<IBarcodeDetection2> barcode = Make<IBarcodeDetection2>(CLSID_BarcodeDetection2, IID_IBarcodeDetection2);
  ComRef<IImageFilter> filter;
  EXPECT_EQ(barcode->QueryInterface(IID_IImageFilter, reinterpret_cast<void**>(filter.put())), S_OK);
  // Both interfaces share one pointer, so a caller may use the object through either without a
  // second table.
  EXPECT_EQ(static_cast<void*>(filter.get()), static_cast<void*>(barcode.get()));
  ComRef<IBarcodeDetection> first;
  // The second version does not stand in for the first: a caller has to ask for the interface that
  // belongs to the class it created.
  EXPECT_EQ(barcode->QueryInterface(IID_IBarcodeDetection, reinterpret_cast<void**>(first.put())), E_NOINTERFACE);
  EXPECT_EQ(OleRun(barcode.get()), S_OK);
}

}  // namespace
