// The inside of the stand-in's image-processing component: how its classes
// are made and what they share beyond their interfaces.
#pragma once

#include <string>
#include <vector>

#include "com/com.h"
#include "com/imaging.h"
#include "com/raster.h"

namespace zefwin {

bool IsComInitialised();

// A new object of a registered class with one reference, as IUnknown; null
// when the class is unknown, the component is not installed, or the kit
// runtime is not loaded.
IUnknown* CreateImagingObject(REFCLSID clsid);
// The class of a filter name; null for none.
const CLSID* FilterClassOfName(const std::string& name);

// One code a detection filter found.
struct Detection {
  bool barcode = false;  // else a patch code
  std::string text;
  long typeBits = 0;
  long box[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

// What a filter does to an image, reached with IID_ZefFilterWork.
class FilterWork {
 public:
  virtual HRESULT Apply(Raster& raster, std::vector<Detection>& found) = 0;

 protected:
  ~FilterWork() = default;
};
constexpr IID IID_ZefFilterWork = ZefGuid("5A0E7C11-3B1D-4E0A-9C6B-0D2F6A1E7F01");

// The image of a pipe image, reached with IID_ZefPipeContent.
class PipeContent {
 public:
  virtual const Raster& Image() const = 0;
  virtual const std::vector<Detection>& Found() const = 0;

 protected:
  ~PipeContent() = default;
};
constexpr IID IID_ZefPipeContent = ZefGuid("5A0E7C11-3B1D-4E0A-9C6B-0D2F6A1E7F02");

// A new pipe image of a raster and its detections, one reference.
IPipeImage* NewPipeImage(Raster raster, std::vector<Detection> found);

// The factories of the classes.
IUnknown* NewFilterChain();
IUnknown* NewImageSource();
IUnknown* NewDeskewFilter();
IUnknown* NewOverscanRemoval();
IUnknown* NewBarcodeDetection(bool secondVersion);
IUnknown* NewPatchcodeDetection();
IUnknown* NewInvertFilter();
IUnknown* NewDespeckleFilter();
IUnknown* NewFilterConfigurator();

}  // namespace zefwin
