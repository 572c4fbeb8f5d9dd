// The component's class registry.
#include "com/imaging_classes.h"

#include <atomic>

#include "com/kit_runtime.h"

namespace zefwin {

namespace {

std::atomic<bool> g_installed{true};  // atomic: a test may switch it while other threads make objects

// One row of the registry; make takes no arguments and may return null when memory runs out.
struct ImagingClass {
  const CLSID* clsid;
  const char* filterName;  // null for classes that are no filter
  IUnknown* (*make)();
};

// The make pointer has no parameter, so these two wrappers fix the version flag.
IUnknown* NewBarcode1() { return NewBarcodeDetection(false); }
IUnknown* NewBarcode2() { return NewBarcodeDetection(true); }

// A filter's name here must equal what its GetName returns: the chain writes its settings text
// with GetName and finds the class again through this table.
const ImagingClass kClasses[] = {
    {&CLSID_ImageFilterChain, nullptr, NewFilterChain},
    {&CLSID_ImageSource, nullptr, NewImageSource},
    {&CLSID_FilterConfigurator, nullptr, NewFilterConfigurator},
    {&CLSID_DeskewFilter, FILTER_NAME_DESKEW, NewDeskewFilter},
    {&CLSID_OverscanRemoval, FILTER_NAME_OVERSCAN, NewOverscanRemoval},
    {&CLSID_BarcodeDetection, FILTER_NAME_BARCODE, NewBarcode1},
    {&CLSID_BarcodeDetection2, FILTER_NAME_BARCODE2, NewBarcode2},
    {&CLSID_PatchcodeDetection, FILTER_NAME_PATCHCODE, NewPatchcodeDetection},
    {&CLSID_InvertFilter, FILTER_NAME_INVERT, NewInvertFilter},
    {&CLSID_DespeckleFilter, FILTER_NAME_DESPECKLE, NewDespeckleFilter},
};

}  // namespace

IUnknown* CreateImagingObject(REFCLSID clsid) {
  // Both conditions are tested at every creation, so a change affects later calls and leaves
  // existing objects alone.
  if (!g_installed || !FindKitRuntime()) return nullptr;
  for (const ImagingClass& c : kClasses)
    if (*c.clsid == clsid) return c.make();
  return nullptr;
}

// The match is exact, including case. The installed flag plays no part, so MakeFilter can tell an
// unknown name (E_INVALIDARG) from a class that cannot be made (REGDB_E_CLASSNOTREG).
const CLSID* FilterClassOfName(const std::string& name) {
  for (const ImagingClass& c : kClasses)
    if (c.filterName && name == c.filterName) return c.clsid;
  return nullptr;
}

}  // namespace zefwin

ZEFWIN_API void ZefComSetImagingInstalled(BOOL installed) { zefwin::g_installed = installed != FALSE; }
