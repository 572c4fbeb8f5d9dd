// The filters for one-sample images; they leave other images alone.
#include <new>

#include "com/filter_object.h"

namespace zefwin {

namespace {

class InvertFilter final : public FilterObject<IImageFilter> {
 public:
  InvertFilter() : FilterObject(FILTER_NAME_INVERT, CLSID_InvertFilter, {}) {}

  HRESULT Apply(Raster& r, std::vector<Detection>&) override {
    if (r.samples != 1) return S_OK;
    // Mirrors the grey value, 0 to 255 and 200 to 55, so a second pass restores the image.
    for (uint8_t& v : r.pixels) v = uint8_t(255 - v);
    return S_OK;
  }
};

class DespeckleFilter final : public FilterObject<IImageFilter> {
 public:
  DespeckleFilter() : FilterObject(FILTER_NAME_DESPECKLE, CLSID_DespeckleFilter, {}) {}

  HRESULT Apply(Raster& r, std::vector<Detection>&) override {
    if (r.samples != 1) return S_OK;
    const Raster before = r;
    // Positions outside the image count as light, so a dark corner pixel is judged by its two
    // inner neighbours.
    const auto dark = [&](long x, long y) {
      return x >= 0 && y >= 0 && x < r.width && y < r.height && before.IsDark(x, y);
    };
    // Only the four direct neighbours count: two dark pixels that touch at a corner are both
    // erased, two side by side both stay.
    for (long y = 0; y < r.height; ++y)
      for (long x = 0; x < r.width; ++x)
        if (dark(x, y) && !dark(x - 1, y) && !dark(x + 1, y) && !dark(x, y - 1) && !dark(x, y + 1))
          r.At(x, y, 0) = 255;
    return S_OK;
  }
};

}  // namespace

IUnknown* NewInvertFilter() { return new (std::nothrow) InvertFilter(); }
IUnknown* NewDespeckleFilter() { return new (std::nothrow) DespeckleFilter(); }

}  // namespace zefwin
