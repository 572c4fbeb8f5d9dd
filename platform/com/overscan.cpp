// Black overscan removal: trims the dark borders a scan leaves around the
// page.
#include <new>

#include "com/filter_object.h"

namespace zefwin {

namespace {

// The thresholds and contrasts are percentages held in the shared settings, one pair for
// three-sample images and one for the others.
class OverscanRemoval final : public FilterObject<IOverscanRemoval> {
 public:
  OverscanRemoval() : FilterObject(FILTER_NAME_OVERSCAN, CLSID_OverscanRemoval, {IID_IOverscanRemoval}) {}

  HRESULT WINAPI SetMode(SHORT mode) override { return Set("mode", mode); }
  HRESULT WINAPI SetColourThreshold(SHORT v) override { return Set("colourThreshold", v); }
  // Apply repeats the defaults of these getters, so a default has to be changed in both places.
  HRESULT WINAPI GetColourThreshold(SHORT* v) override { return Get("colourThreshold", 97, v); }
  HRESULT WINAPI SetGreyThreshold(SHORT v) override { return Set("greyThreshold", v); }
  HRESULT WINAPI GetGreyThreshold(SHORT* v) override { return Get("greyThreshold", 70, v); }
  HRESULT WINAPI SetColourContrast(SHORT v) override { return Set("colourContrast", v); }
  HRESULT WINAPI GetColourContrast(SHORT* v) override { return Get("colourContrast", 100, v); }
  HRESULT WINAPI SetGreyContrast(SHORT v) override { return Set("greyContrast", v); }
  HRESULT WINAPI GetGreyContrast(SHORT* v) override { return Get("greyContrast", 100, v); }

  // A pixel is dark below contrast percent of mid grey; a border line is
  // dark when more than threshold percent of its pixels are. At least one
  // row and one column stay.
  HRESULT Apply(Raster& r, std::vector<Detection>&) override {
    const bool colour = r.samples == 3;
    short threshold = 0, contrast = 0;
    Get(colour ? "colourThreshold" : "greyThreshold", colour ? 97 : 70, &threshold);
    Get(colour ? "colourContrast" : "greyContrast", 100, &contrast);
    // Tests one line of count pixels from (x0, y0): a step of 1, 0 walks along a row and 0, 1 down
    // a column.
    const auto darkLine = [&](long x0, long y0, long dx, long dy, long count) {
      long dark = 0;
      // Whole-number form of grey < contrast percent of 127.5, both sides times 200. At contrast
      // 100 the limit is 25500: a grey of 127 gives 25400 and is dark, 128 gives 25600 and is not.
      for (long i = 0; i < count; ++i)
        if (long(r.Grey(x0 + i * dx, y0 + i * dy)) * 200 < 255L * contrast) ++dark;
      // The comparison is strict: at threshold 70, 7 dark pixels of 10 are not enough and 8 are.
      // At 100 no line can qualify.
      return dark * 100 > long(threshold) * count;
    };
    // right and bottom are exclusive. Rows go first, so the columns are measured only over the
    // height that remains. A fully black 4 by 3 image at the default settings ends with top 2 and
    // left 3, a single pixel, because the size tests stop each loop at one line.
    long left = 0, top = 0, right = r.width, bottom = r.height;
    while (bottom - top > 1 && darkLine(left, top, 1, 0, right - left)) ++top;
    while (bottom - top > 1 && darkLine(left, bottom - 1, 1, 0, right - left)) --bottom;
    while (right - left > 1 && darkLine(left, top, 0, 1, bottom - top)) ++left;
    while (right - left > 1 && darkLine(right - 1, top, 0, 1, bottom - top)) --right;
    // Crop takes a width and a height, not the far edges; an untrimmed image skips it.
    if (left != 0 || top != 0 || right != r.width || bottom != r.height)
      r = r.Crop(left, top, right - left, bottom - top);
    return S_OK;
  }

 private:
  // Writes to the same SettingsText that SetSettings parses, so the method and the text form share
  // their keys.
  HRESULT Set(const char* key, long value) {
    Settings().SetNumber(key, value);
    return S_OK;
  }
  HRESULT Get(const char* key, long otherwise, SHORT* out) const {
    return OutNumber(out, Settings().Number(key, otherwise));
  }
};

}  // namespace

IUnknown* NewOverscanRemoval() { return new (std::nothrow) OverscanRemoval(); }

}  // namespace zefwin
